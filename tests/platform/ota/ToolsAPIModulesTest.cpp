// The module and editor declarations stand on their own (this file includes them first) and fit
// together: implementations of a reader and of a notifier that answers several notifier
// interfaces, as add-ins write them.
#include "ota/ToolsAPIModules.h"

#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
class TTestReader : public TInterfacedObject, public virtual IOTAEditReader {
  QM_CLASS(TTestReader, TInterfacedObject)
  QM_INTERFACES(IOTAEditReader)
 public:
  explicit TTestReader(String text) : FText(std::move(text)) {}
  int GetText(int position, char* buffer, int count) override {
    const int length = static_cast<int>(FText.size());
    position = std::clamp(position, 0, length);
    const int n = std::clamp(count, 0, length - position);
    std::memcpy(buffer, FText.data() + position, static_cast<std::size_t>(n));
    return n;
  }

 private:
  String FText;
};

// A form notifier that is also its module's notifier, registered through the plain notifier
// interface on both.
class TTestFormNotifier : public TNotifierObject,
                          public virtual IOTAModuleNotifier,
                          public virtual IOTAFormNotifier {
  QM_CLASS(TTestFormNotifier, TNotifierObject)
  QM_INTERFACES(IOTAModuleNotifier, IOTAFormNotifier)
 public:
  bool CheckOverwrite() override { return true; }
  void ModuleRenamed(const String& newName) override { Renamed = newName; }
  void FormActivated() override {}
  void FormSaving() override {}
  void ComponentRenamed(TOTAHandle, const String&, const String& newName) override {
    Renamed = newName;
  }
  String Renamed;
};
}  // namespace
QM_DEFINE_CLASS(TTestReader)
QM_DEFINE_CLASS(TTestFormNotifier)

TEST(ToolsAPIModules, ReaderImplementationCopiesWithinTheText) {
  IntfPtr<IOTAEditReader> reader(new TTestReader("abc"));
  char buffer[8] = {};
  EXPECT_EQ(reader->GetText(1, buffer, 8), 2);
  EXPECT_EQ(String(buffer, 2), "bc");
}

TEST(ToolsAPIModules, NotifierAnswersEachOfItsInterfacesThroughThePlainOne) {
  auto* object = new TTestFormNotifier;
  IntfPtr<IOTAModuleNotifier> moduleNotifier(object);
  IntfPtr<IOTANotifier> plain = moduleNotifier;  // what IOTAEditor::AddNotifier takes
  IntfPtr<IOTAFormNotifier> formNotifier;
  ASSERT_TRUE(Supports(plain, formNotifier));
  formNotifier->ComponentRenamed(nullptr, "", "Button1");
  EXPECT_EQ(object->Renamed, "Button1");
  EXPECT_FALSE(Supports<IOTAEditorNotifier>(plain));
}

TEST(ToolsAPIModules, IdentifiersAndBlockTypes) {
  EXPECT_EQ(IOTASourceEditor::IID.ToString(), "{F17A7BD1-E07D-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(IOTAFormEditor::IID.ToString(), "{F17A7BD2-E07D-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(INTAFormEditor::IID, ToolsAPI::IID_INTAFormEditor60);
  EXPECT_EQ(ToolsAPI::IID_INTAFormEditor50.ToString(), "{34B2E2CF-E36F-11D1-AB0E-00C04FB16FB3}");
  static_assert(btInclusive == 0 && btLine == 1 && btColumn == 2 && btNonInclusive == 3);
  EXPECT_EQ((TOTACharPos{3, 7}), (TOTACharPos{3, 7}));
  EXPECT_FALSE((TOTAEditPos{1, 2}) == (TOTAEditPos{2, 1}));
}
