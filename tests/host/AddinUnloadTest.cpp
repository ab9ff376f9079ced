// The add-in's deliverables leave the process when the IDE unloads them: the library is no
// longer mapped, a reload maps it afresh with fresh statics, and the IDE's menus, popups,
// actions, timers and notifiers reach none of its code afterwards, also after a failed load.
#include "AddinLoader.h"

#include "HostFixture.h"
#include "IDEDesigner.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"
#include "StoreSupport.h"

#include "db/TinyDB.h"
#include "rtl/Registry.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
String Deliverable(int version) {
  return version == 6 ? QM_ADDIN_C6 : QM_ADDIN_C5;
}
String Probe(int version) {
  return version == 6 ? QM_PROBE_C6 : QM_PROBE_C5;
}

// Whether the file is mapped into this process (the kernel names the file itself, not the link
// it was opened through).
bool Mapped(const String& library) {
  const String file = fs::canonical(fs::path(library)).string();
  std::ifstream maps("/proc/self/maps");
  for (String line; std::getline(maps, line);)
    if (line.size() >= file.size() &&
        line.compare(line.size() - file.size(), String::npos, file) == 0)
      return true;
  return false;
}

bool Printed(const std::vector<String>& lines, const char* text) {
  for (const String& l : lines)
    if (l.find(text) != String::npos) return true;
  return false;
}

// Opens every submenu of a menu, depth first: clicks each item that holds items (its click runs
// its OnClick handler, as the IDE does when a submenu opens) and none of the commands.
void ClickAll(TMenuItem* item) {
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* child = item->GetItem(i);
    if (child->GetCount() > 0) {
      child->Click();
      ClickAll(child);
    }
  }
}

class AddinUnloadTest : public testing::TestWithParam<int> {
 protected:
  int Version() const { return GetParam(); }
  void SetUp() override {
    Host = std::make_unique<HostFixture>(Version());
    Loader = std::make_unique<TAddinLoader>(*Host->IDE, Host->Home / "home");
    // Every enhancement's IDE changes on, so that the add-in hooks and adds all it can.
    TRegIniFile settings(Host->IDE->GetBaseRegistryKey() + "\\Quillmate\\");
    const std::pair<const char*, std::vector<const char*>> switches[] = {
        {"EditorEnh",
         {"BreakpointMenu", "SelectAllMenu", "DblClickClose", "ExploreFile", "PersistBookmark"}},
        {"ObjInspectorEnh", {"InstallEditMenu", "InstallUndoMenu"}},
        {"FormEnh", {"CopyCompName", "FastAlign"}},
        {"MainEnh", {"InstallToolsbar", "InstallNewMenu", "MoveNewMenu"}},
        {"Misc", {"AutoIncBuildNo", "IncludeTime", "SynProductVer"}}};
    for (const auto& [section, values] : switches)
      for (const char* value : values) settings.WriteBool(section, value, true);
  }
  void TearDown() override {
    Loader.reset();
    Host.reset();
  }

  // What a user of the IDE does that could reach an add-in: a project and its unit with its
  // form opened (module, editor and form notifiers), compiled (IDE notifiers) and closed with
  // its desktop; the popups of the editor, its tab, the inspector and the designer; the main
  // menu's submenus opened; every action updated; time passing (timers) and idle passes.
  void UseTheIDE() {
    TIDEModel& ide = *Host->IDE;
    TIDEModules& modules = Host->Modules();
    Host->Home.File("Unit1.h", "#ifndef UNIT1H\r\n#define UNIT1H\r\n#endif\r\n");
    Host->Home.File("Unit1.cpp", "#include \"Unit1.h\"\r\nint x;\r\n");
    Host->Home.File("Unit1.dfm", HostFixture::FormText);
    THostProject::WriteProjectFile(Host->Home / "Project1.bpr", {"Unit1.cpp"}, {});
    ASSERT_NE(modules.OpenProject(Host->Home / "Project1.bpr", true), nullptr);
    THostModule* unit = modules.OpenFile(Host->Home / "Unit1.cpp");
    ASSERT_NE(unit, nullptr);
    TEditWindow* window = modules.GetFrontWindow();
    ASSERT_NE(window, nullptr);
    auto popup = [](TPopupMenu* menu, TComponent* shownFor) {
      if (!menu) return;
      menu->SetPopupComponent(shownFor);
      menu->Popup(0, 0);
    };
    popup(window->GetLocalMenu(), window->GetEditor());
    popup(window->GetLocalMenu(), window->GetTabControl());
    TComponent* inspector = ide.GetPropertyInspector();
    popup(dynamic_cast<TPopupMenu*>(inspector->FindComponent("LocalPopupMenu")), inspector);
    modules.ShowDesigner(unit);
    THostFormEditor* form = unit->GetFormEditor();
    ASSERT_NE(form, nullptr);
    popup(form->MakePopupMenu(), form->GetRoot());
    ClickAll(ide.GetMainMenu()->GetItems());
    for (TCustomActionList* list : ActnList::ActionLists())
      for (int i = 0; i < list->GetActionCount(); ++i) list->GetAction(i)->Update();
    EXPECT_TRUE(ide.CompileActiveProject());
    Application->AdvanceClock(20000);
    Application->ProcessMessages();
    Application->Idle();
    modules.CloseAll();
  }

  bool ProbeLoadsIs(int expected) const {
    TRegIniFile registry(Host->IDE->GetBaseRegistryKey() + "\\Quillmate\\");
    return registry.ReadInteger("Probe", "Loads", 0) == expected;
  }

  std::unique_ptr<HostFixture> Host;
  std::unique_ptr<TAddinLoader> Loader;
};
}  // namespace

TEST_P(AddinUnloadTest, UnloadUnmapsTheLibraryAndAReloadMapsItAgain) {
  const String library = Deliverable(Version());
  ASSERT_FALSE(Mapped(library));
  // A favorites tree two categories deep, so that the favorites submenu holds items of the
  // add-in's own class, with its handlers, at every level when the add-in goes.
  const String favorite = Host->Home.File("Fav.cpp", "int f;\r\n");
  const String store = Host->Home / "home/Favorites.dat";
  TinyDB::CreateDatabase(store);
  AppendStoredFavorites(store, {{1, -1, "", "Tools", 0},
                                {2, 1, "", "Sub", 0},
                                {3, 2, favorite, "Fav.cpp", 1},
                                {4, 1, favorite, "Fav.cpp", 1},
                                {5, -1, favorite, "Fav.cpp", 1}});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "reload");
    ASSERT_TRUE(Loader->Load(library));
    ASSERT_TRUE(Loader->HasTerminate());
    EXPECT_TRUE(Mapped(library));
    EXPECT_NE(Host->IDE->FindMenuItem({"Quillmate"}), nullptr);
    TMenuItem* entry =
        Host->IDE->FindMenuItem({"Quillmate", "Favorites", "Tools", "Sub", "Fav.cpp"});
    ASSERT_NE(entry, nullptr);
    entry->Click();
    UseTheIDE();
    Loader->Unload();
    EXPECT_FALSE(Mapped(library));
    UseTheIDE();
  }
  EXPECT_FALSE(Printed(Host->Printed, "error:")) << Host->Printed.front();
  EXPECT_FALSE(Printed(Host->Printed, "warning:")) << Host->Printed.front();
}

// The probe unit counts its initializations in a static of the library: each load starts at 0.
TEST_P(AddinUnloadTest, AReloadStartsFromFreshStatics) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Loader->Load(Probe(Version())));
    EXPECT_TRUE(ProbeLoadsIs(1)) << "load " << round + 1;
    Loader->Unload();
  }
}

// A load that fails in the wizard entry (a "Favorites.dat" that is no favorites store) leaves
// the library loaded without a wizard; unloading it unmaps it all the same and leaves nothing
// the IDE could still call.
TEST_P(AddinUnloadTest, AFailedLoadIsUnloadedCleanly) {
  const String library = Deliverable(Version());
  Host->Home.File("home/Favorites.dat", "no store");
  ASSERT_TRUE(Loader->Load(library));
  EXPECT_FALSE(Loader->HasTerminate());
  EXPECT_TRUE(Printed(Host->Printed, "error:"));
  EXPECT_EQ(Host->IDE->FindMenuItem({"Quillmate"}), nullptr);
  UseTheIDE();
  Loader->Unload();
  EXPECT_FALSE(Mapped(library));
  UseTheIDE();
  EXPECT_FALSE(Printed(Host->Printed, "warning:")) << Host->Printed.back();
}

// A build loaded into the other IDE version fails in its unit initializations: the library is
// closed before the load returns, and nothing of it is left.
TEST_P(AddinUnloadTest, ALibraryWhoseUnitsFailIsGoneAtOnce) {
  const String other = Deliverable(Version() == 6 ? 5 : 6);
  EXPECT_FALSE(Loader->Load(other));
  EXPECT_FALSE(Loader->IsLoaded());
  EXPECT_TRUE(Printed(Host->Printed, "error:"));
  EXPECT_FALSE(Mapped(other));
  UseTheIDE();
  EXPECT_FALSE(Printed(Host->Printed, "warning:")) << Host->Printed.back();
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, AddinUnloadTest, testing::Values(6, 5),
                         [](const testing::TestParamInfo<int>& info) {
                           return "QuillmateC" + std::to_string(info.param);
                         });
