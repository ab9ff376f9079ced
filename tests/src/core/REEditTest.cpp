// The validating edit: typing filtered by the input expression (control characters untouched),
// the checks of both expressions when they are set, Valid, and the alignment style.
#include "core/REEdit.h"

#include "rtl/Classes.h"
#include "rtl/Filer.h"
#include "thirdparty/RegExpr.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/Messages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class REEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(Application);
    Edit = new TREEdit(Form.get());
    Edit->SetParent(Form.get());
  }
  std::unique_ptr<TForm> Form;
  TREEdit* Edit = nullptr;
};

constexpr unsigned BackSpace = 8;
constexpr unsigned CtrlC = 3;
constexpr unsigned CtrlV = 22;
constexpr unsigned CtrlX = 24;
constexpr unsigned CtrlZ = 26;

TEST_F(REEditTest, TypingIsFilteredByTheInputExpression) {
  struct TCase {
    const char* Text;
    int SelStart;
    int SelLength;
    unsigned Key;
    const char* Expression;
    const char* Result;
    const char* Clipboard;  // after the key; null: left as set before ("clip")
  };
  const TCase cases[] = {
      // Digits only, anchored at both ends.
      {"12", 2, 0, '3', "^[0-9]*$", "123", nullptr},
      {"12", 2, 0, 'a', "^[0-9]*$", "12", nullptr},
      {"123", 3, 0, BackSpace, "^[0-9]*$", "12", nullptr},
      // A selection is deleted before a printable character is checked, even when refused.
      {"123", 0, 2, 'a', "^[0-9]*$", "3", nullptr},
      {"123", 0, 2, '9', "^[0-9]*$", "93", nullptr},
      // Control characters reach the edit untouched: the selection stays and is copied, cut or
      // replaced by what the clipboard holds, whatever the expression says.
      {"123", 0, 2, CtrlC, "^[0-9]*$", "123", "12"},
      {"123", 0, 2, CtrlX, "^[0-9]*$", "3", "12"},
      {"123", 3, 0, CtrlV, "^[0-9]*$", "123clip", nullptr},
      {"123", 0, 2, BackSpace, "^[0-9]*$", "3", nullptr},
      {"123", 0, 2, CtrlZ, "^[0-9]*$", "123", nullptr},
      // The candidate is the text with the character appended at its end, wherever the caret
      // stands; the character is typed at the caret.
      {"12", 0, 0, '3', "3$", "312", nullptr},
      {"12", 2, 0, '4', "3$", "12", nullptr},
      // An expression that is not anchored matches anywhere.
      {"a", 1, 0, 'b', "[0-9]", "a", nullptr},
      {"1", 1, 0, 'b', "[0-9]", "1b", nullptr},
      // Without an input expression everything is typed.
      {"x", 1, 0, 'y', "", "xy", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "text \"" << c.Text << "\" key " << c.Key << " /" << c.Expression << "/");
    Edit->SetInputExpression(c.Expression);
    Edit->SetText(c.Text);
    Edit->SetSelStart(c.SelStart);
    Edit->SetSelLength(c.SelLength);
    Clipbrd::Clipboard()->SetAsText("clip");
    Edit->Perform(WM_CHAR, c.Key, 0);
    EXPECT_EQ(Edit->GetText(), c.Result);
    EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), c.Clipboard ? c.Clipboard : "clip");
  }
}

TEST_F(REEditTest, ARefusedCharacterIsSwallowed) {
  Edit->SetInputExpression("^[0-9]*$");
  bool pressed = false;
  Edit->SetOnKeyPress([&](TObject*, char&) { pressed = true; });
  TMessage message{WM_CHAR, 'x', 0, 1};
  EXPECT_FALSE(Edit->ProcessInput(message));
  EXPECT_EQ(message.Result, 0);
  Edit->Perform(WM_CHAR, 'x', 0);
  EXPECT_FALSE(pressed);  // nothing after the filter heard it
  Edit->Perform(WM_CHAR, '1', 0);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Edit->GetText(), "1");
}

TEST_F(REEditTest, ExpressionsAreCheckedWhenSet) {
  Edit->SetExpression("^a+$");
  try {
    Edit->SetExpression("(unbalanced");
    FAIL() << "no exception";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid regular expression");
  }
  EXPECT_EQ(Edit->GetExpression(), "^a+$");
  try {
    Edit->SetInputExpression("[a-");
    FAIL() << "no exception";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid input regular expression");
  }
  EXPECT_EQ(Edit->GetInputExpression(), "");
  Edit->SetExpression("");
  EXPECT_EQ(Edit->GetExpression(), "");
  EXPECT_FALSE(Edit->IsExprValid(""));
  EXPECT_FALSE(Edit->IsExprValid("a{2,1}"));
  EXPECT_TRUE(Edit->IsExprValid("^T[A-Za-z]*$"));
}

TEST_F(REEditTest, ValidChecksTheWholeText) {
  struct TCase {
    const char* Text;
    bool CanEmpty;
    const char* Expression;
    bool Valid;
  };
  const TCase cases[] = {
      {"", true, "", true},        {"", false, "", false},     {"", false, "^$", false},
      {"", true, "^a", false},     {"abc", true, "", true},    {"abc", true, "^a", true},
      {"xabc", true, "^a", false}, {"xabc", false, "b", true},
  };
  for (const TCase& c : cases) {
    Edit->SetCanEmpty(c.CanEmpty);
    Edit->SetExpression(c.Expression);
    Edit->SetText(c.Text);
    EXPECT_EQ(Edit->GetValid(), c.Valid) << '"' << c.Text << "\" /" << c.Expression << '/';
    EXPECT_EQ(Edit->GetEmpty(), String(c.Text).empty());
  }
}

// Texts around the engine's limit: up to the limit the expression decides; a longer text is not
// valid (the engine takes none of it) and nothing raises, also on every idle pass that asks.
TEST_F(REEditTest, ValidAnswersTextsOfEveryLength) {
  constexpr int Limit = static_cast<int>(TRegExpr::MaxInputLength);
  struct TCase {
    int Length;
    const char* Expression;
    bool Valid;
  };
  const TCase cases[] = {
      {Limit - 1, "^a+$", true},  {Limit, "^a+$", true}, {Limit + 1, "^a+$", false},
      {Limit * 4, "^a+$", false}, {Limit, "b", false},   {Limit + 1, "b", false},
      {Limit + 1, "", true},      {Limit * 4, "", true},
  };
  for (const TCase& c : cases) {
    Edit->SetExpression(c.Expression);
    Edit->SetText(String(static_cast<std::size_t>(c.Length), 'a'));
    for (int pass = 0; pass < 2; ++pass) {
      bool valid = !c.Valid;
      EXPECT_NO_THROW(valid = Edit->GetValid()) << c.Length << " /" << c.Expression << '/';
      EXPECT_EQ(valid, c.Valid) << c.Length << " /" << c.Expression << '/';
    }
  }
}

TEST_F(REEditTest, ARightAlignedEditGetsItsStyleWhenItsWindowIsMade) {
  EXPECT_EQ(Edit->GetEditAlign(), eaLeft);
  Edit->HandleNeeded();
  EXPECT_EQ(Windows::GetWindowLong(Edit->GetHandle(), GWL_STYLE) & ES_RIGHT, 0);
  Edit->SetAlign(eaRight);
  EXPECT_NE(Windows::GetWindowLong(Edit->GetHandle(), GWL_STYLE) & ES_RIGHT, 0);
  Edit->SetAlign(eaLeft);
  EXPECT_EQ(Windows::GetWindowLong(Edit->GetHandle(), GWL_STYLE) & ES_RIGHT, 0);
}

TEST_F(REEditTest, TheEditComesFromALayout) {
  REEdit::Initialize();
  auto form = std::make_unique<TForm>(Application);
  Classes::ReadComponentResText(R"(object F: TForm
  object edPrefix: TREEdit
    Expression = '^[a-z]+$'
    InputExpression = '^[a-z]*$'
    ErrorMessage = 'Lower case letters only'
    CanEmpty = False
    EditAlign = eaRight
    Text = 'abc'
  end
end
)",
                                form.get());
  auto* edit = dynamic_cast<TREEdit*>(form->FindComponent("edPrefix"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetExpression(), "^[a-z]+$");
  EXPECT_EQ(edit->GetInputExpression(), "^[a-z]*$");
  EXPECT_EQ(edit->GetErrorMessage(), "Lower case letters only");
  EXPECT_FALSE(edit->GetCanEmpty());
  EXPECT_EQ(edit->GetEditAlign(), eaRight);
  EXPECT_TRUE(edit->GetValid());
  form.reset();
  REEdit::Finalize();
  EXPECT_EQ(Classes::GetClass("TREEdit"), nullptr);
}
}  // namespace
