/*
 * Drives a whole IDE model, built by HostFixture, and questions its services mostly the way an
 * add-in does: the global BorlandIDEServices is cast with IntfCast to one interface and called
 * through it. Where an interface tells too little, a test reaches behind it to GetServicesObject()
 * or host.Modules(), which share the same state. Small counting or recording classes play the
 * add-in's wizard, notifier, module creator and file system, so a test can see what the services
 * kept, released or called. The globals hold good only while host.IDE lives, because closing the
 * IDE clears them.
 */
#include "IDEServices.h"

#include "HostFixture.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"

#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace SysUtils;

namespace {
// A wizard and a notifier that count how often the IDE still holds them.
class TCountedWizard : public TNotifierObject, public virtual IOTAWizard {
  QM_CLASS(TCountedWizard, TNotifierObject)
  QM_INTERFACES(IOTAWizard)
 public:
  // The counter goes up here and down in the destructor, so it equals the number of wizard objects
  // alive. It belongs to the test and has to outlive each wizard, since the destructor writes
  // through the pointer.
  explicit TCountedWizard(int* alive) : FAlive(alive) { ++*FAlive; }
  ~TCountedWizard() override { --*FAlive; }
  String GetIDString() override { return "test.Wizard"; }
  String GetName() override { return "Wizard"; }
  TWizardState GetState() override { return {wsEnabled}; }
  void Execute() override {}

 private:
  int* FAlive;
};

class TCountedNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
  QM_CLASS(TCountedNotifier, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier)
 public:
  // Runs inside FileNotification, so a test can add or remove notifiers while the services are
  // still walking their list. Left empty, the call is only counted.
  std::function<void()> OnFile;
  void FileNotification(TOTAFileNotification, const String&, bool&) override {
    // Counted before OnFile runs, so the call is on record whatever the hook then does to the
    // list.
    ++Calls;
    if (OnFile) OnFile();
  }
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}
  int Calls = 0;
};
}  // namespace

QM_DEFINE_CLASS(TCountedWizard)
QM_DEFINE_CLASS(TCountedNotifier)

namespace {
// Makes one walk over the registered notifiers and sends each the same file event. The cancel flag
// starts as false for each notifier and its answer is dropped, so one notifier cannot influence
// the next here.
void Notify(TIDEServices& services) {
  services.ForEachNotifier([](IOTAIDENotifier& n) {
    bool cancel = false;
    n.FileNotification(ofnFileOpened, "x.cpp", cancel);
  });
}
}  // namespace

namespace {
// Asks the services for an identifier; the answer is a pointer to interface I.
template <class I>
bool Answers(IInterface* services, const TGUID& iid) {
  // Starts as null, so that a refused query which leaves it untouched still counts as no pointer
  // in the checks below.
  void* p = nullptr;
  const HRESULT hr = services->QueryInterface(iid, &p);
  if (p) static_cast<I*>(p)->Release();
  // Result and pointer must agree: S_OK with a pointer, or a failure code with null. A mix of the
  // two fails here, whichever answer the caller expected.
  EXPECT_EQ(hr == S_OK, p != nullptr);
  return hr == S_OK;
}
}  // namespace

// Each IDE version answers its own identifier of the general IDE services and refuses the
// other's; the other services answer in both.
TEST(IDEServices, AnswersTheIdentifiersOfItsOwnVersion) {
  // The interface type is a template argument of Answers and must be fixed at compile time, while
  // the loop runs over values. Each case therefore carries a pointer to the matching instance of
  // Answers beside the identifier to ask for.
  struct Case {
    int Version;
    TGUID IID;
    bool (*Ask)(IInterface*, const TGUID&);
    bool Answered;
  };
  const Case cases[] = {
      {6, ToolsAPI::IID_IOTAServices60, &Answers<IOTAServices>, true},
      {6, ToolsAPI::IID_IOTAServices50, &Answers<IOTAServices>, false},
      {5, ToolsAPI::IID_IOTAServices50, &Answers<IOTAServices>, true},
      {5, ToolsAPI::IID_IOTAServices60, &Answers<IOTAServices>, false},
      {6, IOTAWizardServices::IID, &Answers<IOTAWizardServices>, true},
      {5, IOTAWizardServices::IID, &Answers<IOTAWizardServices>, true},
      {6, INTAServices::IID, &Answers<INTAServices>, true},
      {5, INTAServices::IID, &Answers<INTAServices>, true},
      {6, IBorlandIDEServices::IID, &Answers<IBorlandIDEServices>, true},
      {5, IInterface::IID, &Answers<IInterface>, true},
      {6, IOTAModuleServices::IID, &Answers<IOTAModuleServices>, true},
      {5, IOTAModuleServices70::IID, &Answers<IOTAModuleServices70>, true},
      {6, IOTAServices70::IID, &Answers<IOTAServices70>, true},
      {5, IOTAServices70::IID, &Answers<IOTAServices70>, true},
      {6, ToolsAPI::IID_IOTAMessageServices60, &Answers<IOTAMessageServices>, true},
      {6, ToolsAPI::IID_IOTAMessageServices50, &Answers<IOTAMessageServices>, false},
      {5, ToolsAPI::IID_IOTAMessageServices50, &Answers<IOTAMessageServices>, true},
      {5, ToolsAPI::IID_IOTAMessageServices60, &Answers<IOTAMessageServices>, false},
      {6, IOTAActionServices::IID, &Answers<IOTAActionServices>, true},
      {5, IOTAEditorServices::IID, &Answers<IOTAEditorServices>, true},
      {6, IOTAPackageServices::IID, &Answers<IOTAPackageServices>, true},
      {5, IOTADebuggerServices::IID, &Answers<IOTADebuggerServices>, true},
      {6, INTAServices70::IID, &Answers<INTAServices70>, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh IDE of its own version. The services pointer is declared after the
    // host, so its reference is released before the host is torn down.
    HostFixture host(c.Version);
    IntfPtr<IBorlandIDEServices> services = host.IDE->GetServices();
    EXPECT_EQ(c.Ask(services.get(), c.IID), c.Answered)
        << "IDE " << c.Version << " " << c.IID.ToString();
  }
}

TEST(IDEServices, TheWrongVersionRaisesTheConversionError) {
  HostFixture host(5);
  // This test is compiled for IDE 6, so it asks the IDE-6 identifier.
  EXPECT_THROW(IntfCast<IOTAServices>(BorlandIDEServices), EIntfCastError);
  // INTAServices has one identifier for both versions, so the same object that refused the cast
  // above accepts this one. The refusal therefore comes from the identifier and not from a missing
  // services object.
  EXPECT_NO_THROW(IntfCast<INTAServices>(BorlandIDEServices));
}

TEST(IDEServices, BaseRegistryKeyFollowsTheVersion) {
  const std::pair<int, const char*> cases[] = {{6, "Software\\Borland\\C++Builder\\6.0"},
                                               {5, "Software\\Borland\\C++Builder\\5.0"}};
  for (const auto& [version, key] : cases) {
    HostFixture host(version);
    // The environment options are stored below this key, so a change of its text would also move
    // the place where they are read.
    EXPECT_EQ(host.IDE->GetServicesObject().GetBaseRegistryKey(), key);
  }
}

TEST(IDEServices, NativeServicesHandOutTheMainFormsObjects) {
  HostFixture host;
  auto nta = IntfCast<INTAServices>(BorlandIDEServices);
  // These compare pointers: the services hand out the IDE's own objects and not copies, so what an
  // add-in changes on them shows in the main form at once.
  EXPECT_EQ(nta->GetActionList(), host.IDE->GetActionList());
  EXPECT_EQ(nta->GetImageList(), host.IDE->GetImageList());
  EXPECT_EQ(nta->GetMainMenu(), host.IDE->GetMainMenu());
  TComponent* mainForm = host.IDE->GetMainForm();
  // The main form owns both components and destroys them with itself, so an add-in that receives
  // them must not delete them.
  EXPECT_EQ(host.IDE->GetActionList()->GetOwner(), mainForm);
  EXPECT_EQ(host.IDE->GetMainMenu()->GetOwner(), mainForm);
  EXPECT_EQ(nta->GetToolBar("StandardToolBar"), host.IDE->GetStandardToolBar());
  // An unknown name gives null and raises nothing, so callers have to check the result.
  EXPECT_EQ(nta->GetToolBar("Toolsbar"), nullptr);
  EXPECT_EQ(nta->GetToolBar("ViewStandardCommand"), nullptr);  // a component, but no tool bar
}

// Indexes count in registration order and are never reused; removing frees the registration.
TEST(IDEServices, WizardsRegisterByIndex) {
  HostFixture host;
  TIDEServices& services = host.IDE->GetServicesObject();
  int alive = 0;
  // Each call makes a new wizard whose single reference is the temporary handed to AddWizard. Once
  // the call is over, only the registration keeps the wizard, which lets the counter stand for
  // what the services hold.
  auto wizard = [&alive] { return IntfPtr<IOTAWizard>(new TCountedWizard(&alive)); };
  EXPECT_EQ(services.AddWizard(wizard()), 0);
  EXPECT_EQ(services.AddWizard(wizard()), 1);
  EXPECT_EQ(services.AddWizard(wizard()), 2);
  EXPECT_EQ(alive, 3);
  services.RemoveWizard(1);
  EXPECT_EQ(alive, 2);
  // Indexes 0, 1 and 2 were given out and 1 was freed, yet the next wizard gets 3. An index kept
  // by an add-in can therefore not come to mean somebody else's wizard.
  EXPECT_EQ(services.AddWizard(wizard()), 3);
  EXPECT_EQ(services.AddWizard(nullptr), -1);
  // The three bad indexes are one below the range, one already removed and one never given out.
  // Each is ignored, and so was the null wizard, which leaves the three registrations 0, 2 and 3.
  for (int bad : {-1, 1, 99}) services.RemoveWizard(bad);
  EXPECT_EQ(services.GetWizardCount(), 3);
  services.RemoveWizard(0);
  EXPECT_EQ(alive, 2);
  // The counter is declared after the host and would be destroyed before it. Closing the IDE
  // explicitly makes wizards 2 and 3 write their last decrement while the counter still exists.
  host.IDE.reset();  // the IDE closing releases what is left
  EXPECT_EQ(alive, 0);
}

TEST(IDEServices, NotifiersRegisterByIndexAndAreCalledInOrder) {
  HostFixture host;
  TIDEServices& services = host.IDE->GetServicesObject();
  auto* first = new TCountedNotifier;
  auto* second = new TCountedNotifier;
  auto* third = new TCountedNotifier;
  // These references keep the notifiers alive independently of the services. Without them the raw
  // pointer to the second one would dangle once it is removed, and its Calls is read after that.
  IntfPtr<IOTAIDENotifier> keep1(first), keep2(second), keep3(third);
  auto ide = IntfCast<IOTAServices>(BorlandIDEServices);
  // Notifiers are added through the interface, while Notify and the counts use the services object
  // behind it; both work on one list.
  EXPECT_EQ(ide->AddNotifier(keep1), 0);
  const int secondIndex = ide->AddNotifier(keep2);
  EXPECT_EQ(secondIndex, 1);
  EXPECT_EQ(ide->AddNotifier(keep3), 2);

  // The first removes the second while the IDE notifies: the second is not called this time.
  first->OnFile = [&] { ide->RemoveNotifier(secondIndex); };
  // When the walk comes to the second notifier its registration is already gone, so it is passed
  // over. The third is still called, which shows that the removal does not make the walk skip a
  // neighbour: the calls are 1, 0 and 1.
  Notify(services);
  EXPECT_EQ(first->Calls, 1);
  EXPECT_EQ(second->Calls, 0);
  EXPECT_EQ(third->Calls, 1);
  EXPECT_EQ(services.GetNotifierCount(), 2);

  // One added during a walk is called from the next walk on.
  auto* late = new TCountedNotifier;
  IntfPtr<IOTAIDENotifier> keepLate(late);
  first->OnFile = [&] {
    // The count is 2 on the first walk and 3 from then on, so this guard adds the late notifier
    // just once. Its index is 3, because 0 to 2 have been used even though one of them is free
    // again.
    if (services.GetNotifierCount() == 2) {
      EXPECT_EQ(ide->AddNotifier(keepLate), 3);
    }
  };
  Notify(services);
  EXPECT_EQ(late->Calls, 0);
  // On this walk the guard no longer holds and nothing is added, so the single call counted for
  // the late notifier comes from its place in the list.
  Notify(services);
  EXPECT_EQ(late->Calls, 1);
}

TEST(IDEServices, ToolServicesHaveNoCurrentFileWithoutAPage) {
  HostFixture host;
  // Asserted and not merely expected, because the next lines dereference the pointer.
  ASSERT_NE(ToolServices, nullptr);
  EXPECT_EQ(ToolServices->GetCurrentFile(), "");
  host.Open("a.txt", "a");
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "a.txt");
  // Closing the IDE clears both globals, so an add-in that outlives it finds null instead of a
  // dangling pointer.
  host.IDE.reset();
  EXPECT_EQ(ToolServices, nullptr);
  EXPECT_FALSE(BorlandIDEServices);
}

namespace {
// A creator of a new unit with a form, whose texts are the add-in's.
class TTextFile : public TInterfacedObject, public virtual IOTAFile {
  QM_CLASS(TTextFile, TInterfacedObject)
  QM_INTERFACES(IOTAFile)
 public:
  explicit TTextFile(String text) : FText(std::move(text)) {}
  String GetSource() override { return FText; }
  TDateTime GetAge() override { return -1; }

 private:
  String FText;
};

// Describes the module to be made and answers the IDE's questions while CreateModule runs. It
// supplies a text for the implementation only; the null results for the form and the interface
// leave those to the IDE, and the finished module still has three files.
class TUnitCreator : public TInterfacedObject, public virtual IOTAModuleCreator {
  QM_CLASS(TUnitCreator, TInterfacedObject)
  QM_INTERFACES(IOTAModuleCreator)
 public:
  String GetCreatorType() override { return "Form"; }
  bool GetExisting() override { return false; }
  String GetFileSystem() override { return String(); }
  IntfPtr<IOTAModule> GetOwner() override { return nullptr; }
  bool GetUnnamed() override { return true; }
  String GetAncestorName() override { return "Form"; }
  String GetImplFileName() override { return ImplFileName; }
  String GetIntfFileName() override { return String(); }
  // The form's class is this name with a T before it: "Main" leads to the "TMain" that FormCreated
  // records.
  String GetFormName() override { return "Main"; }
  bool GetMainForm() override { return false; }
  bool GetShowForm() override { return true; }
  bool GetShowSource() override { return true; }
  IntfPtr<IOTAFile> NewFormFile(const String&, const String&) override { return nullptr; }
  IntfPtr<IOTAFile> NewImplSource(const String& unit, const String&, const String&) override {
    // The unit's name comes from the IDE, which takes it from ImplFileName: Main.cpp arrives here
    // as "Main" and the file starts with "// unit Main".
    return IntfPtr<IOTAFile>(new TTextFile("// unit " + unit + "\r\n"));
  }
  IntfPtr<IOTAFile> NewIntfSource(const String&, const String&, const String&) override {
    return nullptr;
  }
  void FormCreated(const IntfPtr<IOTAFormEditor>& formEditor) override {
    // Recording the root component's type proves both that the callback ran and that the form
    // already had its root by then.
    CreatedForm = formEditor->GetRootComponent()->GetComponentType();
  }
  // Has to be set before CreateModule, which asks for it through GetImplFileName.
  String ImplFileName;
  String CreatedForm;
};

// Keeps no contents, just the names it was asked to open. That is enough to show that a save went
// through it and not to the disk.
class TMemoryFileSystem : public TInterfacedObject, public virtual IOTAFileSystem {
  QM_CLASS(TMemoryFileSystem, TInterfacedObject)
  QM_INTERFACES(IOTAFileSystem)
 public:
  explicit TMemoryFileSystem(String id) : FId(std::move(id)) {}
  TStream* GetFileStream(const String& fileName, int) override {
    Names.push_back(fileName);
    // The stream is handed over without keeping a pointer to it, so deleting it is up to the
    // caller, and the text written into it goes with it.
    return new TMemoryStream;
  }
  int FileAge(const String&) override { return -1; }
  bool RenameFile(const String&, const String&) override { return false; }
  bool IsReadonly(const String&) override { return false; }
  bool IsFileBased() override { return false; }
  bool DeleteFile(const String&) override { return false; }
  bool FileExists(const String&) override { return false; }
  String GetTempFileName(const String& fileName) override { return fileName + ".tmp"; }
  String GetBackupFileName(const String& fileName) override { return fileName + ".bak"; }
  String GetIDString() override { return FId; }
  std::vector<String> Names;

 private:
  String FId;
};
}  // namespace

QM_DEFINE_CLASS(TTextFile)
QM_DEFINE_CLASS(TUnitCreator)
QM_DEFINE_CLASS(TMemoryFileSystem)

// The module services reach the module list: open modules, the current one, new ones.
TEST(IDEServices, TheModuleServicesReachTheModuleList) {
  HostFixture host;
  auto modules = IntfCast<IOTAModuleServices70>(BorlandIDEServices);
  EXPECT_EQ(modules->GetCurrentModule(), nullptr);
  THostModule* unit = host.OpenUnit();
  EXPECT_EQ(modules->GetModuleCount(), 1);
  // The cast picks the IOTAModule part of the object. With several bases, that part may lie at
  // another address than the THostModule itself, so both sides are compared as the same interface.
  EXPECT_EQ(modules->GetModule(0).get(), static_cast<IOTAModule*>(unit));
  // One past the last module gives null and not an exception.
  EXPECT_EQ(modules->GetModule(1), nullptr);
  EXPECT_EQ(modules->GetCurrentModule().get(), static_cast<IOTAModule*>(unit));
  // A module is found by the name of its header as well, and case does not count, neither for file
  // names nor for form names.
  EXPECT_EQ(modules->FindModule(host.Home / "unit1.H").get(), static_cast<IOTAModule*>(unit));
  EXPECT_EQ(modules->FindFormModule("FORM1").get(), static_cast<IOTAModule*>(unit));
  EXPECT_EQ(modules->FindFormModule("Form2"), nullptr);

  // New names skip what is open or on disk; without a project they go into the current folder.
  const String saved = GetCurrentDir();
  // The current folder belongs to the whole process. It is changed just for the one call that
  // depends on it and put back before the results are checked, so that a failed check leaves other
  // tests unaffected.
  ASSERT_EQ(::chdir(host.Home.Path().c_str()), 0);
  String unitIdent, className, fileName;
  modules->GetNewModuleAndClassName("", unitIdent, className, fileName);
  ASSERT_EQ(::chdir(saved.c_str()), 0);
  // Unit1 is open, so 2 is the first free number, and the unit, the class and the file all share
  // it: Unit2, TForm2, Unit2.cpp.
  EXPECT_EQ(unitIdent, "Unit2");
  EXPECT_EQ(className, "TForm2");
  EXPECT_EQ(fileName, host.Home / "Unit2.cpp");

  // This reference keeps the creator alive after CreateModule, so that CreatedForm can be read
  // from it.
  IntfPtr<TUnitCreator> creator(new TUnitCreator);
  creator->ImplFileName = host.Home / "Main.cpp";
  IntfPtr<IOTAModule> made = modules->CreateModule(IntfPtr<IOTACreator>(creator.get()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetFileName(), host.Home / "Main.cpp");
  EXPECT_EQ(made->GetModuleFileCount(), 3);
  EXPECT_EQ(creator->CreatedForm, "TMain");
  EXPECT_EQ(ReadWholeFile(host.Home / "Main.cpp"), "// unit Main\r\n");
  EXPECT_EQ(modules->GetCurrentModule(), made);

  EXPECT_TRUE(modules->CloseAll());
  EXPECT_EQ(modules->GetModuleCount(), 0);
}

// File systems register under their identifier, once; a module of one writes through it.
TEST(IDEServices, FileSystemsRegisterByIdentifier) {
  HostFixture host;
  auto modules = IntfCast<IOTAModuleServices70>(BorlandIDEServices);
  IntfPtr<TMemoryFileSystem> memory(new TMemoryFileSystem("Memory"));
  EXPECT_EQ(modules->AddFileSystem(IntfPtr<IOTAFileSystem>(memory.get())), 0);
  // A second object under a taken identifier is refused with -1 and does not replace the first, as
  // the lookup below still returns the first one.
  EXPECT_EQ(modules->AddFileSystem(IntfPtr<IOTAFileSystem>(new TMemoryFileSystem("Memory"))), -1);
  EXPECT_EQ(modules->AddFileSystem(nullptr), -1);
  EXPECT_EQ(modules->FindFileSystem("Memory").get(), static_cast<IOTAFileSystem*>(memory.get()));
  // Identifiers of file systems are matched with case, unlike the file and form names of modules.
  EXPECT_EQ(modules->FindFileSystem("memory"), nullptr);
  THostModule* module = host.Open("a.txt", "a");
  // The module is tied to the file system by identifier and not by pointer, so the system has to
  // be registered under that name.
  module->SetFileSystem("Memory");
  EXPECT_TRUE(module->Save(false, true));
  // One save asks for exactly one stream, under the module's full file name.
  EXPECT_EQ(memory->Names, (std::vector<String>{host.Home / "a.txt"}));
  modules->RemoveFileSystem(0);
  EXPECT_EQ(modules->FindFileSystem("Memory"), nullptr);
}

// The action services open, close, save and reload files; a failure is shown and answered
// false.
TEST(IDEServices, TheActionServicesWorkOnFiles) {
  HostFixture host;
  auto actions = IntfCast<IOTAActionServices>(BorlandIDEServices);
  host.Home.File("a.txt", "one");
  EXPECT_TRUE(actions->OpenFile(host.Home / "a.txt"));
  EXPECT_FALSE(actions->OpenFile(host.Home / "missing.txt"));
  // Asserted first, because back() on an empty list is undefined. The failed open raised nothing:
  // it printed its message and returned false.
  ASSERT_FALSE(host.Printed.empty());
  EXPECT_EQ(host.Printed.back(), "error: Cannot open file " + host.Home / "missing.txt");
  // This pointer is used on both sides of the save and the reload, which works because a reload
  // refills the buffer of the same editor.
  THostSourceEditor* editor = host.Modules().GetModule(0)->GetSourceEditors()[0];
  // Changes the buffer alone; the file still reads "one" until SaveFile writes "xone".
  editor->GetBuffer().Insert(0, "x");
  EXPECT_TRUE(actions->SaveFile(host.Home / "a.txt"));
  EXPECT_EQ(ReadWholeFile(host.Home / "a.txt"), "xone");
  // Changes the file behind the IDE's back, so that the buffer's "xone" can become "two" only
  // through a real reload.
  host.Home.File("a.txt", "two");
  EXPECT_TRUE(actions->ReloadFile(host.Home / "a.txt"));
  EXPECT_EQ(editor->GetBuffer().GetText(), "two");
  EXPECT_TRUE(actions->CloseFile(host.Home / "a.txt"));
  // The file exists on disk but is no longer open, and closing it a second time answers false.
  EXPECT_FALSE(actions->CloseFile(host.Home / "a.txt"));
  THostProject::WriteProjectFile(host.Home / "P.bpr", {}, {});
  EXPECT_TRUE(actions->OpenProject(host.Home / "P.bpr", true));
  EXPECT_NE(host.Modules().GetProjectGroup(), nullptr);
}

// The editor services' top view is the view of the edit window in front.
TEST(IDEServices, TheEditorServicesTopViewIsTheFrontWindows) {
  HostFixture host;
  auto editors = IntfCast<IOTAEditorServices>(BorlandIDEServices);
  EXPECT_EQ(editors->GetTopView(), nullptr);
  EXPECT_EQ(editors->GetTopBuffer(), nullptr);
  host.Open("a.txt", "a");
  // The second window shows the same file, so its buffer now has two views and the top view has to
  // be the one in the front window.
  host.Modules().NewEditWindow();
  IntfPtr<IOTAEditView> top = editors->GetTopView();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top.get(), static_cast<IOTAEditView*>(host.TopView()));
  EXPECT_EQ(top->GetEditWindow()->GetForm(), host.Modules().GetFrontWindow());
  EXPECT_EQ(editors->GetTopBuffer()->GetFileName(), host.Home / "a.txt");
  EXPECT_EQ(editors->GetTopBuffer()->GetEditViewCount(), 2);
}

// The package services list each version's packages and their component classes; a class may
// stand in two packages.
TEST(IDEServices, PackagesListTheirComponentClasses) {
  for (int version : {6, 5}) {
    HostFixture host(version);
    auto packages = IntfCast<IOTAPackageServices>(BorlandIDEServices);
    ASSERT_GE(packages->GetPackageCount(), 2);
    EXPECT_EQ(packages->GetPackageName(0), version == 6 ? "dclstd60" : "dclstd50");
    EXPECT_EQ(packages->GetComponentName(0, 0), "TMainMenu");
    // An index out of range gives an empty name or a count of 0 for packages and components alike,
    // so an add-in can probe without catching anything.
    EXPECT_EQ(packages->GetComponentName(0, 999), "");
    EXPECT_EQ(packages->GetPackageName(99), "");
    EXPECT_EQ(packages->GetComponentCount(99), 0);
    const int before = packages->GetPackageCount();
    host.IDE->GetServicesObject().GetPackageServices().AddPackage("extra", {"TButton", "TButton"});
    ASSERT_EQ(packages->GetPackageCount(), before + 1);
    // The new package is appended, so the old count is its index. Its list names TButton twice and
    // both entries are kept.
    EXPECT_EQ(packages->GetComponentCount(before), 2);
  }
}

// The IDE keeps its environment options in its registry from one run to the next, each version
// under its own base key; a fresh registry starts with the defaults, and a stored value of no
// use for its option leaves the default.
TEST(IDEServices, EnvironmentOptionsKeptFromOneRunToTheNext) {
  // The folder outlives the runs, and the registry file in it is all that one run hands to the
  // next.
  TTempFolder home;
  // Builds a complete IDE model on the shared registry file, runs the step and destroys the model
  // on return. A value seen by a later run must therefore have reached the file.
  auto run = [&](int version, const std::function<void(THostEnvironmentOptions&)>& step) {
    TIDEOptions options;
    options.Version = version;
    options.RegistryFile = home / "registry.txt";
    TIDEModel ide(options);
    step(ide.GetServicesObject().GetEnvironment());
  };
  run(6, [](THostEnvironmentOptions& env) {
    EXPECT_EQ(env.GetText("AutoSaveDesktop"), "0");
    env.SetOptionValue("AutoSaveDesktop", Variant(String("-1")));
    env.SetOptionValue("LibraryPath", Variant(String("$(BCB)\\lib;C:\\Mine")));
  });
  run(6, [](THostEnvironmentOptions& env) {
    EXPECT_EQ(env.GetText("AutoSaveDesktop"), "-1");
    EXPECT_EQ(env.GetText("LibraryPath"), "$(BCB)\\lib;C:\\Mine");
    EXPECT_EQ(env.GetText("ShowCompilerProgress"), "-1");
  });
  run(5, [](THostEnvironmentOptions& env) {
    // Version 6 has stored "-1" by now, yet version 5 still reads the default, because it looks
    // under its own base key.
    EXPECT_EQ(env.GetText("AutoSaveDesktop"), "0");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(env.GetRegistryKey(), true));
    // Written through TRegistry and so past the options' own checks. The word is no boolean and
    // the two bytes further down are no text, so both options keep their defaults, "0" and "-1";
    // the integer -1 is usable and is read as "-1".
    reg.WriteString("AutoSaveDesktop", "perhaps");
    reg.WriteInteger("AutoSaveEditors", -1);
    const char bytes[] = {1, 2};
    reg.WriteBinaryData("ShowCompilerProgress", bytes, 2);
  });
  run(5, [](THostEnvironmentOptions& env) {
    EXPECT_EQ(env.GetText("AutoSaveDesktop"), "0");
    EXPECT_EQ(env.GetText("AutoSaveEditors"), "-1");
    EXPECT_EQ(env.GetText("ShowCompilerProgress"), "-1");
  });
  run(6, [](THostEnvironmentOptions& env) {
    EXPECT_EQ(env.GetRegistryKey(), "Software\\Borland\\C++Builder\\6.0\\Environment Options");
    EXPECT_EQ(env.GetText("AutoSaveDesktop"), "-1");
  });
}

// The environment options, and the native services' masked images.
TEST(IDEServices, EnvironmentOptionsAndMaskedImages) {
  HostFixture host;
  auto services = IntfCast<IOTAServices70>(BorlandIDEServices);
  IntfPtr<IOTAEnvironmentOptions> options = services->GetEnvironmentOptions();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Variants::VarToStr(options->GetValues("AutoSaveDesktop")), "0");
  options->SetValues("AutoSaveDesktop", Variant("-1"));
  EXPECT_EQ(Variants::VarToStr(options->GetValues("AutoSaveDesktop")), "-1");
  // Setting the option takes effect in the module list at once, without a restart or a reload.
  EXPECT_TRUE(host.Modules().GetAutoSaveDesktop());
  options->SetValues("AutoSaveDesktop", Variant(true));
  // A boolean true and the text "-1" end up as the same stored value, so it reads back as "-1"
  // either way.
  EXPECT_EQ(Variants::VarToStr(options->GetValues("AutoSaveDesktop")), "-1");
  EXPECT_FALSE(options->EditOptions());

  auto nta = IntfCast<INTAServices70>(BorlandIDEServices);
  TBitmap bitmap;
  bitmap.SetWidth(16);
  bitmap.SetHeight(16);
  const int count = host.IDE->GetImageList()->GetCount();
  const int first = nta->AddMasked(&bitmap, 0, "QM_ICON");
  // The result is the index of the added image, which is the length of the list before the call.
  EXPECT_EQ(first, count);
  EXPECT_EQ(nta->AddMasked(&bitmap, 0, "qm_icon"), first);
  // An empty identifier matches no earlier image, so a new one is added. Its index is count + 1
  // and not count + 2, which also shows that the repeated "qm_icon" above added nothing.
  EXPECT_EQ(nta->AddMasked(&bitmap, 0, ""), count + 1);
  EXPECT_EQ(nta->AddMasked(nullptr, 0, "x"), -1);
}
