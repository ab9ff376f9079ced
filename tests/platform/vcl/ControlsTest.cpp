#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A control that counts its destructions.
class TCountedControl : public TWinControl {
 public:
  TCountedControl(TComponent* owner, int& freed) : TWinControl(owner), FFreed(freed) {}
  ~TCountedControl() override { ++FFreed; }

 private:
  int& FFreed;
};

// A windowed control whose window style depends on a setting, as an edit's alignment does.
class TStyledControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  bool RightAligned = false;

 protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    if (RightAligned) params.Style |= ES_RIGHT;
  }
};

// ---------------------------------------------------------------------------------------------
TEST(Controls, ParentsChildrenAndFreeing) {
  int freed = 0;
  TComponent owner(nullptr);
  auto* panel = new TCountedControl(&owner, freed);
  auto* label = new TControl(&owner);
  auto* edit = new TCountedControl(&owner, freed);
  auto* inner = new TCountedControl(nullptr, freed);  // owned by nobody, freed by its parent
  edit->SetParent(panel);
  label->SetParent(panel);
  inner->SetParent(edit);
  // Non-windowed children first, then windowed ones.
  ASSERT_EQ(panel->GetControlCount(), 2);
  EXPECT_EQ(panel->GetControl(0), label);
  EXPECT_EQ(panel->GetControl(1), edit);
  EXPECT_THROW(panel->GetControl(2), EListError);
  EXPECT_TRUE(panel->ContainsControl(inner));
  EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);  // a cycle
}

TEST(Controls, FreedControlsLeaveTheirParentAndParentsFreeChildrenOnce) {
  int freed = 0;
  auto* owner = new TComponent(nullptr);
  auto* panel = new TCountedControl(owner, freed);
  auto* a = new TCountedControl(owner, freed);
  auto* b = new TCountedControl(nullptr, freed);
  a->SetName("edtA");
  a->SetParent(panel);
  b->SetParent(panel);
  EXPECT_EQ(panel->FindChildControl("EDTA"), a);
  EXPECT_EQ(panel->FindChildControl(""), nullptr);
  delete a;
  EXPECT_EQ(panel->GetControlCount(), 1);
  EXPECT_EQ(owner->GetComponentCount(), 1);
  delete panel;  // frees b, which nobody owns
  EXPECT_EQ(freed, 3);
  delete owner;
  EXPECT_EQ(freed, 3);
}

// ---------------------------------------------------------------------------------------------
// Alignment: the class library's order and slices, deferred while disabled.
TEST(Controls, AlignLaysOutChildrenInTheClientArea) {
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  struct Child {
    TAlign align;
    TRect start;
    TRect expected;
  };
  const Child children[] = {
      {alClient, {0, 0, 10, 10}, {40, 30, 250, 170}},
      {alTop, {0, 10, 10, 30}, {0, 10, 300, 30}},    // second from the top: Top 10
      {alTop, {0, 0, 10, 10}, {0, 0, 300, 10}},      // first: Top 0
      {alBottom, {0, 0, 10, 30}, {0, 170, 300, 200}},
      {alLeft, {0, 0, 40, 10}, {0, 30, 40, 170}},
      {alRight, {0, 0, 50, 10}, {250, 30, 300, 170}},
      {alNone, {5, 5, 15, 15}, {5, 5, 15, 15}},
  };
  std::vector<std::unique_ptr<TControl>> made;
  parent.DisableAlign();
  for (const Child& c : children) {
    made.push_back(std::make_unique<TControl>(nullptr));
    made.back()->SetBoundsRect(c.start);
    made.back()->SetAlign(c.align);
    made.back()->SetParent(&parent);
  }
  EXPECT_EQ(made[0]->GetBoundsRect(), children[0].start);  // nothing moves while disabled
  parent.EnableAlign();
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i]->GetBoundsRect(), children[i].expected);
  }
  parent.SetWidth(400);  // a resize realigns
  EXPECT_EQ(made[0]->GetBoundsRect(), (TRect{40, 30, 350, 170}));
  made[1]->SetVisible(false);  // a hidden control gives its slice back
  EXPECT_EQ(made[0]->GetBoundsRect(), (TRect{40, 10, 350, 170}));
  for (auto& c : made) c->SetParent(nullptr);
}

TEST(Controls, AFormMergedIntoAContainerFillsIt) {
  TWinControl container(nullptr);
  container.SetBounds(0, 0, 480, 360);
  auto* form = new TForm(nullptr);
  form->SetBounds(100, 100, 300, 200);
  form->GetHandle();
  form->DestroyHandle();
  EXPECT_FALSE(form->HandleAllocated());
  form->SetBorderStyle(bsNone);
  form->SetBorderIcons({});
  form->SetParent(&container);
  container.DisableAlign();
  form->SetAlign(alClient);
  form->SetVisible(true);
  container.EnableAlign();
  EXPECT_EQ(form->GetBoundsRect(), (TRect{0, 0, 480, 360}));
  EXPECT_EQ(form->GetClientWidth(), 480);  // no frame once borderless
  delete form;
  EXPECT_EQ(container.GetControlCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Mouse messages: button, shift state and coordinates reach OnMouseDown; a click comes with the
// button going up inside the control; a disabled control hears nothing.
TEST(Controls, MouseMessagesBecomeEvents) {
  TWinControl c(nullptr);
  c.SetBounds(0, 0, 100, 20);
  std::vector<String> log;
  c.SetOnMouseDown([&](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
    EXPECT_EQ(sender, &c);
    String text = b == mbLeft ? "left" : b == mbRight ? "right" : "middle";
    if (s.Contains(ssShift)) text += "+shift";
    if (s.Contains(ssCtrl)) text += "+ctrl";
    if (s.Contains(ssAlt)) text += "+alt";
    if (s.Contains(ssDouble)) text += "+double";
    log.push_back(text + " " + std::to_string(x) + "," + std::to_string(y));
  });
  c.SetOnClick([&](TObject*) { log.push_back("click"); });
  c.SetOnDblClick([&](TObject*) { log.push_back("dblclick"); });
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(5, 7));
  c.Perform(WM_LBUTTONUP, 0, MakeLParam(5, 7));
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 7));
  c.Perform(WM_LBUTTONUP, 0, MakeLParam(500, 7));  // released outside: no click
  Windows::SetKeyDown(VK_MENU, true);
  c.Perform(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MakeLParam(-3, 2));
  Windows::SetKeyDown(VK_MENU, false);
  c.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(1, 1));
  c.SetEnabled(false);
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1));
  EXPECT_EQ(log, (std::vector<String>{"left+shift 5,7", "click", "left 5,7",
                                      "right+ctrl+alt -3,2", "dblclick", "left+double 1,1"}));
}

// ---------------------------------------------------------------------------------------------
// Window procedures: a replaced WindowProc sees every message and chains to the old one; messages
// through the window have their exceptions shown; the window's styles come from CreateParams.
TEST(Controls, WindowProcedureChainAndWindowMessages) {
  QMHostHooks::TScope hooks;
  std::vector<String> shown;
  QMHostHooks::Hooks().ShowException = [&](const String& m) { shown.push_back(m); };
  TWinControl c(nullptr);
  c.SetBounds(0, 0, 50, 20);
  std::vector<UINT> seen;
  TWndMethod old = c.GetWindowProc();
  c.SetWindowProc([&](TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == WM_USER + 1) throw Exception("raised in a window procedure");
    if (m.Msg == WM_USER + 2) {
      m.Result = 42;
      return;
    }
    old(m);
  });
  int clicks = 0;
  c.SetOnClick([&](TObject*) { ++clicks; });
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(0, 0));
  c.Perform(WM_LBUTTONUP, 0, MakeLParam(0, 0));
  EXPECT_EQ(clicks, 1);  // the old procedure still runs behind the new one
  EXPECT_EQ(Windows::SendMessage(c.GetHandle(), WM_USER + 2), 42);
  EXPECT_EQ(Controls::FindControl(c.GetHandle()), &c);
  EXPECT_EQ(Windows::SendMessage(c.GetHandle(), WM_USER + 1), 0);
  EXPECT_EQ(shown, (std::vector<String>{"raised in a window procedure"}));
  EXPECT_THROW(c.Perform(WM_USER + 1), Exception);  // Perform lets it through
  Windows::PostMessage(c.GetHandle(), WM_USER + 3);
  Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_USER + 2, WM_USER + 1,
                                     WM_USER + 1, WM_USER + 3}));
  c.SetWindowProc(old);
}

TEST(Controls, RecreateWndAppliesCreationStyles) {
  TStyledControl edit(nullptr);
  HWND first = edit.GetHandle();
  EXPECT_EQ(Windows::GetWindowLong(first, GWL_STYLE) & ES_RIGHT, 0);
  edit.RightAligned = true;
  edit.RecreateWnd();
  EXPECT_FALSE(Windows::IsWindow(first));
  EXPECT_NE(Windows::GetWindowLong(edit.GetHandle(), GWL_STYLE) & ES_RIGHT, 0);
  edit.DestroyHandle();
  EXPECT_FALSE(edit.HandleAllocated());
  edit.RecreateWnd();  // without a window: nothing to make
  EXPECT_FALSE(edit.HandleAllocated());
}

// ---------------------------------------------------------------------------------------------
// Focus.
TEST(Controls, FocusNeedsAShownFormAndMovesEnterAndExit) {
  auto* form = new TForm(nullptr);
  auto* a = new TWinControl(form);
  auto* b = new TWinControl(form);
  a->SetParent(form);
  b->SetParent(form);
  a->SetTabStop(true);
  b->SetTabStop(true);
  std::vector<String> log;
  a->SetOnEnter([&](TObject*) { log.push_back("enter a"); });
  a->SetOnExit([&](TObject*) { log.push_back("exit a"); });
  b->SetOnEnter([&](TObject*) { log.push_back("enter b"); });
  // The form is hidden: focusing raises, and the control is kept as the one to focus when the
  // form shows, as in the class library.
  EXPECT_THROW(b->SetFocus(), EInvalidOperation);
  EXPECT_EQ(form->GetActiveControl(), b);
  form->SetActiveControl(nullptr);
  form->Show();  // no active control: the first in tab order takes the focus
  EXPECT_EQ(Screen->GetActiveForm(), form);
  EXPECT_TRUE(a->Focused());
  b->SetFocus();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(form->GetActiveControl(), b);
  a->SetEnabled(false);
  EXPECT_FALSE(a->CanFocus());
  EXPECT_THROW(a->SetFocus(), EInvalidOperation);
  EXPECT_TRUE(b->Focused());
  delete b;  // a freed control gives up the focus
  EXPECT_EQ(form->GetActiveControl(), nullptr);
  EXPECT_EQ(Screen->GetActiveControl(), nullptr);
  EXPECT_EQ(log, (std::vector<String>{"enter a", "exit a", "enter b"}));
  delete form;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: a drag started from the mouse after the threshold, moved over targets that
// accept or refuse, and ended with or without a drop.
TEST(Controls, DragAndDrop) {
  TWinControl source(nullptr), target(nullptr), refuser(nullptr);
  source.SetBounds(0, 0, 100, 100);
  std::vector<String> log;
  source.SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) { source.BeginDrag(false); });
  source.SetOnEndDrag([&](TObject*, TObject* t, int x, int y) {
    log.push_back("end " + String(t == &target ? "target" : t ? "?" : "nil") + " " +
                  std::to_string(x) + "," + std::to_string(y));
  });
  target.SetOnDragOver([&](TObject*, TObject* s, int, int, TDragState st, bool& accept) {
    log.push_back(String("over ") + (st == dsDragEnter ? "enter" : st == dsDragMove ? "move" : "leave"));
    accept = s == &source;
  });
  target.SetOnDragDrop([&](TObject*, TObject* s, int x, int y) {
    log.push_back("drop " + String(s == &source ? "source" : "?") + " " + std::to_string(x) + "," +
                  std::to_string(y));
  });

  source.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
  EXPECT_TRUE(source.Dragging());  // pending until the mouse moves far enough
  EXPECT_EQ(Controls::DragObject(), nullptr);
  source.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(12, 11));
  EXPECT_EQ(Controls::DragObject(), nullptr);
  source.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(16, 10));
  ASSERT_NE(Controls::DragObject(), nullptr);
  EXPECT_EQ(Controls::DragObject()->GetDragCursor(true, 0, 0), crDrag);
  EXPECT_EQ(Controls::DragObject()->GetDragCursor(false, 0, 0), crNoDrop);
  EXPECT_FALSE(Controls::DragTo(&refuser, 1, 1));  // no OnDragOver: refused
  EXPECT_TRUE(Controls::DragTo(&target, 3, 4));
  EXPECT_TRUE(Controls::DragTo(&target, 5, 6));
  source.Perform(WM_LBUTTONUP, 0, MakeLParam(5, 6));
  EXPECT_FALSE(source.Dragging());
  EXPECT_EQ(log, (std::vector<String>{"over enter", "over move", "over leave", "drop source 5,6",
                                      "end target 5,6"}));

  log.clear();
  source.BeginDrag(true);
  Controls::DragTo(&target, 1, 2);
  source.EndDrag(false);  // ended without dropping
  EXPECT_EQ(log, (std::vector<String>{"over enter", "over leave", "end nil 0,0"}));
  EXPECT_EQ(Controls::DragSource(), nullptr);

  // A drag object of the application's own (made in OnStartDrag and owned by it): the source is
  // told of the end once, so its OnEndDrag can free the object.
  log.clear();
  TDragObject* own = nullptr;
  source.SetOnStartDrag([&](TObject*, TDragObject*& object) { object = own = new TDragObject; });
  source.SetOnEndDrag([&](TObject*, TObject* t, int, int) {
    log.push_back(String("end ") + (t == &target ? "target" : "nil"));
    delete own;
    own = nullptr;
  });
  // The target sees the drag object itself as the source.
  target.SetOnDragOver([&](TObject*, TObject* s, int, int, TDragState, bool& accept) { accept = s == own; });
  source.BeginDrag(true);
  EXPECT_EQ(Controls::DragObject(), own);
  Controls::DragTo(&target, 1, 2);
  source.EndDrag(true);
  EXPECT_EQ(log, (std::vector<String>{"drop ? 1,2", "end target"}));
  EXPECT_EQ(own, nullptr);

  log.clear();
  source.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
  source.Perform(WM_LBUTTONUP, 0, MakeLParam(10, 10));  // a click: the drag never started
  EXPECT_FALSE(source.Dragging());
  EXPECT_TRUE(log.empty());
}

TEST(Controls, ADragOutlivesNeitherItsSourceNorItsTarget) {
  auto* source = new TWinControl(nullptr);
  auto* target = new TWinControl(nullptr);
  target->SetOnDragOver([](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; });
  source->BeginDrag(true);
  EXPECT_TRUE(Controls::DragTo(target, 1, 1));
  delete target;
  source->EndDrag(true);  // the target is gone: nothing is dropped
  source->BeginDrag(true);
  delete source;
  EXPECT_EQ(Controls::DragSource(), nullptr);
  EXPECT_EQ(Controls::DragObject(), nullptr);
}

}  // namespace

// A container checks what is put into it, as owner and as parent; refusing leaves all unchanged.
TEST(Controls, ValidateInsertChecksOwnerAndParent) {
  struct TPicky : public TWinControl {
    using TWinControl::TWinControl;
    std::vector<TComponent*> Seen;
    bool Refuse = false;
    void ValidateInsert(TComponent* c) override {
      if (Refuse) throw EInvalidOperation("refused");
      Seen.push_back(c);
    }
  };
  TPicky box(nullptr);
  TWinControl child(nullptr);
  child.SetParent(&box);
  box.InsertComponent(&child);
  EXPECT_EQ(box.Seen, (std::vector<TComponent*>{&child, &child}));
  TWinControl other(nullptr);
  box.Refuse = true;
  EXPECT_THROW(other.SetParent(&box), EInvalidOperation);
  EXPECT_EQ(other.GetParent(), nullptr);
  EXPECT_THROW(box.InsertComponent(&other), EInvalidOperation);
  EXPECT_EQ(other.GetOwner(), nullptr);
  box.RemoveComponent(&child);
}
