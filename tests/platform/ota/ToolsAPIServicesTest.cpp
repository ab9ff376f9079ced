// The services declarations stand on their own (this file includes them first). A services
// object that answers the module services and their extension hands out each interface at the
// right place: calls through either reach the same object.
#include "ota/ToolsAPIServices.h"

#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

namespace {
// The answers are fixed and the lookups return null; what matters is which object a call reaches.
// LastFind and the count of 3 are the marks by which the test recognises it.
class TTestModuleServices : public TInterfacedObject, public virtual IOTAModuleServices70 {
  QM_CLASS(TTestModuleServices, TInterfacedObject)
  QM_INTERFACES(IOTAModuleServices70)
 public:
  IntfPtr<IOTAModule> FindModule(const String& fileName) override {
    LastFind = fileName;
    return nullptr;
  }
  int GetModuleCount() override { return 3; }
  IntfPtr<IOTAModule> GetModule(int) override { return nullptr; }
  IntfPtr<IOTAModule> GetCurrentModule() override { return nullptr; }
  IntfPtr<IOTAModule> FindFormModule(const String&) override { return nullptr; }
  IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>&) override { return nullptr; }
  void NewModule() override {}
  // The class and file names are built from unitIdent, so it has to be set first. The prefix Unit
  // gives Unit1, TUnit1 and Unit1.cpp; the number is always 1, so a second call gives the same
  // names.
  void GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                String& fileName) override {
    unitIdent = prefix + "1";
    className = "T" + unitIdent;
    fileName = unitIdent + ".cpp";
  }
  bool CloseAll() override { return true; }
  bool SaveAll() override { return true; }
  int AddFileSystem(const IntfPtr<IOTAFileSystem>&) override { return -1; }
  void RemoveFileSystem(int) override {}
  IntfPtr<IOTAFileSystem> FindFileSystem(const String&) override { return nullptr; }
  String LastFind;
};
}  // namespace
QM_DEFINE_CLASS(TTestModuleServices)

TEST(ToolsAPIServices, ModuleServicesAndTheirExtensionReachOneObject) {
  auto* object = new TTestModuleServices;
  // The IntfPtr holds the reference that keeps the object alive, while the raw pointer stays only
  // for reading LastFind. It must not be used once the IntfPtrs are gone.
  IntfPtr<IInterface> services(static_cast<IOTAModuleServices70*>(object));
  IntfPtr<IOTAModuleServices> first;
  IntfPtr<IOTAModuleServices70> full;
  ASSERT_TRUE(Supports(services, first));
  // The extension is asked for through the base interface, so the query has to find its way back
  // up to the full object.
  ASSERT_TRUE(Supports(first, full));
  first->FindModule("Unit1.cpp");
  EXPECT_EQ(object->LastFind, "Unit1.cpp");
  EXPECT_EQ(full->GetModuleCount(), 3);
  String unit, cls, file;
  full->GetNewModuleAndClassName("Unit", unit, cls, file);
  EXPECT_EQ(file, "Unit1.cpp");
  // An interface outside the declared chain is answered with no.
  EXPECT_FALSE(Supports<IOTAServices70>(services));
}

TEST(ToolsAPIServices, MessageServicesIdentifierFollowsTheIdeVersion) {
  // The interface carries the identifier of the 60 constant; the 50 one differs and stays
  // available under its own name.
  EXPECT_EQ(IOTAMessageServices::IID, ToolsAPI::IID_IOTAMessageServices60);
  EXPECT_EQ(ToolsAPI::IID_IOTAMessageServices60.ToString(),
            "{58A40C76-7EC6-41DA-A2EF-4B3AF31D3977}");
  EXPECT_EQ(ToolsAPI::IID_IOTAMessageServices50.ToString(),
            "{3263774B-E959-11D2-AC7B-00C04FB173DC}");
  EXPECT_EQ(IOTAActionServices::IID.ToString(), "{F17A7BC9-E07D-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(IOTADebuggerServices::IID.ToString(), "{0E3B9D7A-E119-11D1-AB0C-00C04FB16FB3}");
  EXPECT_EQ(IOTAPackageServices::IID.ToString(), "{26EB0E4D-F97B-11D1-AB27-00C04FB16FB3}");
}
