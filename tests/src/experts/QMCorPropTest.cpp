// The property correction expert's rules: the display texts and their parsing, the registry
// layout, the rule file's bytes and its reader's refusals, and the expert's command.
#include "experts/PropCorrection/QMCorProp.h"

#include "core/QMExpert.h"
#include "core/QMUILib.h"
#include "experts/PropCorrection/QMFrmCorProp.h"
#include "rtl/Classes.h"
#include "rtl/RegistryStore.h"
#include "src/core/CoreFixture.h"
#include "src/experts/PropRules.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests the property rules in their three forms (display text, a binary stream in the component
// layout, registry values) and then the expert that owns them. The helpers turn rules and streams
// into plain strings, so a failed comparison prints readable lines. The expected bytes are put
// together by hand rather than taken from the writer, so the writer and the reader cannot agree on
// a wrong layout unnoticed. The fixture tests register an expert, work on its rule list, save or
// load it, and drop the expert again.
TPropDef* RuleOf(TObjectList& list, int index) {
  return static_cast<TPropDef*>(list.GetItem(index));
}

// A rule as one line of text, for comparisons.
String Describe(const TPropDef* r) {
  // The comparison and the action index the display tables directly, so a rule holding a value
  // outside its enumeration must not get here. Empty names leave their blanks standing: a rule
  // with neither name starts with "off" and three blanks.
  return String(r->GetActive() ? "on " : "off ") + r->GetCompName() + " " + r->GetPropName() + " " +
         QMCorProp::CompareStr[r->GetCompare()] + " '" + r->GetValue() + "' " +
         QMCorProp::ActionStr[r->GetAction()] + " '" + r->GetToValue() + "'";
}

std::vector<String> Describe(TObjectList& list) {
  std::vector<String> lines;
  for (int i = 0; i < list.GetCount(); ++i) lines.push_back(Describe(RuleOf(list, i)));
  return lines;
}

String Bytes(TMemoryStream& stream) {
  // The size is passed along because the layout contains zero bytes, at which a plain C string
  // would end.
  return String(reinterpret_cast<const char*>(stream.GetMemory()),
                static_cast<std::size_t>(stream.GetSize()));
}

// A short string: its length byte, then its bytes.
String Short(const String& text) {
  // One length byte covers texts up to 255 bytes. A text of 300 would wrap to a length of 44, so
  // the long value further down is spelled out with its own prefix instead.
  return String(1, static_cast<char>(text.size())) + text;
}

// Lets an exception from ReadRules pass to the caller, which the refusal cases depend on.
void ReadFrom(const String& bytes, TObjectList& list) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  // Writing leaves the position behind the last byte; without the rewind the reader would find
  // nothing to read.
  stream.SetPosition(0);
  QMCorProp::ReadRules(&stream, &list);
}

}  // namespace

TEST(QMCorPropTexts, ComparisonsAndActionsParseExactly) {
  // The last three texts match no operator exactly, whether empty, with a leading blank or
  // doubled, and fall back to coNotEqual instead of raising.
  const struct {
    const char* Text;
    TCompareOper Compare;
  } compares[] = {{">", coLarge},      {"<", coLess},      {">=", coLargeEqual},
                  {"<=", coLessEqual}, {"=", coEqual},     {"<>", coNotEqual},
                  {"", coNotEqual},    {" >", coNotEqual}, {"==", coNotEqual}};
  for (const auto& c : compares) EXPECT_EQ(QMCorProp::StrToCompare(c.Text), c.Compare) << c.Text;
  // Each display text reads back as its own value.
  for (int i = 0; i <= coNotEqual; ++i)
    EXPECT_EQ(QMCorProp::StrToCompare(QMCorProp::CompareStr[i]), i);

  // The match is case-sensitive, and text that does not match becomes paCorrect. This fallback
  // differs from the action of a new rule, which is Warn, as the reading tests below show.
  EXPECT_EQ(QMCorProp::StrToAction("Warn"), paWarn);
  EXPECT_EQ(QMCorProp::StrToAction("AutoCorrect"), paCorrect);
  EXPECT_EQ(QMCorProp::StrToAction("warn"), paCorrect);
  EXPECT_EQ(QMCorProp::StrToAction(""), paCorrect);
}

TEST(QMCorPropFile, RulesWriteInTheComponentStreamLayoutAndReadBack) {
  TObjectList rules(true);
  // The two rules cover both sides of the layout: the first has a text in each field, while the
  // second is inactive and leaves Value and ToValue empty.
  rules.Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paCorrect, "Run"));
  rules.Add(NewRule(false, "TControl", "Visible", coLarge, "", paWarn, ""));
  TMemoryStream stream;
  QMCorProp::WriteRules(&stream, &rules);

  // The closing zero byte is the empty component name. It is built with String(1, '\0') because a
  // "\0" literal would be appended as an empty text.
  const String header = "TPF0" + Short("TPropDef") + String(1, '\0');
  // The count comes first, as a one-byte integer behind its type byte. Each rule ends in two zero
  // bytes: one closes its property list, the other its list of child components.
  const String expected =
      String("\x02\x02", 2) +
      // The first rule: every property, ordinals as their types, texts as short strings.
      header + Short("Active") + "\x09" + Short("CompName") + "\x06" + Short("TButton") +
      Short("PropName") + "\x06" + Short("Caption") + Short("Compare") + "\x07" + Short("coEqual") +
      Short("Value") + "\x06" + Short("Go") + Short("Action") + "\x07" + Short("paCorrect") +
      Short("ToValue") + "\x06" + Short("Run") + String(2, '\0') +
      // The second: its empty texts are left out, the ordinals written all the same.
      header + Short("Active") + "\x08" + Short("CompName") + "\x06" + Short("TControl") +
      Short("PropName") + "\x06" + Short("Visible") + Short("Compare") + "\x07" + Short("coLarge") +
      Short("Action") + "\x07" + Short("paWarn") + String(2, '\0');
  EXPECT_EQ(Bytes(stream), expected);

  TObjectList back(true);
  ReadFrom(Bytes(stream), back);
  // The second rule's texts are absent from the stream, so it compares equal only if a new rule
  // starts with empty texts.
  EXPECT_EQ(Describe(back), Describe(rules));

  // No rules: the count alone.
  TObjectList none(true);
  TMemoryStream empty;
  QMCorProp::WriteRules(&empty, &none);
  // The explicit length of 2 keeps the zero count byte in the expected string.
  EXPECT_EQ(Bytes(empty), String("\x02\x00", 2));
}

TEST(QMCorPropFile, LongTextsCountsAndPropertyOrderAreRead) {
  // A value beyond 255 bytes travels as a long string; the count may take any integer form;
  // properties may come in any order and absent ones keep a new rule's values. A file longer
  // than the reader's buffer reads whole: the end of the last rule is the end of the file,
  // not the end of a buffer.
  TObjectList rules(true);
  rules.Add(NewRule(true, "TEdit", "Text", coNotEqual, String(300, 'x'), paCorrect, "y"));
  for (int i = 0; i < 30; ++i)
    rules.Add(NewRule(true, "TEdit", "Hint", coEqual, String(250, 'h'), paWarn, "y"));
  TMemoryStream stream;
  QMCorProp::WriteRules(&stream, &rules);
  const String bytes = Bytes(stream);
  EXPECT_NE(bytes.find(String("\x0c\x2c\x01\x00\x00", 5) + String(300, 'x')), String::npos);
  EXPECT_GT(bytes.size(), 2u * QMCorProp::FilerBufferSize);
  TObjectList back(true);
  ReadFrom(bytes, back);
  EXPECT_EQ(Describe(back), Describe(rules));

  const String shuffled = String("\x04\x01\x00\x00\x00", 5) + "TPF0" + Short("TPropDef") +
                          String(1, '\0') + Short("ToValue") + "\x06" + Short("z") +
                          Short("Compare") + "\x07" + Short("coLessEqual") + String(2, '\0');
  TObjectList read(true);
  ReadFrom(shuffled, read);
  EXPECT_EQ(Describe(read), std::vector<String>{"off   <= '' Warn 'z'"});
}

TEST(QMCorPropFile, AFileOutOfLayoutRaisesAndAddsNoRule) {
  const String header = "TPF0" + Short("TPropDef") + String(1, '\0');
  // The smallest rule the cases build on: a header, one property and the two closing zeros.
  const String good = header + Short("Active") + "\x09" + String(2, '\0');
  // Each case departs from a readable file in one place, so a refusal points at that check. When
  // adding cases, keep a letter from A to F from following an escape such as \x01 within one
  // literal, since it would be read as part of the number.
  const struct {
    const char* What;
    String Bytes;
  } cases[] = {
      {"empty file", ""},
      {"count of the wrong kind", "\x06\x01x" + good},
      {"wrong signature", "\x02\x01TPF1" + good.substr(4)},
      {"another class", "\x02\x01TPF0" + Short("TButton") + String(1, '\0') + String(2, '\0')},
      {"unknown property", "\x02\x01" + header + Short("Colour") + "\x09" + String(2, '\0')},
      {"value of the wrong kind",
       "\x02\x01" + header + Short("Active") + "\x06" + Short("x") + String(2, '\0')},
      {"unknown enumeration value",
       "\x02\x01" + header + Short("Compare") + "\x07" + Short("coHuge") + String(2, '\0')},
      {"a child component", "\x02\x01" + header + String(1, '\0') + Short("TPropDef") +
                                String(1, '\0') + String(3, '\0')},
      {"truncated rule", "\x02\x01" + good.substr(0, good.size() - 1)},
      // The first rule is fine, the second is missing: nothing at all is added.
      {"fewer rules than counted", "\x02\x02" + good},
  };
  for (const auto& c : cases) {
    TObjectList list(true);
    // A rule already in the list must survive a failed read, so the reader may neither clear the
    // list nor leave part of its result in it.
    list.Add(NewRule(true, "TKeep", "Me", coEqual, "1", paWarn, ""));
    EXPECT_THROW(ReadFrom(c.Bytes, list), EReadError) << c.What;
    EXPECT_EQ(Describe(list), std::vector<String>{"on TKeep Me = '1' Warn ''"}) << c.What;
  }
}

TEST(QMCorPropFile, ACountThatDisagreesWithTheRulesRefusesTheFileByName) {
  // Such files once read as "no rules", which then reached the registry as a count of 0.
  const String rule = "TPF0" + Short("TPropDef") + String(1, '\0') + Short("Active") + "\x09" +
                      String(2, '\0');
  const struct {
    const char* What;
    String Bytes;
  } cases[] = {
      {"negative count, one byte", String("\x02\xff", 2)},
      {"negative count, two bytes", String("\x03\x00\x80", 3)},
      {"negative count, four bytes", String("\x04\xfe\xff\xff\xff", 5)},
      {"negative count before a rule", String("\x02\xff", 2) + rule},
      {"count 0 before a whole rule", String("\x02\x00", 2) + rule},
      {"one byte after the last rule", "\x02\x01" + rule + String(1, '\0')},
      {"two rules where one is counted", "\x02\x01" + rule + rule},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    TObjectList list(true);
    list.Add(NewRule(true, "TKeep", "Me", coEqual, "1", paWarn, ""));
    try {
      ReadFrom(c.Bytes, list);
      ADD_FAILURE() << c.What << ": read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Invalid stream format") << c.What;
    }
    const String path = folder.File("damaged.rul", c.Bytes);
    try {
      QMCorProp::LoadRulesFromFile(path, &list);
      ADD_FAILURE() << c.What << ": loaded";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Invalid stream format in file " + path) << c.What;
    }
    EXPECT_EQ(Describe(list), std::vector<String>{"on TKeep Me = '1' Warn ''"}) << c.What;
  }
  // The reader's other errors name the file too, and keep their class.
  const String path = folder.File("class.rul", "\x02\x01TPF0" + Short("TButton") +
                                                   String(1, '\0') + String(2, '\0'));
  TObjectList list(true);
  try {
    QMCorProp::LoadRulesFromFile(path, &list);
    ADD_FAILURE() << "loaded";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TButton not found in file " + path);
  }
}

TEST(QMCorPropFile, FilesAreReplacedAndMissingFilesRaise) {
  TTempFolder folder;
  // The old text is longer than the two bytes written later; if the file were overwritten without
  // being cut, its tail would show up in the comparison.
  const String path = folder.File("rules.rul", "old contents that are longer than the new");
  TObjectList rules(true);
  QMCorProp::SaveRulesToFile(path, &rules);
  EXPECT_EQ(ReadWholeFile(path), String("\x02\x00", 2));
  EXPECT_THROW(QMCorProp::LoadRulesFromFile(folder / "none.rul", &rules), EFOpenError);
  // Saving does not create missing folders; the failure surfaces as a create error, where loading
  // a missing file gives an open error.
  EXPECT_THROW(QMCorProp::SaveRulesToFile(folder / "no/such/folder/x.rul", &rules), EFCreateError);
}

// ---------------------------------------------------------------------------------------------
class QMCorPropExpertTest : public CoreFixture {
 protected:
  // The expert is handed over to the registration as an interface pointer. The plain pointer
  // returned is for use while the expert is registered; treat it as dead after Drop.
  TQMCorPropExpert* NewExpert() {
    auto* expert = new TQMCorPropExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
    return expert;
  }
  static void Drop(TQMCorPropExpert* expert) {
    // Uses the same cast as the registration, so the list is asked for the same interface pointer.
    QMExpert::QMExpertList->Remove(static_cast<IQMEWizard*>(expert));
  }
  String Section() const { return BaseKey() + "\\Quillmate\\CorrectProperty"; }
  TRegValue Value(const String& name) const {
    TRegValue value;
    Registry().GetValue(HKEY_CURRENT_USER, Section(), name, value);
    return value;
  }
  void Set(const String& name, const String& text) const {
    // Numbers are stored as text too, in the form SaveSettings writes them.
    Registry().SetValue(HKEY_CURRENT_USER, Section(), name, TRegValue::FromText(text));
  }
};

TEST_F(QMCorPropExpertTest, RulesRoundTripThroughTheRegistryAndOldIndexesStay) {
  TQMCorPropExpert* saver = NewExpert();
  TObjectList* list = saver->GetPropDefList();
  list->Add(NewRule(true, "TButton", "Font.Color", coLessEqual, "10", paCorrect, "clRed"));
  list->Add(NewRule(false, "TEdit", "Text", coNotEqual, "", paWarn, ""));
  list->Add(NewRule(true, "TLabel", "Caption", coEqual, "a", paWarn, ""));
  list->Add(NewRule(true, "TForm", "Left", coLarge, "1.5", paCorrect, "0"));
  saver->SaveSettings();

  // Enumerations are stored by their ordinal: coLessEqual is 3, coNotEqual 5, paCorrect 1 and
  // paWarn 0. The names without an index are not part of a rule.
  const struct {
    const char* Name;
    const char* Text;
  } values[] = {{"DefCount", "4"},     {"CompName0", "TButton"}, {"PropName0", "Font.Color"},
                {"Active0", "1"},      {"Compare0", "3"},        {"Value0", "10"},
                {"ToValue0", "clRed"}, {"Action0", "1"},         {"Active1", "0"},
                {"Compare1", "5"},     {"Value1", ""},           {"Action1", "0"},
                {"Active", "1"},       {"ShortCut", "0"}};
  for (const auto& v : values) EXPECT_EQ(Value(v.Name), TRegValue::FromText(v.Text)) << v.Name;

  // Two rules saved after four: the count says two, the values of indexes 2 and 3 stay.
  list->Delete(3);
  // Deleting from the end keeps the indexes right: with 2 removed first, the list of three would
  // have no index 3.
  list->Delete(2);
  saver->SaveSettings();
  EXPECT_EQ(Value("DefCount"), TRegValue::FromText("2"));
  EXPECT_EQ(Value("CompName3"), TRegValue::FromText("TForm"));
  EXPECT_EQ(Value("CompName2"), TRegValue::FromText("TLabel"));
  // Taken as text before the drop, because the list belongs to the expert.
  const std::vector<String> saved = Describe(*list);
  Drop(saver);

  TQMCorPropExpert* loader = NewExpert();
  loader->LoadSettings();
  // The loader starts without the saver's list, so its rules come from the registry, and the
  // leftovers at indexes 2 and 3 must not appear among them.
  EXPECT_EQ(Describe(*loader->GetPropDefList()), saved);
}

TEST_F(QMCorPropExpertTest, StoredValuesOutsideTheirRangeAndDamagedCountsLoadSafely) {
  Registry().CreateKey(HKEY_CURRENT_USER, Section());
  Set("DefCount", "1000000");
  Set("CompName0", "TButton");
  Set("PropName0", "Caption");
  Set("Active0", "1");
  Set("Compare0", "9");
  Set("Action0", "7");
  Set("Value0", "x");
  Set("ToValue0", "y");
  Set("Compare1", "-1");
  TQMCorPropExpert* expert = NewExpert();
  expert->LoadSettings();
  // Values stand for rules 0 and 1: the count is held to them, and rule 1's absent values read
  // as a new rule's; the comparisons and the action out of range too.
  EXPECT_EQ(Describe(*expert->GetPropDefList()),
            (std::vector<String>{"on TButton Caption > 'x' Warn 'y'", "off   > '' Warn ''"}));

  // A huge count beside a huge index: the rules stored, in index order, not one per index.
  Drop(expert);
  Set("DefCount", "2000000000");
  Set("CompName1999999999", "TEdit");
  TQMCorPropExpert* huge = NewExpert();
  huge->LoadSettings();
  EXPECT_EQ(Describe(*huge->GetPropDefList()),
            (std::vector<String>{"on TButton Caption > 'x' Warn 'y'", "off   > '' Warn ''",
                                 "off TEdit  > '' Warn ''"}));
}

TEST_F(QMCorPropExpertTest, TheCommandShowsOneWindowAndTheExpertTakesItAlong) {
  TQMCorPropExpert* expert = NewExpert();
  EXPECT_EQ(expert->GetAction()->GetCaption(), "Correct Property");
  EXPECT_EQ(expert->GetAction()->GetName(), "CorPropAction");
  EXPECT_EQ(expert->GetAction()->GetHint(), "Correct Property Expert");
  EXPECT_EQ(expert->GetName(), "Correct Property Expert");
  EXPECT_EQ(expert->GetIDString(), "Quillmate.CorrectPropExpert");
  EXPECT_EQ(expert->GetIconResID(), "IDI_Correct");
  TIcon* icon = nullptr;
  EXPECT_TRUE(expert->GetIcon(icon));
  // GetIcon hands the icon over to the caller, who has to free it.
  delete icon;

  expert->GetAction()->Execute();
  auto* window = dynamic_cast<TFormCorProp*>(QMUILib::FindFormByClass(TFormCorProp::StaticClass()));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetVisible());
  // The window edits the expert's own list, not a copy, so it must not outlive the expert.
  EXPECT_EQ(window->GetPropDefList(), expert->GetPropDefList());
  // With Application as owner the window would live on after the expert, so the expert has to free
  // it itself.
  EXPECT_EQ(window->GetOwner(), Application);
  // Closing hides it; the command shows the same window again.
  window->btnClose->Click();
  EXPECT_FALSE(window->GetVisible());
  expert->GetAction()->Execute();
  // The pointers are compared, which proves that the hidden window was reused and not replaced by
  // a second one.
  EXPECT_EQ(QMUILib::FindFormByClass(TFormCorProp::StaticClass()), window);
  EXPECT_TRUE(window->GetVisible());

  Drop(expert);
  // The window is looked up by class again because the old pointer no longer refers to a living
  // form.
  EXPECT_EQ(QMUILib::FindFormByClass(TFormCorProp::StaticClass()), nullptr);
}
