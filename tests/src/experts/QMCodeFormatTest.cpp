// The code format expert: template parsing, the templates' registry layout, their order, the
// submenu with its actions and shortcut-table lines, and how the expert leaves the IDE.
#include "experts/CodeFormat/QMCodeFormat.h"

#include "core/QMExperts.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
struct TParseCase {
  const char* Template;
  TFormatToken Kind;
  const char* Head;
  const char* Before;
  const char* After;
  const char* Tail;
};

constexpr TParseCase ParseCases[] = {
    {"W\r\n  %SelectedBlock%;\r\nE", ftBlock, "W\r\n", "  ", ";", "E"},
    {"// %LineOfSelectedBlock%", ftLine, "", "// ", "", ""},
    {"%SelectedBlock%", ftBlock, "", "", "", ""},
    {"a\r\nb\r\n(%SelectedBlock%)", ftBlock, "a\r\nb\r\n", "(", ")", ""},
    {"%SelectedBlock%\r\n}\r\n", ftBlock, "", "", "", "}\r\n"},
    {"if (x) {\r\n  %LineOfSelectedBlock%\r\n}", ftLine, "if (x) {\r\n", "  ", "", "}"},
    // Both kinds: the kind is ftLine, the parts are those of the split at "%SelectedBlock%".
    {"%LineOfSelectedBlock%\r\n[%SelectedBlock%]", ftLine, "%LineOfSelectedBlock%\r\n", "[", "]",
     ""},
    // A second occurrence is plain text of the placeholder line; so are the dialog's other
    // placeholders.
    {"x%SelectedBlock%y%SelectedBlock%z", ftBlock, "", "x", "y%SelectedBlock%z", ""},
    {"%Cursor% %SelectedBlock% %BackSpace%", ftBlock, "", "%Cursor% ", " %BackSpace%", ""},
    // Other line breaks end the placeholder line just as well.
    {"a\n%SelectedBlock%x\nb", ftBlock, "a\n", "", "x", "b"},
    {"a\r%SelectedBlock%\rb", ftBlock, "a\r", "", "", "b"},
    // No placeholder (or one in other case): nothing.
    {"begin\r\nend", ftNone, "", "", "", ""},
    {"%selectedblock%", ftNone, "", "", "", ""},
    {"", ftNone, "", "", "", ""},
};

class QMCodeFormatTest : public CoreFixture {
 protected:
  void TearDown() override {
    Experts.reset();
    CoreFixture::TearDown();
  }

  // A new expert, registered as its unit registers it (the registry holds it).
  TQMCodeFormatExpert* NewExpert() {
    auto* expert = new TQMCodeFormatExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
    return expert;
  }
  // Takes the expert out of the registry, which frees it.
  static void Drop(TQMCodeFormatExpert* expert) {
    QMExpert::QMExpertList->Remove(static_cast<IQMEWizard*>(expert));
  }
  // The experts manager, which loads the registered experts.
  void Start() { Experts = IntfPtr<IOTAWizard>(new TQMExperts); }

  static void Add(TQMCodeFormatExpert* expert, const String& name, const String& description,
                  const String& text, int hotKey) {
    auto* item = new TFormatTemplate;
    item->SetTemplateName(name);
    item->SetDescription(description);
    item->SetTemplate(text);
    item->SetHotKey(hotKey);
    expert->GetTemplates()->Add(item);
  }
  static std::vector<String> Names(const TQMCodeFormatExpert* expert) {
    std::vector<String> names;
    for (int i = 0; i < expert->GetTemplateCount(); ++i)
      names.push_back(expert->GetTemplate(i)->GetTemplateName());
    return names;
  }

  String TemplatesKey() const { return BaseKey() + "\\Quillmate\\CodeFormat\\Templates"; }
  TRegValue Value(const String& name) const {
    TRegValue value;
    Registry().GetValue(HKEY_CURRENT_USER, TemplatesKey(), name, value);
    return value;
  }
  std::vector<String> ValueNames() const {
    std::vector<String> names;
    Registry().GetValueNames(HKEY_CURRENT_USER, TemplatesKey(), names);
    return names;
  }
  // The template actions in the IDE's main action list.
  int FormatActions() const {
    int n = 0;
    for (int i = 0; i < ActionList()->GetActionCount(); ++i)
      n += ActionList()->GetAction(i)->GetName().rfind("FormatAction", 0) == 0;
    return n;
  }
  TStringList* Table() const {
    return QMExperts::GlobalExperts->GetActionManager()->GetShortCuts();
  }
  TCustomAction* Action(const String& name) const {
    for (int i = 0; i < ActionList()->GetActionCount(); ++i)
      if (ActionList()->GetAction(i)->GetName() == name)
        return dynamic_cast<TCustomAction*>(ActionList()->GetAction(i));
    return nullptr;
  }

  IntfPtr<IOTAWizard> Experts;
};

TEST_F(QMCodeFormatTest, ParseTextSplitsATemplateAtItsPlaceholder) {
  TQMCodeFormatExpert* expert = NewExpert();
  for (const TParseCase& c : ParseCases) {
    // A template parsed before leaves nothing behind.
    expert->ParseText("before\r\n<%SelectedBlock%>\r\nafter");
    expert->ParseText(c.Template);
    SCOPED_TRACE(c.Template);
    EXPECT_EQ(TQMCodeFormatExpert::GetTokenType(c.Template), c.Kind);
    EXPECT_EQ(expert->GetTemplateHead(), c.Head);
    EXPECT_EQ(expert->GetTextBefore(), c.Before);
    EXPECT_EQ(expert->GetTextAfter(), c.After);
    EXPECT_EQ(expert->GetTemplateTail(), c.Tail);
  }
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMCodeFormatTest, TemplatesRoundTripThroughTheRegistry) {
  String big;
  while (big.size() < 10000)
    big += "    line " + std::to_string(big.size()) + " of a long template\r\n";
  big.resize(10000);
  TQMCodeFormatExpert* saver = NewExpert();
  Add(saver, "while", "while loop", "while (x) {\r\n  %LineOfSelectedBlock%\r\n}\r\n", 32855);
  Add(saver, "big", "ten thousand bytes", big, 0);
  Add(saver, "empty", "", "", 16453);
  saver->SaveSettings();

  // The layout: the count and each template's four values in list order, numbered from 0; the
  // texts as their bytes in binary values, the numbers as decimal texts.
  EXPECT_EQ(Value("TemplateCount"), TRegValue::FromText("3"));
  EXPECT_EQ(Value("Description0"), TRegValue::FromText("while loop"));
  EXPECT_EQ(Value("Template0").Type, rdBinary);
  EXPECT_EQ(Value("Template0").Data, "while (x) {\r\n  %LineOfSelectedBlock%\r\n}\r\n");
  EXPECT_EQ(Value("TemplateName0"), TRegValue::FromText("while"));
  EXPECT_EQ(Value("HotKey0"), TRegValue::FromText("32855"));
  EXPECT_EQ(Value("Template1").Data.size(), 10000u);
  EXPECT_EQ(Value("Template2"), TRegValue::FromBinary(nullptr, 0));
  EXPECT_EQ(Value("HotKey2"), TRegValue::FromText("16453"));
  TRegValue active;
  ASSERT_TRUE(Registry().GetValue(HKEY_CURRENT_USER, BaseKey() + "\\Quillmate\\CodeFormat",
                                  "Active", active));
  EXPECT_EQ(active, TRegValue::FromText("1"));

  // Read back whole (the long one too) and sorted by name.
  Drop(saver);
  TQMCodeFormatExpert* loader = NewExpert();
  loader->LoadSettings();
  ASSERT_EQ(Names(loader), (std::vector<String>{"big", "empty", "while"}));
  EXPECT_EQ(loader->GetTemplate(0)->GetTemplate(), big);
  EXPECT_EQ(loader->GetTemplate(0)->GetDescription(), "ten thousand bytes");
  EXPECT_EQ(loader->GetTemplate(0)->GetHotKey(), 0);
  EXPECT_EQ(loader->GetTemplate(1)->GetTemplate(), "");
  EXPECT_EQ(loader->GetTemplate(1)->GetHotKey(), 16453);
  EXPECT_EQ(loader->GetTemplate(2)->GetTemplate(),
            "while (x) {\r\n  %LineOfSelectedBlock%\r\n}\r\n");

  // Saving fewer templates leaves exactly theirs, renumbered from 0 in list order.
  loader->GetTemplates()->Delete(0);
  loader->SaveSettings();
  EXPECT_EQ(ValueNames(), (std::vector<String>{"TemplateCount", "Description0", "Template0",
                                               "TemplateName0", "HotKey0", "Description1",
                                               "Template1", "TemplateName1", "HotKey1"}));
  EXPECT_EQ(Value("TemplateName0"), TRegValue::FromText("empty"));
  EXPECT_EQ(Value("TemplateName1"), TRegValue::FromText("while"));
}

TEST_F(QMCodeFormatTest, LoadingTakesDefaultsForAbsentValuesAndHoldsTheCountToTheValues) {
  Registry().CreateKey(HKEY_CURRENT_USER, TemplatesKey());
  // Nothing stored: no templates.
  TQMCodeFormatExpert* expert = NewExpert();
  expert->LoadSettings();
  EXPECT_EQ(expert->GetTemplateCount(), 0);
  Drop(expert);

  // A count far beyond the values there are: only as many templates as values are read, and
  // a template's missing values take their defaults.
  Registry().SetValue(HKEY_CURRENT_USER, TemplatesKey(), "TemplateCount",
                      TRegValue::FromText("2000000000"));
  Registry().SetValue(HKEY_CURRENT_USER, TemplatesKey(), "TemplateName0",
                      TRegValue::FromText("only"));
  TQMCodeFormatExpert* again = NewExpert();
  again->LoadSettings();
  ASSERT_EQ(again->GetTemplateCount(), 1);
  EXPECT_EQ(again->GetTemplate(0)->GetTemplateName(), "only");
  for (int i = 0; i < again->GetTemplateCount(); ++i) {
    EXPECT_EQ(again->GetTemplate(i)->GetTemplate(), "");
    EXPECT_EQ(again->GetTemplate(i)->GetHotKey(), 0);
  }

  // A huge count beside a huge number: the templates stored, not one per number below it.
  Drop(again);
  Registry().SetValue(HKEY_CURRENT_USER, TemplatesKey(), "TemplateName1999999999",
                      TRegValue::FromText("last"));
  TQMCodeFormatExpert* huge = NewExpert();
  huge->LoadSettings();
  ASSERT_EQ(huge->GetTemplateCount(), 2);
  EXPECT_EQ(huge->GetTemplate(0)->GetTemplateName(), "last");
  EXPECT_EQ(huge->GetTemplate(1)->GetTemplateName(), "only");

  // A template text stored as another type of value is a registry error.
  Registry().SetValue(HKEY_CURRENT_USER, TemplatesKey(), "Template0", TRegValue::FromText("x"));
  TQMRegIniFile ini(BaseKey() + "\\Quillmate\\");
  EXPECT_THROW(ini.ReadStringAsBin("CodeFormat\\Templates", "Template0", ""), ERegistryException);
  EXPECT_EQ(ini.ReadStringAsBin("CodeFormat\\Templates", "Template9", "default"), "default");
  EXPECT_EQ(ini.ReadStringAsBin("NoSuchSection", "Template0", "default"), "default");
}

TEST_F(QMCodeFormatTest, TemplatesSortByNameInTheLocalesCaseSensitiveOrder) {
  TQMCodeFormatExpert* expert = NewExpert();
  expert->SortObjList(0, -1);  // an empty range of an empty list
  for (const char* name : {"b", "B", "while", "a", "A", "for", "If"}) Add(expert, name, "", "", 0);
  expert->SortObjList(0, 0);
  EXPECT_EQ(Names(expert)[0], "b");
  expert->SortObjList(0, expert->GetTemplateCount() - 1);
  EXPECT_EQ(Names(expert), (std::vector<String>{"a", "A", "b", "B", "for", "If", "while"}));
}

// ---------------------------------------------------------------------------------------------
TEST_F(QMCodeFormatTest, EachTemplateGetsAnItemAnActionAndAShortCutLine) {
  TQMCodeFormatExpert* saver = NewExpert();
  Add(saver, "while", "while loop", "while (x)\r\n%SelectedBlock%", 32855);
  Add(saver, "comment", "line comment", "// %LineOfSelectedBlock%", 0);
  saver->SaveSettings();
  Drop(saver);
  TQMCodeFormatExpert* expert = NewExpert();
  Start();

  // The main action carries the submenu and does nothing; the configuration dialog does not
  // offer its shortcut.
  TCustomAction* main = Action("CodeFormatAction");
  ASSERT_EQ(main, expert->GetAction());
  EXPECT_EQ(main->GetCaption(), "CodeFormat Template");
  EXPECT_EQ(main->GetHint(), "CodeFormat Template");
  EXPECT_FALSE(main->GetOnExecute().IsEmpty());
  EXPECT_TRUE(main->GetOnUpdate().IsEmpty());
  EXPECT_TRUE(Supports<IQMEConfig2>(static_cast<IQMEWizard*>(expert)));
  EXPECT_EQ(expert->GetName(), "Code Format Template");
  EXPECT_EQ(expert->GetIDString(), "");

  TMenuItem* item = expert->GetMenuItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), "CodeFormatActionMenuItem");
  ASSERT_EQ(item->GetCount(), 2);
  ASSERT_EQ(FormatActions(), 2);
  struct TRow {
    const char* Item;
    const char* Action;
    const char* Caption;
    const char* Hint;
    TShortCut ShortCut;
  };
  const TRow rows[] = {{"FormatItem0", "FormatAction0", "comment", "line comment", 0},
                       {"FormatItem1", "FormatAction1", "while", "while loop", 32855}};
  for (int i = 0; i < 2; ++i) {
    TMenuItem* child = item->GetItem(i);
    TCustomAction* action = Action(rows[i].Action);
    ASSERT_NE(action, nullptr) << rows[i].Action;
    EXPECT_EQ(child->GetName(), rows[i].Item);
    EXPECT_EQ(child->GetOwner(), MainMenu());
    EXPECT_EQ(child->GetAction(), action);
    EXPECT_EQ(child->GetCaption(), rows[i].Caption);
    EXPECT_EQ(child->GetShortCut(), rows[i].ShortCut);
    EXPECT_EQ(action->GetOwner(), ActionList());
    EXPECT_EQ(action->GetTag(), i);
    EXPECT_EQ(action->GetHint(), rows[i].Hint);
    EXPECT_EQ(action->GetCategory(), "Quillmate");
    EXPECT_FALSE(action->GetOnUpdate().IsEmpty());
  }
  EXPECT_EQ(Table()->GetValue("FormatAction0"), "0");
  EXPECT_EQ(Table()->GetValue("FormatAction1"), "32855");

  // Rebuilt over another order: the names follow the new order and the table's lines are
  // rewritten with the new shortcuts (one line per name).
  expert->GetTemplate(0)->SetTemplateName("zzz");
  expert->GetTemplate(0)->SetHotKey(16474);
  expert->SortObjList(0, 1);
  expert->ClearMenus();
  EXPECT_EQ(item->GetCount(), 0);
  EXPECT_EQ(FormatActions(), 0);
  expert->BuildMenus();
  EXPECT_EQ(Action("FormatAction0")->GetCaption(), "while");
  EXPECT_EQ(Action("FormatAction1")->GetCaption(), "zzz");
  EXPECT_EQ(Table()->GetValue("FormatAction0"), "32855");
  EXPECT_EQ(Table()->GetValue("FormatAction1"), "16474");
  int lines = 0;
  for (int i = 0; i < Table()->GetCount(); ++i)
    lines += Table()->GetName(i).rfind("Format", 0) == 0;
  EXPECT_EQ(lines, 2);
}

// The experts manager goes first (freeing the "Quillmate" menu with the expert's item and the
// template items under it), the expert later, with the registry: it forgets the freed item and
// frees exactly its template actions.
TEST_F(QMCodeFormatTest, UnloadingFreesTheTemplateActionsAfterTheMenuWent) {
  TQMCodeFormatExpert* expert = NewExpert();
  Add(expert, "a", "", "%SelectedBlock%", 0);
  Add(expert, "b", "", "%SelectedBlock%", 0);
  Start();
  ASSERT_EQ(expert->GetTemplateActions().size(), 2u);
  Experts.reset();
  EXPECT_EQ(expert->GetMenuItem(), nullptr);
  EXPECT_EQ(expert->GetTemplateActions().size(), 2u);
  expert->ClearMenus();
  EXPECT_TRUE(expert->GetTemplateActions().empty());
  EXPECT_EQ(FormatActions(), 0);
  EXPECT_NE(Action("CodeFormatAction"), nullptr);

  // And an action the IDE frees on its own is forgotten as well.
  Add(expert, "c", "", "", 0);
  Start();
  ASSERT_FALSE(expert->GetTemplateActions().empty());
  delete expert->GetTemplateActions().front();
  EXPECT_EQ(expert->GetTemplateActions().size(), 2u);
}

}  // namespace
