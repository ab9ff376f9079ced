// The wrap-around search expert: the word at (or next to) the caret is found forward as a whole
// word in any case, from the top again after the last occurrence; the command's state.
#include "experts/WarpSearch/QMWarpSearch.h"

#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// 40 lines; "counter" stands on lines 10, 20 and 30 (column 5), lines that also hold words it
// is only part of and its spellings in other cases; "single" once, on line 15.
String Source() {
  String text;
  for (int line = 1; line <= 40; ++line) {
    if (line == 10 || line == 20 || line == 30)
      text += "    counter += counters + mycounter;";
    else if (line == 15)
      text += "  single(x);";
    else if (line == 25)
      text += "  Counter = COUNTER;";
    else
      text += "  other_" + std::to_string(line) + ";";
    text += "\r\n";
  }
  return text;
}

class QMWarpSearchCommand : public ExpertEditorFixture {
 protected:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Expert = new TQMWarpSearchExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Expert)));
    QMHostHooks::THooks hooks;
    hooks.MessageBox = [this](const QMHostHooks::TMessageBoxRequest& request) {
      Messages.push_back(request.Text);
      return 0;
    };
    User = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }
  void TearDown() override {
    User.reset();
    ExpertEditorFixture::TearDown();
  }
  bool Enabled() {
    Expert->GetAction()->SetEnabled(true);
    Expert->OnUpdate(Expert->GetAction());
    return Expert->GetAction()->GetEnabled();
  }
  // Runs the command; the caret's line afterwards.
  int Search() {
    Expert->OnExecute(Expert->GetAction());
    return Editor->GetEditView(0)->GetCursorPos().Line;
  }
  TQMWarpSearchExpert* Expert = nullptr;
  std::vector<String> Messages;
  std::unique_ptr<QMHostHooks::TScope> User;
};

TEST_F(QMWarpSearchCommand, TheActionAndItsFixedTexts) {
  TAction* action = Expert->GetAction();
  EXPECT_EQ(action->GetCaption(), "Warpable Search");
  EXPECT_EQ(action->GetName(), "SearchAction");
  EXPECT_EQ(action->GetHint(), "Warpable Search");
  EXPECT_EQ(action->GetCategory(), "Quillmate");
  EXPECT_EQ(Expert->GetRegPath(), "WarpableSearchExpert");
  EXPECT_EQ(Expert->GetIDString(), "");
  EXPECT_EQ(Expert->GetName(), "Warpable Search");
  EXPECT_EQ(Expert->GetIconResID(), "IDI_WarpSearch");
}

struct TCycleCase {
  const char* Name;
  int Line, Col;              // where the caret starts
  std::vector<int> Expected;  // the caret's line after each search
};

// Only whole words count, in any case: "counters" and "mycounter" are no hits of "counter", but
// "Counter" and "COUNTER" on line 25 are.
const TCycleCase CycleCases[] = {
    {"inside the word, cycling through the file", 20, 7, {25, 25, 30, 10, 20, 25}},
    {"on its first character", 10, 5, {10, 20, 25}},
    {"on the blank right after it (the word next to the caret)", 30, 12, {10, 20}},
    {"a word that stands once is found again at its place", 15, 4, {15, 15}},
};

TEST_F(QMWarpSearchCommand, FindsTheNextWholeWordAndWrapsAround) {
  for (const TCycleCase& c : CycleCases) {
    SCOPED_TRACE(c.Name);
    Open("Unit1.cpp", Source());
    Caret(c.Line, c.Col);
    std::vector<int> lines;
    for (std::size_t i = 0; i < c.Expected.size(); ++i) lines.push_back(Search());
    EXPECT_EQ(lines, c.Expected);
    // The search leaves its options as the IDE's search engine keeps them.
    IntfPtr<IOTASearchOptions> options = Editor->GetEditView(0)->GetPosition()->GetSearchOptions();
    EXPECT_FALSE(options->GetCaseSensitive());
    EXPECT_TRUE(options->GetWordBoundary());
    EXPECT_TRUE(options->GetFromCursor());
    EXPECT_EQ(options->GetDirection(), sdForward);
  }
  EXPECT_EQ(Messages, std::vector<String>{});
}

TEST_F(QMWarpSearchCommand, NoWordAtTheCaretIsRefused) {
  Open("Unit1.cpp", "x;\r\n\r\n   (  );\r\n");
  for (int line : {2, 3}) {
    Caret(line, 4);
    const String before = Text();
    EXPECT_EQ(Search(), line);
    EXPECT_EQ(Text(), before);
  }
  EXPECT_EQ(Messages, (std::vector<String>{"The search string can not be blank",
                                           "The search string can not be blank"}));
}

TEST_F(QMWarpSearchCommand, EnabledOnASourceFileInFront) {
  EXPECT_FALSE(Enabled());  // no source editor
  Open("Unit1.cpp", Source());
  EXPECT_TRUE(Enabled());
  // The on/off flag is not looked at: a switched-off expert's action is hidden instead.
  Expert->SetActive(false);
  EXPECT_TRUE(Enabled());
  EXPECT_FALSE(Expert->GetAction()->GetVisible());
  Expert->SetActive(true);
  Open("Form2.dfm", "object Form2: TForm2\r\nend\r\n");
  EXPECT_FALSE(Enabled());
  Open("FORM3.DFM", "object Form3: TForm3\r\nend\r\n");
  EXPECT_FALSE(Enabled());
}

}  // namespace
