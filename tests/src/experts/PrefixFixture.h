// The prefix expert's unit started in the IDE model, with the user played: modal dialogs take
// the steps queued for their class (a dialog without one closes with mrCancel), message boxes
// are recorded and take the queued answers, file dialogs take the queued file names. Helpers
// open a unit with its form and reach the form's components.
#pragma once

#include "IDEDesigner.h"
#include "IDEModules.h"
#include "core/QMCheckGroupBox.h"
#include "core/REEdit.h"
#include "experts/Prefix/QMPrefix.h"
#include "host/HostFixture.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/RegistryStore.h"
#include "rtl/System.h"
#include "src/core/CoreFixture.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PrefixFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Files = std::make_unique<TAddinFiles>();
    InstallHooks();
    // The dialogs' layouts hold the add-in's own controls.
    QMCheckGroupBox::Initialize();
    REEdit::Initialize();
    QMPrefix::Initialize();
    ASSERT_NE(QMPrefix::QMPrefixExpert, nullptr);
    Expert()->LoadSettings();
  }
  void TearDown() override {
    QMPrefix::Finalize();
    REEdit::Finalize();
    QMCheckGroupBox::Finalize();
    Scope.reset();
    Files.reset();
    CoreFixture::TearDown();
  }

  TQMPrefixExpert* Expert() const { return QMPrefix::QMPrefixExpert; }
  // Ends the unit (the registry lets the expert go, as at unload) and starts it again, without
  // loading the settings.
  void Restart() {
    QMExpert::QMExpertList->Remove(static_cast<IQMEWizard*>(Expert()));
    QMPrefix::Finalize();
    QMPrefix::Initialize();
  }

  // "<name>.cpp" with its header and a form "Form<name>" holding `components` ("Button1:TButton"
  // ...), opened; its form editor.
  THostFormEditor* OpenForm(const String& name, std::initializer_list<const char*> components) {
    String form = "object " + name + "Form: T" + name + "Form\r\n";
    for (const char* entry : components) {
      const String text = entry;
      const std::size_t colon = text.find(':');
      form += "  object " + text.substr(0, colon) + ": " + text.substr(colon + 1) + "\r\n  end\r\n";
    }
    form += "end\r\n";
    Folder.File(name + ".h", "#ifndef H\r\n#define H\r\n#endif\r\n");
    Folder.File(name + ".dfm", form);
    THostModule* module = IDE().GetModules().OpenFile(Folder.File(name + ".cpp", "int x;\r\n"));
    if (!module || !module->GetFormEditor()) {
      ADD_FAILURE() << "cannot open " << name;
      return nullptr;
    }
    module->GetFormEditor()->Show();
    return module->GetFormEditor();
  }
  String Path(const String& name) const { return Folder / name; }
  // The names of the form's components, in order.
  static std::vector<String> Names(THostFormEditor* form) {
    std::vector<String> names;
    for (int i = 0; i < form->GetRoot()->GetComponentCount(); ++i)
      names.push_back(form->GetRoot()->GetComponent(i)->GetName());
    return names;
  }
  static void Rename(THostFormEditor* form, const String& from, const String& to) {
    IntfPtr<IOTAComponent> component = form->FindComponent(from);
    ASSERT_TRUE(component) << from;
    component->SetPropByName("Name", &to);
  }
  static void Drop(THostFormEditor* form, const String& className) {
    ASSERT_TRUE(form->CreateComponent(nullptr, className, 8, 8, -1, -1)) << className;
  }
  // Sets a table line in the live table and the settings copy.
  void SetPrefix(const String& className, const String& prefix) {
    QMPrefix::PrefixList->SetValue(className, prefix);
    Expert()->GetPrefixes()->SetValue(className, prefix);
  }
  static void Idle() { Application->Idle(); }

  String PrefixKey() const { return BaseKey() + "\\Quillmate\\PrefixExpert"; }
  // A registry value's data below the expert's section ("" when absent).
  String RegValue(const String& subKey, const String& name) const {
    TRegValue value;
    Registry().GetValue(HKEY_CURRENT_USER, PrefixKey() + subKey, name, value);
    return value.Data;
  }

  // ---- The user ------------------------------------------------------------------------------
  template <class Form>
  void On(std::function<void(Form*)> step) {
    Steps.emplace_back(Form::StaticClass()->Name,
                       [step](TCustomForm* form) { step(static_cast<Form*>(form)); });
  }
  void Answer(int answer) { Answers.push_back(answer); }
  // The next file dialog chooses `path` ("" cancels).
  void Choose(const String& path) { FileAnswers.push_back(path); }
  // The class of the dialog each queued step answered, in order; an unanswered dialog's class
  // with "?" after it.
  std::vector<String> Shown;
  // "caption: text" of each message box.
  std::vector<String> Messages;
  // "title: file" of each answered file dialog.
  std::vector<String> FileDialogs;
  std::deque<std::pair<String, std::function<void(TCustomForm*)>>> Steps;
  std::deque<int> Answers;
  std::deque<String> FileAnswers;

  void InstallHooks() {
    QMHostHooks::THooks hooks;
    hooks.ModalStep = [this](TCustomForm* form) {
      if (Steps.empty() || form->ClassName() != Steps.front().first) return false;
      auto step = std::move(Steps.front().second);
      Steps.pop_front();
      Shown.push_back(form->ClassName());
      step(form);
      return true;
    };
    // A dialog left unanswered closes with mrCancel and is reported.
    hooks.Report = [this](const String& line) {
      if (line.rfind("modal ", 0) == 0) Shown.push_back(line.substr(6, line.find(':') - 6) + "?");
    };
    hooks.MessageBox = [this](const QMHostHooks::TMessageBoxRequest& request) {
      Messages.push_back(request.Caption + ": " + request.Text);
      if (Answers.empty()) return 0;
      const int answer = Answers.front();
      Answers.pop_front();
      return answer;
    };
    hooks.FileDialog = [this](TOpenDialog* dialog, bool&) {
      if (FileAnswers.empty()) return false;
      const String path = FileAnswers.front();
      FileAnswers.pop_front();
      FileDialogs.push_back(dialog->GetTitle() + ": " + path);
      if (path.empty()) return false;
      dialog->SetFileName(path);
      return true;
    };
    Scope = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }

  TTempFolder Folder;
  std::unique_ptr<TAddinFiles> Files;
  std::unique_ptr<QMHostHooks::TScope> Scope;
};
