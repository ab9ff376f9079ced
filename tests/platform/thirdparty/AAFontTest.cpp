/*
 * Checks a scrolling text control: how marked-up lines become rows with a text, font label,
 * alignment and height, how the scroll position follows the clock, and how fonts and labels arrive
 * from a form layout. The fixture builds a control with known fonts and labels; its tests set
 * lines and read rows or positions back. Time is moved by hand through the shared Application,
 * which makes the expected positions exact.
 */
#include "thirdparty/AAFont.h"

#include "rtl/Filer.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

// Found by the test framework's printer through the row's namespace.
static void PrintTo(const TAARow& row, std::ostream* os) {
  *os << "{\"" << row.Text << "\", \"" << row.FontLabel << "\", " << row.Alignment << ", " << row.Height << "}";
}

namespace {

class ScrollText : public ::testing::Test {
 protected:
  void SetUp() override {
    text = std::make_unique<TAAScrollText>(nullptr);
    text->SetBounds(0, 0, 441, 100);
    // Without extra pitch a row is as tall as its font's metric: -29 gives 29 + 5 = 34 and -11
    // gives 11 + 2 = 13, as the division drops the fraction.
    text->SetRowPitch(0);
    TAAFontLabel* title = text->GetFonts()->Add("TitleAbout");
    title->GetFont()->SetHeight(-29);
    text->GetFonts()->Add("Text2")->GetFont()->SetHeight(-11);
    // Ver has no text and so vanishes from a row, while Mail is replaced by the text given here.
    text->GetLabels()->Add("Ver", lsCustom);
    text->GetLabels()->Add("Mail", lsCustom, "help@example.org");
  }
  std::unique_ptr<TAAScrollText> text;
};

// Tags match without regard to case and are taken out of the row. An alignment tag covers its
// whole row even from the end, so Right and left apply to the text before them. Font and alignment
// hold for later rows until another tag changes them; an unknown tag such as b stays as text.
TEST_F(ScrollText, RowsApplyTheMarkupFontsAndAlignmentCarryingOver) {
  String savedTitle = Application->GetTitle();
  Application->SetTitle("IDE");
  text->GetLines()->SetText(
      "plain\r\n"
      "<Center><TitleAbout>Quillmate For BCB\r\n"
      "<text2>Version 1.2 <Ver>(<AppTitle>)\r\n"
      "<Mail> <Owner><Right>\r\n"
      "a <b> c <left>");
  // Heights: the model's metric, |Height| + |Height| / 5 (the default font: 13).
  std::vector<TAARow> expected = {
      {"plain", "", aaLeft, 13},
      {"Quillmate For BCB", "TitleAbout", aaCenter, 34},
      {"Version 1.2 (IDE)", "Text2", aaCenter, 13},
      {"help@example.org ", "Text2", aaRight, 13},
      {"a <b> c ", "Text2", aaLeft, 13},
  };
  EXPECT_EQ(text->GetRows(), expected);
  // Application is shared by the whole test program, so the title has to be put back.
  Application->SetTitle(savedTitle);
  EXPECT_EQ(text->GetTextHeight(), 13 + 34 + 13 + 13 + 13);
  // The pitch is a percentage of the font's metric, added to the row: 34 * 50 / 100 = 17.
  text->SetRowPitch(50);
  EXPECT_EQ(text->GetRows()[1].Height, 34 + 17);
}

// The text moves one pixel per 30 ms. A full pass is its 26 pixels plus the control's 100, hence
// 126, and 1000 ms of rest follow before position 0.
TEST_F(ScrollText, ScrollsOnTheClockRestsAndStartsAgain) {
  text->GetLines()->SetText("one\r\ntwo");  // 26 pixels of text under a 100 pixel control
  text->SetScrollDelay(30);
  text->SetRepeatDelay(1000);
  text->ReStart();
  Application->AdvanceClock(30 * 10);
  EXPECT_EQ(text->GetScrollPos(), 10);
  Application->AdvanceClock(30 * 116);
  EXPECT_EQ(text->GetScrollPos(), 126);  // the text has left at the top
  Application->AdvanceClock(999);
  EXPECT_EQ(text->GetScrollPos(), 126);  // resting
  Application->AdvanceClock(1);
  EXPECT_EQ(text->GetScrollPos(), 0);
  Application->AdvanceClock(30 * 3);
  EXPECT_EQ(text->GetScrollPos(), 3);

  text->SetActive(false);
  Application->AdvanceClock(3000);
  EXPECT_EQ(text->GetScrollPos(), 3);
  text->SetActive(true);
  text->ReStart();
  EXPECT_EQ(text->GetScrollPos(), 0);
  Application->AdvanceClock(29);
  EXPECT_EQ(text->GetScrollPos(), 0);  // the count started again too
  Application->AdvanceClock(1);
  EXPECT_EQ(text->GetScrollPos(), 1);
}

TEST(ScrollTextLayout, ReadsFontsLabelsAndEffectsFromAFormLayout) {
  const char* layout =
      "object FormAbout: TForm\n"
      "  object AAScrollText: TAAScrollText\n"
      "    Align = alTop\n"
      "    Height = 305\n"
      "    Color = -2147483624\n"
      "    Font.Name = 'SimSun'\n"
      "    Font.Charset = 134\n"
      "    Font.Height = -15\n"
      "    ScrollDelay = 30\n"
      "    RepeatDelay = 1000\n"
      "    RowPitch = 21\n"
      "    Fonts = <\n"
      "      item\n"
      "        Name = 'TitleAbout'\n"
      "        Font.Height = -29\n"
      "        Font.Style = [fsBold]\n"
      "        Effect.Blur = 50\n"
      "        Effect.Outline = True\n"
      "        Effect.Shadow.Enabled = True\n"
      "        Effect.Gradient.Enabled = True\n"
      "        Effect.Gradient.Style = gsTopToBottom\n"
      "      end>\n"
      "    Labels = <\n"
      "      item\n"
      "        Name = 'Center'\n"
      "        Style = lsCenter\n"
      "      end\n"
      "      item\n"
      "        Name = 'HomePage'\n"
      "      end>\n"
      "  end\n"
      "end\n";
  TForm form(nullptr);
  form.SetBounds(0, 0, 441, 366);
  Classes::ReadComponentResText(layout, &form);
  TAAScrollText* text = nullptr;
  Classes::BindField(&form, "AAScrollText", text);
  EXPECT_EQ(text->GetHeight(), 305);
  EXPECT_EQ(text->GetScrollDelay(), 30);
  TAAFontLabel* title = text->GetFonts()->Find("titleabout");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetFont()->GetHeight(), -29);
  EXPECT_EQ(title->GetEffect()->GetBlur(), 50);
  EXPECT_TRUE(title->GetEffect()->GetShadow()->GetEnabled());
  EXPECT_EQ(title->GetEffect()->GetGradient()->GetStyle(), gsTopToBottom);
  ASSERT_EQ(text->GetLabels()->GetCount(), 2);  // the layout's labels replace the pack's
  text->GetLines()->SetText("<HomePage><Center><TitleAbout>x");
  // HomePage has no text and adds nothing. The height is 34 plus 34 * 21 / 100, which is 7 in
  // whole numbers, so 41.
  EXPECT_EQ(text->GetRows().front(), (TAARow{"x", "TitleAbout", aaCenter, 34 + 34 * 21 / 100}));
}

}  // namespace
