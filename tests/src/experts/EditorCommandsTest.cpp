// The editor commands (swap equation, a block and a line template) over every kind of selection
// and with each kind of file in front: a unit, its header, another file in a second edit window.
// The command changes exactly the file in front, exactly as chosen, and one undo takes it back.
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/SwapEquation/QMSwapEquation.h"

#include "IDEForms.h"
#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The text of the file in front; its last line has no line break.
constexpr const char* Target = "x = y;\r\na = b;\r\nc = d;";
// The other files open meanwhile.
constexpr const char* UnitText = "#include \"Unit1.h\"\r\nint unitVariable = 42;\r\n";
constexpr const char* HeaderText = "#ifndef Unit1H\r\n#define Unit1H\r\n#endif\r\n";

constexpr const char* BlockTemplate = "{\r\n(%SelectedBlock%)\r\n}";
constexpr const char* LineTemplate = "// %LineOfSelectedBlock%";

struct TSelectionCase {
  const char* Name;
  TOTABlockType Type;  // btUnknown: no block, the caret on line Line1
  int Line1, Index1, Line2, Index2;
  // The target's text after each command.
  const char* Swapped;
  const char* Blocked;
  const char* Lined;
};

const TSelectionCase SelectionCases[] = {
    {"caret line", btUnknown, 2, 0, 0, 0,  //
     "x = y;\r\nb = a;\r\nc = d;",         //
     "x = y;\r\n{\r\n(a = b;)\r\n}\r\nc = d;",
     "x = y;\r\n// a = b;\r\nc = d;"},
    {"normal block", btNonInclusive, 1, 0, 2, 6,  //
     "y = x;\r\nb = a;\r\nc = d;",                //
     "{\r\n(x = y;\r\na = b;)\r\n}\r\nc = d;",    //
     "// x = y;\r\n// a = b;\r\nc = d;"},
    // Characters 0 to 4 of line 2, the end character included: "a = b".
    {"inclusive block", btInclusive, 2, 0, 2, 4,  //
     "x = y;\r\nb = a;\r\nc = d;",                //
     "x = y;\r\n{\r\n(a = b);\r\n}\r\nc = d;",    //
     "x = y;\r\n// a = b;\r\nc = d;"},
    // Columns 1 to 5 of lines 1 and 2 (the block after is column 6): "x = y" and "a = b".
    {"column block", btColumn, 1, 1, 2, 6,       //
     "y = x;\r\nb = a;\r\nc = d;",               //
     "{\r\n(x = y;\r\na = b);\r\n}\r\nc = d;",   //
     "// x = y;\r\n// a = b;\r\nc = d;"},
    {"line block", btLine, 1, 0, 2, 0,          //
     "y = x;\r\nb = a;\r\nc = d;",              //
     "{\r\n(x = y;\r\na = b;)\r\n}\r\nc = d;",  //
     "// x = y;\r\n// a = b;\r\nc = d;"},
    {"the last line, without a line break", btNonInclusive, 3, 0, 3, 6,  //
     "x = y;\r\na = b;\r\nd = c;",                                       //
     "x = y;\r\na = b;\r\n{\r\n(c = d;)\r\n}",                           //
     "x = y;\r\na = b;\r\n// c = d;"},
};

// Public, so that the test's tables can name the situations and the commands.
class EditorCommands : public ExpertEditorFixture {
 public:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Swap = new TQMSwapEquExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Swap)));
    Format = new TQMCodeFormatExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Format)));
  }

  // Each run's files live in a folder of their own, so that every run opens new modules.
  String Path(const String& name) const { return Folder + "/" + name; }
  THostSourceEditor* Find(THostModule* module, const String& name) {
    THostSourceEditor* editor = module ? module->FindSourceEditor(Files / Path(name)) : nullptr;
    if (!editor) ADD_FAILURE() << "no editor of " << name;
    return editor;
  }
  // Opens the unit Unit1 (its ".cpp" and its header), each file with its own text.
  THostModule* OpenUnit(const char* unitText, const char* headerText) {
    Files.File(Path("Unit1.h"), headerText);
    THostModule* module = IDE().GetModules().OpenFile(Files.File(Path("Unit1.cpp"), unitText));
    Opened.push_back({Find(module, "Unit1.cpp"), unitText});
    Opened.push_back({Find(module, "Unit1.h"), headerText});
    return module;
  }

  // The situations; each leaves Editor on the file in front, which holds Target.
  void UnitInFront() {
    OpenUnit(Target, HeaderText);
    Editor = Opened[0].first;
  }
  void HeaderInFront() {
    OpenUnit(UnitText, Target);
    Editor = Opened[1].first;
    Editor->Show();
  }
  // Unit1 and Other.cpp in the first edit window, Other.cpp in a second one in front too. The
  // view of the first window (Other.cpp's view 0) keeps its caret on line 1.
  void SecondWindowInFront() {
    OpenUnit(UnitText, HeaderText);
    THostModule* other = IDE().GetModules().OpenFile(Files.File(Path("Other.cpp"), Target));
    Editor = Find(other, "Other.cpp");
    IDE().GetModules().NewEditWindow();
    ASSERT_EQ(Editor->GetEditViewCount(), 2);
    Opened.push_back({Editor, Target});
  }

  // The selection (or the caret) in the view in front.
  void Choose(const TSelectionCase& c) {
    THostEditView* top = IDE().GetModules().GetTopView();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->GetEditor(), Editor);
    Editor->SetBlockVisible(false);
    top->SetCursorPos({1, c.Type == btUnknown ? c.Line1 : 1});
    if (c.Type != btUnknown)
      Select(c.Type, {static_cast<std::int16_t>(c.Index1), c.Line1},
             {static_cast<std::int16_t>(c.Index2), c.Line2});
  }
  void Apply(const String& text) { ApplyTemplate(Format, text); }
  // Every open file holds its own text, but the one in front, which holds `front`.
  void ExpectTexts(const String& front) {
    for (const auto& [editor, text] : Opened) {
      if (!editor) continue;
      SCOPED_TRACE(editor->GetFileName());
      EXPECT_EQ(editor->GetBuffer().GetText(), editor == Editor ? front : String(text));
    }
  }

  TQMSwapEquExpert* Swap = nullptr;
  TQMCodeFormatExpert* Format = nullptr;
  std::vector<std::pair<THostSourceEditor*, const char*>> Opened;
  String Folder;
};

TEST_F(EditorCommands, ChangeExactlyTheChoiceInTheFileInFrontAndOneUndoTakesThemBack) {
  const std::pair<const char*, void (EditorCommands::*)()> fronts[] = {
      {"unit", &EditorCommands::UnitInFront},
      {"header", &EditorCommands::HeaderInFront},
      {"second window", &EditorCommands::SecondWindowInFront},
  };
  const std::pair<const char*, std::function<void(EditorCommands&)>> commands[] = {
      {"swap", [](EditorCommands& t) { t.Swap->OnExecute(t.Swap->GetAction()); }},
      {"block template", [](EditorCommands& t) { t.Apply(BlockTemplate); }},
      {"line template", [](EditorCommands& t) { t.Apply(LineTemplate); }},
  };
  int runs = 0;
  for (const auto& [frontName, open] : fronts) {
    for (const TSelectionCase& c : SelectionCases) {
      for (std::size_t k = 0; k < std::size(commands); ++k) {
        SCOPED_TRACE(testing::Message() << frontName << ", " << c.Name << ", " << commands[k].first);
        Folder = "run" + std::to_string(++runs);
        Opened.clear();
        (this->*open)();
        ASSERT_NE(Editor, nullptr);
        Choose(c);
        commands[k].second(*this);
        ExpectTexts(k == 0 ? c.Swapped : k == 1 ? c.Blocked : c.Lined);
        EXPECT_TRUE(Editor->Undo());
        ExpectTexts(Target);
        EXPECT_FALSE(Editor->Undo());
      }
    }
  }
}

}  // namespace
