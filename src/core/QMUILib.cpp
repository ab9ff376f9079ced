#include "core/QMUILib.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {
// Reaches the protected members of the class library's controls. The unit declares it for that
// purpose; nothing uses it at present.
class THack : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

// The first child of `parent` (a menu's root item or a menu item) whose name is `name`.
TMenuItem* ChildByName(const TMenuItem* parent, const String& name) {
  for (int i = 0; i < parent->GetCount(); ++i) {
    TMenuItem* item = parent->GetItem(i);
    if (item->GetName() == name) return item;
  }
  return nullptr;
}
}  // namespace

namespace QMUILib {
void InsertTextToMemo(TMemo* memo, const String& text) {
  memo->ClearSelection();
  String whole = memo->GetText();
  const int caret = memo->GetSelStart();
  whole.insert(static_cast<std::size_t>(caret), text);
  memo->SetText(whole);
  memo->SetSelStart(caret + static_cast<int>(text.size()));
}

TMenuItem* AddSepeartorToMenu(TMenuItem* parent, const String& name) {
  if (ChildByName(parent, name)) return nullptr;
  auto* item = new TMenuItem(parent);
  try {
    item->SetCaption(Menus::cLineCaption);
    item->SetName(name);
    parent->Add(item);
  } catch (...) {
    // A name the parent's components already carry (ignoring case) or an invalid one: leave no
    // nameless separator behind.
    delete item;
    throw;
  }
  return item;
}

TForm* FindFormByClass(TClass formClass) {
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TForm* form = Screen->GetForm(i);
    if (form->InheritsFrom(formClass)) return form;
  }
  return nullptr;
}

void MergeForm(TWinControl* container, TForm* form, TAlign align, bool visible) {
  const bool autoScroll = form->GetAutoScroll();
  form->Hide();
  form->DestroyHandle();
  form->SetBorderStyle(bsNone);
  form->SetBorderIcons(TBorderIcons{});
  form->SetParent(container);
  container->DisableAlign();
  try {
    if (align != alNone) {
      form->SetAlign(align);
    } else {
      const TRect client = container->GetClientRect();
      form->SetBounds(form->GetLeft() + client.Left, form->GetTop() + client.Top, form->GetWidth(),
                      form->GetHeight());
    }
    form->SetAutoScroll(autoScroll);
    form->SetVisible(visible);
  } catch (...) {
    container->EnableAlign();
    throw;
  }
  container->EnableAlign();
}

TMenuItem* GetMenuItemByName(TMenu* menu, const String& name) {
  return menu ? ChildByName(menu->GetItems(), name) : nullptr;
}

TMenuItem* GetMenuItemByName(TMenuItem* item, const String& name) {
  return item ? ChildByName(item, name) : nullptr;
}

TMenuItem* GetMenuItemByTag(TMenu* menu, int tag) {
  if (!menu) return nullptr;
  TMenuItem* root = menu->GetItems();
  for (int i = 0; i < root->GetCount(); ++i) {
    TMenuItem* item = root->GetItem(i);
    if (item->GetTag() == tag) return item;
  }
  return nullptr;
}

TCustomAction* GetActionByName(TCustomActionList* list, const String& name) {
  if (!list) return nullptr;
  for (int i = 0; i < list->GetActionCount(); ++i) {
    TContainedAction* action = list->GetAction(i);
    if (action->GetName() == name) return dynamic_cast<TCustomAction*>(action);
  }
  return nullptr;
}
}  // namespace QMUILib
