// The project declarations stand on their own (this file includes them first); the options'
// indexed property goes through the interface's value members.
#include "ota/ToolsAPIProjects.h"

#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <map>

namespace {
class TTestOptions : public TInterfacedObject, public virtual IOTAProjectOptions {
  QM_CLASS(TTestOptions, TInterfacedObject)
  QM_INTERFACES(IOTAProjectOptions)
 public:
  bool EditOptions() override { return false; }
  // A missing name gives an empty Variant. The lookup uses find because operator[] would insert
  // the name, and it would then show up in GetOptionNames.
  Variant GetOptionValue(const String& name) override {
    auto it = FValues.find(name);
    return it == FValues.end() ? Variant() : it->second;
  }
  // Storing marks the options as modified even when the new value equals the old one.
  void SetOptionValue(const String& name, const Variant& value) override {
    FValues[name] = value;
    FModified = true;
  }
  TOTAOptionNameArray GetOptionNames() override {
    TOTAOptionNameArray names;
    for (const auto& [name, value] : FValues) names.push_back({name, tkLString});
    return names;
  }
  bool GetModifiedState() override { return FModified; }
  void SetModifiedState(bool value) override { FModified = value; }

 private:
  std::map<String, Variant> FValues;
  bool FModified = false;
};
}  // namespace
QM_DEFINE_CLASS(TTestOptions)

TEST(ToolsAPIProjects, OptionValuesGoThroughTheValueMembers) {
  IntfPtr<IOTAProjectOptions> options(new TTestOptions);
  // The class above defines no SetValues or GetValues: the interface's members lead to
  // SetOptionValue and GetOptionValue, which is why the modified flag is set here.
  options->SetValues("OutputDir", Variant(String("out")));
  EXPECT_TRUE(options->GetModifiedState());
  EXPECT_EQ(Variants::VarToStr(options->GetValues("OutputDir")), "out");
  IntfPtr<IOTAOptions> base;
  // The base interface reaches the same map, so the one name stored above is counted.
  ASSERT_TRUE(Supports(options, base));
  EXPECT_EQ(base->GetOptionNames().size(), 1u);
  EXPECT_EQ(IOTAProjectGroup::IID.ToString(), "{F17A7BCB-E07D-11D1-AB0B-00C04FB16FB3}");
}
