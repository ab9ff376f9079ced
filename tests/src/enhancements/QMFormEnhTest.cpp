// The form designer enhancement: its actions and hook from creation to destruction, its
// settings, the items it adds to the designer's popup menu when a menu loop starts, and the copy
// command on the designer's selection.
#include "enhancements/FormDesigner/QMFormEnh.h"

#include "IDEDesigner.h"
#include "IDEForms.h"
#include "core/QMDataModule.h"
#include "core/QMUILib.h"
#include "enhancements/FormDesigner/QMFrmFormEnh.h"
#include "ideaccess/QMOTALib.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Clipbrd.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Root and three children by name, which Pick looks up. Unit1.dfm gets this text, so a name used
// in a selection must be declared here.
constexpr const char* Form =
    "object Form1: TForm1\r\n"
    "  Caption = 'Form1'\r\n"
    "  object Button1: TButton\r\n"
    "    Caption = 'Go'\r\n"
    "  end\r\n"
    "  object Edit1: TEdit\r\n"
    "  end\r\n"
    "  object Label1: TLabel\r\n"
    "  end\r\n"
    "end\r\n";

// Enh holds the enhancement under test. Some tests build it bare to see its state before any
// settings load; the others go through Start.
class QMFormEnhTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    QMDataModule::Initialize();
  }
  // The order matters: releasing the enhancement puts back the popup window's procedure and takes
  // its action off the IDE's list, so it must go while the data module and the IDE still exist.
  void TearDown() override {
    Enh.reset();
    QMDataModule::Finalize();
    CoreFixture::TearDown();
  }
  // When a test restarts the enhancement, it resets Enh first. The new object is built before the
  // assignment drops the old one, so otherwise two hooks would overlap on the same window.
  void Start() {
    Enh = IntfPtr<TQMFormEnhExpert>(new TQMFormEnhExpert);
    Enh->LoadSettings();
  }
  // The configuration dialog confirmed with these settings on its page.
  void Confirm(bool copy, TShortCut shortCut, bool fastAlign) {
    // The sheet owns the page, so SaveSettings has to run before this function returns; afterwards
    // the page is gone and there is nothing to read the choices from.
    auto sheet = std::make_unique<TComponent>(nullptr);
    auto* page = static_cast<TFormEnhCfg*>(Enh->GetConfigPage(sheet.get()));
    page->SetCopyCompName(copy);
    page->SetCopyShortCut(shortCut);
    page->SetFastAlign(fastAlign);
    Enh->SaveSettings();
  }
  // A popup menu of the class library with these captions at its top level.
  std::unique_ptr<TPopupMenu> MakePopup(const String& name, std::vector<String> captions) {
    auto popup = std::make_unique<TPopupMenu>(nullptr);
    popup->SetName(name);
    for (const String& caption : captions) {
      // The popup owns its items, so they are freed with it at the end of the test or loop pass.
      auto* item = new TMenuItem(popup.get());
      item->SetCaption(caption);
      popup->GetItems()->Add(item);
    }
    return popup;
  }
  // Joins the top level only, for example "Fast Align|-|&Edit"; a separator shows as "-" and
  // submenu entries do not appear.
  static String Captions(TPopupMenu* popup) {
    String text;
    TMenuItem* items = popup->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
      text += (i ? "|" : "") + items->GetItem(i)->GetCaption();
    return text;
  }
  // Opens Unit1.cpp with its form; the designer in front.
  THostModule* OpenForm() {
    // The form file is written before the unit is opened, so that opening Unit1.cpp finds a form
    // beside it.
    Files.File("Unit1.dfm", Form);
    THostModule* module =
        IDE().GetModules().OpenFile(Files.File("Unit1.cpp", "#include \"Unit1.h\"\r\n"));
    IDE().GetModules().ShowDesigner(module);
    return module;
  }
  // The order of the names is kept, as the copy command's output depends on it. The root is taken
  // directly because FindComponent searches the components a form owns, not the form itself. A
  // name missing from the form would put a null into the selection.
  void Pick(THostModule* module, const std::vector<String>& names) {
    THostFormEditor* form = module->GetFormEditor();
    std::vector<TComponent*> selection;
    for (const String& name : names)
      selection.push_back(name == "Form1" ? form->GetRoot() : form->GetRoot()->FindComponent(name));
    form->SetSelection(selection);
  }
  IntfPtr<TQMFormEnhExpert> Enh;
  TTempFolder Files;
};

TEST_F(QMFormEnhTest, TheActionsAndTheHookLiveWithTheEnhancement) {
  HWND window = PopupList->GetWindow();
  // Taken before the enhancement exists: it serves both as the procedure to compare answers with
  // and as the one that must be back after release.
  const TWndMethod before = Windows::GetWindowProc(window);
  const int count = ActionList()->GetActionCount();
  Enh = IntfPtr<TQMFormEnhExpert>(new TQMFormEnhExpert);
  EXPECT_EQ(Windows::GetWindowProc(window), TWndMethod(Enh.get(), &TQMFormEnhExpert::MenuWndProc));

  // These are the values set at construction. Ctrl+A holds only until LoadSettings runs, which
  // replaces it even when nothing is stored.
  TAction* ide = Enh->GetIDEAction();
  ASSERT_NE(ide, nullptr);
  EXPECT_EQ(ActionList()->GetActionCount(), count + 1);
  EXPECT_EQ(ide->GetActionList(), ActionList());
  EXPECT_EQ(ide->GetName(), "");
  EXPECT_EQ(ide->GetCaption(), "Copy Component(s) Name(s}");
  EXPECT_EQ(ide->GetCategory(), "Quillmate");
  EXPECT_EQ(Menus::ShortCutToText(ide->GetShortCut()), "Ctrl+A");
  EXPECT_FALSE(ide->GetOnUpdate());
  // The menu's action is a separate object with the same caption. It stays out of the IDE's list,
  // so the count above grows by one, not two, and unlike the IDE action it has an update handler.
  TAction* copy = Enh->GetCopyAction();
  EXPECT_EQ(copy->GetCaption(), "Copy Component(s) Name(s}");
  EXPECT_NE(copy->GetActionList(), ActionList());
  EXPECT_TRUE(copy->GetOnUpdate());
  EXPECT_EQ(Enh->GetIDString(), "");
  EXPECT_EQ(Enh->GetName(), "");
  EXPECT_EQ(Enh->GetPageCaption(), "FormDesigner");
  EXPECT_EQ(Enh->GetRegPath(), "FormEnh");

  // Messages pass on to the procedure the window had, with its answer.
  EXPECT_EQ(Windows::SendMessage(window, WM_NULL),
            Windows::CallWindowProc(before, window, WM_NULL, 0, 0));

  Enh.reset();
  EXPECT_EQ(Windows::GetWindowProc(window), before);
  EXPECT_EQ(ActionList()->GetActionCount(), count);
}

TEST_F(QMFormEnhTest, SettingsLoadAndSave) {
  Start();
  EXPECT_FALSE(Enh->GetCopyCompName());
  EXPECT_FALSE(Enh->GetFastAlign());
  // With nothing stored, loading gives the default hot key and applies it to the live action.
  EXPECT_EQ(Menus::ShortCutToText(Enh->GetIDEAction()->GetShortCut()), "Ctrl+Alt+N");

  Confirm(true, Menus::TextToShortCut("Ctrl+Alt+W"), true);
  EXPECT_EQ(Menus::ShortCutToText(Enh->GetIDEAction()->GetShortCut()), "Ctrl+Alt+W");
  TRegistry registry;
  // The false argument means the key is not created here, so the assertion holds only if saving
  // made it.
  ASSERT_TRUE(registry.OpenKey(QMExpert::GetQMRegPath() + "FormEnh", false));
  TStringList names;
  registry.GetValueNames(&names);
  // Exactly these three values, with no "Active" among them. The hot key is stored as readable
  // text and the switches as "1" or "0".
  EXPECT_EQ(names.GetCommaText(), "FastAlign,CopyCompName,CopyShortCut");
  EXPECT_EQ(registry.ReadString("CopyShortCut"), "Ctrl+Alt+W");
  EXPECT_EQ(registry.ReadString("FastAlign"), "1");
  EXPECT_EQ(registry.ReadString("CopyCompName"), "1");
  registry.CloseKey();

  // A later session reads them back; its page shows them.
  Enh.reset();
  Start();
  EXPECT_TRUE(Enh->GetCopyCompName());
  EXPECT_TRUE(Enh->GetFastAlign());
  EXPECT_EQ(Menus::ShortCutToText(Enh->GetIDEAction()->GetShortCut()), "Ctrl+Alt+W");
  auto sheet = std::make_unique<TComponent>(nullptr);
  auto* page = static_cast<TFormEnhCfg*>(Enh->GetConfigPage(sheet.get()));
  EXPECT_TRUE(page->GetCopyCompName());
  EXPECT_TRUE(page->GetFastAlign());
  EXPECT_EQ(Menus::ShortCutToText(page->GetCopyShortCut()), "Ctrl+Alt+W");
  // Freeing the sheet frees the page it owns, and the enhancement's pointer to it must become null
  // rather than dangle.
  sheet.reset();
  EXPECT_EQ(Enh->GetPage(), nullptr);
  // Saved without a page (the dialog's page went with the dialog): the settings stay.
  Enh->SaveSettings();
  EXPECT_TRUE(Enh->GetCopyCompName());
  EXPECT_TRUE(Enh->GetFastAlign());
  EXPECT_EQ(Menus::ShortCutToText(Enh->GetCopyShortCut()), "Ctrl+Alt+W");
}

TEST_F(QMFormEnhTest, AnIDEActionFreedByTheIDEIsNotFreedAgain) {
  Start();
  const int count = ActionList()->GetActionCount();
  delete Enh->GetIDEAction();
  EXPECT_EQ(Enh->GetIDEAction(), nullptr);
  EXPECT_EQ(ActionList()->GetActionCount(), count - 1);
  // Saving applies the new hot key to the IDE action, so it has to cope with that action being
  // null. The release below must likewise leave the count at one less, not two.
  Confirm(true, Menus::TextToShortCut("Ctrl+Alt+W"), false);
  Enh.reset();
  EXPECT_EQ(ActionList()->GetActionCount(), count - 1);
}

TEST_F(QMFormEnhTest, AMenuLoopExtendsTheDesignerPopup) {
  struct TCase {
    bool Copy;
    bool FastAlign;
    bool Palette;
    const char* Top;  // the designer popup's captions
  };
  // The separator comes only with at least one added item, so the first row leaves the popup as it
  // was. The last row shows that the switch alone is not enough for "Fast Align".
  const TCase cases[] = {
      {false, false, true, "&Edit|Text &DFM"},
      {true, false, true, "Copy Component(s) Name(s}|-|&Edit|Text &DFM"},
      {false, true, true, "Fast Align|-|&Edit|Text &DFM"},
      {true, true, true, "Copy Component(s) Name(s}|Fast Align|-|&Edit|Text &DFM"},
      // Without the alignment palette the submenu is left out.
      {true, true, false, "Copy Component(s) Name(s}|-|&Edit|Text &DFM"},
  };
  Start();
  for (const TCase& c : cases) {
    // The palette is looked up by component name, so renaming it is enough to make it missing.
    IDE().GetAlignPalette()->SetName(c.Palette ? "AlignPalette" : "NoPalette");
    Confirm(c.Copy, Menus::TextToShortCut("Ctrl+Alt+N"), c.FastAlign);
    // Only the first popup qualifies: it has no name and holds "Text DFM", with or without the
    // ampersand. The second fails by its name, the third by its caption.
    auto designer = MakePopup("", {"&Edit", "Text &DFM"});
    auto named = MakePopup("Named", {"Text DFM"});
    auto other = MakePopup("", {"Text DF"});
    // Opening an unrelated popup still extends the designer's one, since the start of a menu loop
    // goes through the existing popups and not just the one being shown.
    other->Popup(0, 0);
    EXPECT_EQ(Captions(designer.get()), c.Top) << c.Copy << c.FastAlign << c.Palette;
    EXPECT_EQ(Captions(named.get()), "Text DFM");
    EXPECT_EQ(Captions(other.get()), "Text DF");
  }

  // The last case left the palette renamed. Its settings, both switches on, stay in force for the
  // checks below.
  IDE().GetAlignPalette()->SetName("AlignPalette");

  // The new items: the copy item on the copy action showing the hot key, the alignment
  // commands under "Fast Align" with the data module's images, all without names.
  auto designer = MakePopup("", {"Text DFM"});
  designer->Popup(0, 0);
  TMenuItem* copy = designer->GetItems()->GetItem(0);
  EXPECT_EQ(copy->GetAction(), Enh->GetCopyAction());
  EXPECT_EQ(Menus::ShortCutToText(copy->GetShortCut()), "Ctrl+Alt+N");
  EXPECT_EQ(copy->GetName(), "");
  EXPECT_EQ(copy->GetOwner(), designer.get());
  TMenuItem* fastAlign = designer->GetItems()->GetItem(1);
  TdmQM* dm = QMDataModule::dmQM;
  EXPECT_EQ(fastAlign->GetSubMenuImages(), dm->imlAlign);
  // Fatal on a mismatch, because the loop indexes both menus by the same number. The entries are
  // new items sharing the actions of the data module's menu, which keeps its own.
  ASSERT_EQ(fastAlign->GetCount(), dm->pmAlign->GetItems()->GetCount());
  for (int i = 0; i < fastAlign->GetCount(); ++i) {
    TMenuItem* from = dm->pmAlign->GetItems()->GetItem(i);
    EXPECT_EQ(fastAlign->GetItem(i)->GetAction(), from->GetAction());
    EXPECT_EQ(fastAlign->GetItem(i)->GetCaption(), from->GetCaption());
    EXPECT_EQ(fastAlign->GetItem(i)->GetOwner(), fastAlign);
  }
  // Every menu loop adds them again.
  designer->Popup(0, 0);
  EXPECT_EQ(Captions(designer.get()),
            "Copy Component(s) Name(s}|Fast Align|-|Copy Component(s) Name(s}|Fast Align|-|Text "
            "DFM");
}

TEST_F(QMFormEnhTest, APopupIsExtendedOncePerMenuLoop) {
  Start();
  // A shortcut of 0 means no hot key; the copy item is added all the same.
  Confirm(true, 0, false);
  // "Text DFM" first: the items inserted above it must not make it found again.
  auto designer = MakePopup("", {"Text DFM", "A", "B", "C", "D", "E"});
  designer->Popup(0, 0);
  EXPECT_EQ(Captions(designer.get()), "Copy Component(s) Name(s}|-|Text DFM|A|B|C|D|E");
}

TEST_F(QMFormEnhTest, CopyPutsTheSelectedNamesOnTheClipboard) {
  struct TCase {
    std::vector<String> Selection;
    bool FormInFront;
    const char* Clipboard;
    const char* FileAfter;  // the current file's extension afterwards
  };
  // A single name is copied bare, while several names each end in a line break, the last included.
  // An empty selection empties the clipboard and leaves the designer in front; otherwise the
  // source file comes to the front. The last row shows that the selection is read even when the
  // source is already there.
  const TCase cases[] = {
      {{"Button1"}, true, "Button1", ".cpp"},
      {{"Edit1", "Button1"}, true, "Edit1\r\nButton1\r\n", ".cpp"},
      {{"Form1"}, true, "Form1", ".cpp"},
      {{}, true, "", ".dfm"},
      {{"Button1", "Label1"}, false, "Button1\r\nLabel1\r\n", ".cpp"},
  };
  Start();
  THostModule* module = OpenForm();
  for (const TCase& c : cases) {
    if (c.FormInFront)
      IDE().GetModules().ShowDesigner(module);
    else
      IDE().GetModules().ShowSourceEditor(module, nullptr);
    // A known text beforehand tells an emptied clipboard from an untouched one.
    Clipbrd::Clipboard()->SetAsText("before");
    Pick(module, c.Selection);
    Enh->GetIDEAction()->Execute();
    EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), c.Clipboard);
    EXPECT_EQ(SysUtils::ExtractFileExt(QMOTALib::GetCurrentFile()), c.FileAfter) << c.Clipboard;
  }
}

// Plain.cpp has no form file, so there is no designer to take a selection from.
TEST_F(QMFormEnhTest, CopyWithoutADesignerFails) {
  Start();
  IDE().GetModules().OpenFile(Files.File("Plain.cpp", "int x;\r\n"));
  Clipbrd::Clipboard()->SetAsText("before");
  try {
    Enh->CopyCompName(nullptr);
    // This records a failure without throwing, so the handler below does not catch it.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The facade names the first object it misses: here the form editor.
    EXPECT_TRUE(e.Message().starts_with("Sorry, no Form")) << e.Message();
  }
  // The exception comes before the clipboard is written, so the user's earlier content survives.
  EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), "before");
}
}  // namespace
