// Tab and page controls, the hot key control, toolbars and speed buttons.
#include "vcl/ComCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Both messages carry the same point, because a click comes only when the button goes up inside
// the control; (x, y) must therefore lie within its bounds.
void ClickWithMouse(TControl* control, int x, int y) {
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  control->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

// ---------------------------------------------------------------------------------------------
struct Pages {
  std::unique_ptr<TPageControl> control = std::make_unique<TPageControl>(nullptr);
  // Borrowed pointers: the page control owns the sheets and frees them, so an entry dangles once a
  // test deletes its sheet.
  std::vector<TTabSheet*> sheets;
  explicit Pages(int count) {
    for (int i = 0; i < count; ++i) {
      auto* sheet = new TTabSheet(control.get());
      sheet->SetCaption("Page" + std::to_string(i));
      // Ownership alone does not make a sheet a page; this call adds it, and the order of the
      // calls gives the page indexes.
      sheet->SetPageControl(control.get());
      sheets.push_back(sheet);
    }
  }
};

struct PageIndexCase {
  int pages;
  int index;
  // The page index expected afterwards, -1 for none.
  int active;
};

TEST(PageControl, ActivePageIndexOutOfRangeLeavesNoPageActive) {
  const PageIndexCase cases[] = {{0, 0, -1}, {0, 1, -1}, {1, 1, -1}, {1, 0, 0},  {3, -1, -1},
                                 {3, -7, -1}, {3, 2, 2},  {3, 3, -1}, {3, 99, -1}};
  for (const PageIndexCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.pages << " pages, index " << tc.index);
    Pages p(tc.pages);
    for (TTabSheet* s : p.sheets) s->SetVisible(true);  // as a program may do before choosing
    // Starting from a shown page makes the out-of-range cases prove that the old page is dropped
    // and not merely kept.
    if (tc.pages > 0) p.control->SetActivePageIndex(0);
    p.control->SetActivePageIndex(tc.index);
    EXPECT_EQ(p.control->GetActivePageIndex(), tc.active);
    EXPECT_EQ(p.control->GetTabIndex(), tc.active);
    // With active at -1 the comparison is false for each sheet, so all must be hidden, including
    // those the program made visible itself.
    for (int i = 0; i < tc.pages; ++i) EXPECT_EQ(p.sheets[i]->GetVisible(), i == tc.active);
    // Valid indexes end at pages - 1, so the count is the first bad one; unlike
    // SetActivePageIndex, GetPage raises on it. With no pages even 0 is refused.
    EXPECT_THROW(p.control->GetPage(tc.pages), EListError);
  }
}

TEST(PageControl, PagesAndTheirTabs) {
  Pages p(3);
  // Page 1 and then page 0: the first page is the one shown.
  p.control->SetActivePageIndex(1);
  p.control->SetActivePageIndex(0);
  EXPECT_EQ(p.control->GetActivePage(), p.sheets[0]);

  // A page without a tab keeps its place among the pages, so the two indexes part: the last sheet
  // is still page 2 but now has tab 1.
  p.sheets[1]->SetTabVisible(false);
  EXPECT_EQ(p.control->GetTabs()->GetCount(), 2);
  EXPECT_EQ(p.sheets[2]->GetTabIndex(), 1);
  EXPECT_EQ(p.sheets[2]->GetPageIndex(), 2);

  // The page order becomes Page2, Page0, Page1, and the tabs follow it as Page2, Page0, since
  // Page1 still has no tab.
  p.sheets[2]->SetPageIndex(0);
  EXPECT_EQ(p.control->GetPage(0), p.sheets[2]);
  EXPECT_EQ(p.control->GetTabs()->Get(0), "Page2");

  // Freeing the active page shows the next one with a tab.
  TTabSheet* first = p.sheets[0];
  p.control->SetActivePage(first);
  // Page1 comes after the freed page but has no tab, so the choice passes over it and comes round
  // to Page2. From here on p.sheets[0] dangles.
  delete first;
  EXPECT_EQ(p.control->GetPageCount(), 2);
  EXPECT_EQ(p.control->GetActivePage(), p.sheets[2]);
  EXPECT_TRUE(p.sheets[2]->GetVisible());

  // A page of another page control is refused.
  Pages other(1);
  // The refusal is silent: no exception, and the active page stays as it was.
  p.control->SetActivePage(other.sheets[0]);
  EXPECT_EQ(p.control->GetActivePage(), p.sheets[2]);
}

TEST(PageControl, OnlyTheUsersChoiceAsksOnChangingAndRunsOnChange) {
  Pages p(3);
  p.control->SetBounds(0, 0, 300, 200);
  std::vector<String> events;
  bool allow = true;
  // The handler answers through the reference a; setting it to false keeps the current page.
  p.control->SetOnChanging([&](TObject*, bool& a) {
    events.push_back("changing");
    a = allow;
  });
  p.control->SetOnChange([&](TObject*) {
    events.push_back("change:" + p.control->GetActivePage()->GetCaption());
  });
  p.control->SetActivePageIndex(0);
  EXPECT_TRUE(events.empty());

  // The rectangle is taken from the control, so the presses do not depend on caption widths; one
  // pixel in from its corner is inside the tab.
  const TRect tab1 = p.control->TabRect(1);
  allow = false;
  p.control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(tab1.Left + 1, tab1.Top + 1));
  EXPECT_EQ(p.control->GetActivePageIndex(), 0);
  allow = true;
  p.control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(tab1.Left + 1, tab1.Top + 1));
  EXPECT_EQ(p.control->GetActivePageIndex(), 1);
  // Counts as the user's choice although the program calls it: both events run, as they do for a
  // press on a tab.
  p.control->SelectNextPage(true);
  // The first "changing" stands alone because that press was refused; the other two are each
  // followed by a change, whose handler already sees the new page.
  EXPECT_EQ(events,
            (std::vector<String>{"changing", "changing", "change:Page1", "changing", "change:Page2"}));
}

// ---------------------------------------------------------------------------------------------
// The tab geometry: from (2, 2), each tab its caption's width plus 12 (6 pixels a character in
// the default font), the row 19 high.
struct TabHitCase {
  int x, y;
  // 0 takes each tab's width from its caption; another value gives all tabs that width.
  int fixedWidth;
  int tab;
};

TEST(TabControl, IndexOfTabAtFollowsTheTextMetric) {
  // "Unit1.cpp" is 9 * 6 + 12 = 66 wide and covers x 2 to 67, "a" is 18 wide and covers 68 to 85,
  // "Header.h" is 60 wide and covers 86 to 145. With a fixed width of 40 the tabs end at 41, 81
  // and 121. The row covers y 2 to 20.
  const TabHitCase cases[] = {
      {2, 2, 0, 0},    {67, 10, 0, 0},  {68, 10, 0, 1},  {85, 20, 0, 1}, {86, 10, 0, 2},
      {145, 10, 0, 2}, {146, 10, 0, -1}, {1, 10, 0, -1}, {10, 1, 0, -1}, {10, 21, 0, -1},
      {41, 5, 40, 0},  {42, 5, 40, 1},  {121, 5, 40, 2}, {122, 5, 40, -1}, {122, 5, 0, 2},
  };
  for (const TabHitCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << "(" << tc.x << ", " << tc.y << ") width " << tc.fixedWidth);
    TTabControl tabs(nullptr);
    tabs.GetTabs()->SetText("Unit1.cpp\r\na\r\nHeader.h");
    tabs.SetTabWidth(tc.fixedWidth);
    EXPECT_EQ(tabs.IndexOfTabAt(tc.x, tc.y), tc.tab);
  }
  TTabControl tabs(nullptr);
  tabs.GetTabs()->SetText("Unit1.cpp");
  // Right and bottom are exclusive: 2 + 66 = 68 and 2 + 19 = 21.
  EXPECT_EQ(tabs.TabRect(0), (TRect{2, 2, 68, 21}));
  // An index past the last tab gives an empty rectangle and no exception.
  EXPECT_EQ(tabs.TabRect(1), TRect{});
}

TEST(TabControl, APressSelectsTheTabBeforeOnMouseDownRuns) {
  TTabControl tabs(nullptr);
  tabs.SetBounds(0, 0, 300, 100);
  tabs.GetTabs()->SetText("Unit1.cpp\r\nUnit2.cpp");
  tabs.SetTabIndex(0);
  std::vector<int> seen;
  int changes = 0;
  tabs.SetOnChange([&](TObject*) { ++changes; });
  tabs.SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) {
    seen.push_back(tabs.GetTabIndex());
  });
  // The first tab covers x 2 to 67 and the second 68 to 133, so 80 falls on the second.
  tabs.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(80, 10));
  tabs.Perform(WM_LBUTTONUP, 0, MakeLParam(80, 10));
  tabs.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(80, 10));  // the same tab: no change
  // The handler reads 1 even on the first press, so the selection moved before it ran; it also
  // runs for the press that changes nothing.
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_EQ(changes, 1);
  tabs.GetTabs()->Delete(1);  // the selected tab goes: none is selected
  EXPECT_EQ(tabs.GetTabIndex(), -1);
}

// ---------------------------------------------------------------------------------------------
// The hot key control's rules: a combination of an invalid kind gets the fallback modifiers.
struct HotKeyCase {
  const char* name;
  THKInvalidKeys invalid;
  THKModifiers modifiers;
  Word key;
  bool shift, ctrl, alt;
  const char* expected;
};

// The modifiers held with the key form one kind, such as none, Shift alone or Ctrl alone. If that
// kind is among the invalid ones, the fallback replaces the modifiers and is not added to them:
// Shift+A becomes Alt+A, not Shift+Alt+A.
TEST(HotKey, InvalidCombinationsTakeTheFallbackModifiers) {
  const THKInvalidKeys defaults{hcNone, hcShift};
  const HotKeyCase cases[] = {
      {"a key alone gets Alt", defaults, {hkAlt}, 'A', false, false, false, "Alt+A"},
      {"Shift alone gets Alt", defaults, {hkAlt}, 'A', true, false, false, "Alt+A"},
      {"Ctrl is accepted", defaults, {hkAlt}, 'A', false, true, false, "Ctrl+A"},
      {"Ctrl+Shift is accepted", defaults, {hkAlt}, 'F', true, true, false, "Shift+Ctrl+F"},
      {"Alt is accepted", defaults, {hkAlt}, VK_F5, false, false, true, "Alt+F5"},
      {"Ctrl+Alt is accepted", defaults, {hkAlt}, 'N', false, true, true, "Ctrl+Alt+N"},
      {"other rules", THKInvalidKeys{hcCtrl}, THKModifiers{hkShift, hkCtrl}, 'Q', false, true,
       false, "Shift+Ctrl+Q"},
      {"no rule for a key alone", THKInvalidKeys{hcCtrl}, THKModifiers{hkShift, hkCtrl}, 'Q',
       false, false, false, "Q"},
  };
  for (const HotKeyCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    THotKey hk(nullptr);
    hk.SetInvalidKeys(tc.invalid);
    hk.SetModifiers(tc.modifiers);
    int changes = 0;
    hk.SetOnChange([&](TObject*) { ++changes; });
    // Shift and Ctrl reach the control through the key state, Alt through the message:
    // WM_SYSKEYDOWN with bit 29 set in its lParam.
    Windows::SetKeyDown(VK_SHIFT, tc.shift);
    Windows::SetKeyDown(VK_CONTROL, tc.ctrl);
    if (tc.shift) hk.Perform(WM_KEYDOWN, VK_SHIFT);  // a modifier alone makes no combination
    hk.Perform(tc.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, tc.key, tc.alt ? 0x20000000 : 0);
    // The key state is global, so a key left down would leak into later tests.
    Windows::SetKeyDown(VK_SHIFT, false);
    Windows::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(Menus::ShortCutToText(hk.GetHotKey()), tc.expected);
    // Exactly one change, so the Shift press sent on its own must not have run OnChange.
    EXPECT_EQ(changes, 1);
  }
}

TEST(HotKey, TheProgramsValueIsKeptAsGiven) {
  THotKey hk(nullptr);
  // 32768 for Alt plus 65 for 'A'.
  EXPECT_EQ(hk.GetHotKey(), 32833);  // Alt+A
  // Typed under the rules of the table above, Shift+A would turn into Alt+A; a value set by the
  // program skips that check.
  hk.SetHotKey(Menus::TextToShortCut("Shift+A"));
  EXPECT_EQ(Menus::ShortCutToText(hk.GetHotKey()), "Shift+A");
  // The message's result holds the key in the low byte and the HOTKEYF flags in the byte above.
  EXPECT_EQ(hk.Perform(HKM_GETHOTKEY), static_cast<LRESULT>('A' | (HOTKEYF_SHIFT << 8)));
}

// ---------------------------------------------------------------------------------------------
TEST(ToolButton, FollowsItsActionAndRunsIt) {
  TToolBar bar(nullptr);
  // Declared after the bar, so destroyed before it: the button outlives its action and has to let
  // go of it.
  TAction action(nullptr);
  action.SetCaption("Tool");
  action.SetHint("Run the tool");
  action.SetImageIndex(4);
  int executed = 0;
  action.SetOnExecute([&](TObject*) { ++executed; });
  auto* button = new TToolButton(&bar);
  button->SetParent(&bar);
  button->SetAction(&action);
  EXPECT_EQ(button->GetCaption(), "Tool");
  EXPECT_EQ(button->GetImageIndex(), 4);

  // The link goes on after SetAction: each later change of the action reaches the button.
  action.SetCaption("Tool 2");
  action.SetHint("Another");
  action.SetImageIndex(7);
  action.SetChecked(true);
  action.SetVisible(false);
  EXPECT_EQ(button->GetCaption(), "Tool 2");
  EXPECT_EQ(button->GetHint(), "Another");
  EXPECT_EQ(button->GetImageIndex(), 7);
  EXPECT_TRUE(button->GetDown());
  EXPECT_FALSE(button->GetVisible());

  action.SetVisible(true);
  ClickWithMouse(button, 3, 3);
  EXPECT_EQ(executed, 1);
  // Following is decided property by property: 1 differs from the action's 7, so the action's
  // later 9 no longer reaches the image index.
  button->SetImageIndex(1);  // its own value from now on
  action.SetImageIndex(9);
  EXPECT_EQ(button->GetImageIndex(), 1);
}

TEST(ToolBar, ButtonsInTheOrderTheyCameLaidOutLeftToRight) {
  TToolBar bar(nullptr);
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TToolButton(&bar);
    b->SetParent(&bar);
    buttons.push_back(b);
  }
  // A separator is 8 wide instead of 23, so the third button starts at 23 + 8 = 31.
  buttons[1]->SetStyle(tbsSeparator);
  ASSERT_EQ(bar.GetButtonCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.GetButton(i), buttons[i]);
  EXPECT_EQ(buttons[0]->GetBoundsRect(), (TRect{0, 0, 23, 22}));
  EXPECT_EQ(buttons[1]->GetBoundsRect(), (TRect{23, 0, 31, 22}));
  EXPECT_EQ(buttons[2]->GetBoundsRect(), (TRect{31, 0, 54, 22}));
  // A hidden button takes no room: the separator moves to 0 and the next button to 8.
  buttons[0]->SetVisible(false);
  EXPECT_EQ(buttons[2]->GetLeft(), 8);
  delete buttons[1];
  EXPECT_EQ(bar.GetButtonCount(), 2);
  EXPECT_EQ(buttons[2]->GetIndex(), 1);
}

TEST(ToolButton, GroupedCheckButtonsKeepOneDown) {
  TToolBar bar(nullptr);
  std::vector<TToolButton*> b;
  for (int i = 0; i < 3; ++i) {
    auto* button = new TToolButton(&bar);
    button->SetParent(&bar);
    button->SetStyle(tbsCheck);
    // Only the first two are grouped; the third is a check button on its own, which each click
    // toggles.
    button->SetGrouped(i < 2);
    b.push_back(button);
  }
  ClickWithMouse(b[0], 3, 3);
  ClickWithMouse(b[2], 3, 3);
  ClickWithMouse(b[1], 3, 3);
  EXPECT_FALSE(b[0]->GetDown());
  EXPECT_TRUE(b[1]->GetDown());
  EXPECT_TRUE(b[2]->GetDown());  // not of the group
  ClickWithMouse(b[1], 3, 3);  // the one down of a group stays down
  EXPECT_TRUE(b[1]->GetDown());
  ClickWithMouse(b[2], 3, 3);
  EXPECT_FALSE(b[2]->GetDown());
}

TEST(SpeedButton, AGroupKeepsOneButtonDownUnlessAllMayBeUp) {
  TWinControl palette(nullptr);
  // Declared after the palette so that they are destroyed first; a parent frees the children it
  // still has, which must not happen to objects on the stack.
  TSpeedButton a(nullptr), b(nullptr);
  for (TSpeedButton* s : {&a, &b}) {
    s->SetParent(&palette);
    // Buttons with the same parent and the same nonzero index form a group.
    s->SetGroupIndex(1);
  }
  int clicks = 0;
  b.SetOnClick([&](TObject*) { ++clicks; });
  ClickWithMouse(&a, 2, 2);
  ClickWithMouse(&b, 2, 2);
  EXPECT_FALSE(a.GetDown());
  EXPECT_TRUE(b.GetDown());
  ClickWithMouse(&b, 2, 2);
  EXPECT_TRUE(b.GetDown());
  b.SetAllowAllUp(true);
  ClickWithMouse(&b, 2, 2);
  EXPECT_FALSE(b.GetDown());
  // OnClick runs for each of the three mouse clicks on b, also for the one that left it down.
  EXPECT_EQ(clicks, 3);
  // The down state changes in the mouse handling, not in Click.
  b.Click();  // the program's click changes nothing
  EXPECT_FALSE(b.GetDown());
}

}  // namespace
