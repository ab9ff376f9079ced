// Small features for the core's tests: a bare feature that answers a chosen set of the
// framework's interfaces, and a tool expert on the real base class. Both record what the core
// asks of them into a shared journal and can be told to raise at one step.
#pragma once

#include "core/QMExpert.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"

#include <memory>
#include <vector>

// What the features were asked, in order ("A.LoadSettings", "A.PrepareItem AMenuItem",
// "A.destroyed", ...).
using TJournal = std::vector<String>;

// A step at which a feature raises "<name> failed at <step>".
enum class TFailAt { Nothing, LoadSettings, GetIcon, PrepareItem };

// A feature that answers IQMEWizard and, when asked to, IQMEIDEEnhConfigIntf; or neither.
class TTestFeature : public TNotifierObject,
                     public virtual IQMEWizard,
                     public virtual IQMEIDEEnhConfigIntf {
 public:
  struct TOptions {
    bool Wizard = true;
    bool ConfigPage = false;
    TFailAt Fail = TFailAt::Nothing;
  };
  TTestFeature(String name, TOptions options, std::shared_ptr<TJournal> journal = nullptr);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  bool GetActive() override { return FActive; }
  void SetActive(bool value) override { FActive = value; }
  String GetIDString() override { return "Quillmate." + FName; }
  String GetName() override { return FName; }
  TWizardState GetState() override { return TWizardState{wsEnabled}; }
  void LoadSettings() override;
  void SaveSettings() override {}
  void Execute() override {}
  TForm* GetConfigPage(TComponent*) override { return nullptr; }
  String GetPageCaption() override { return FName; }

 protected:
  ~TTestFeature() override;

 private:
  String FName;
  TOptions FOptions;
  std::shared_ptr<TJournal> FJournal;
  bool FActive = true;
};

// A tool expert on TCustomQMExpert: its action is named "QM<name>" with caption <name>. It may
// have an icon resource, answer IQMEMenuItem (PrepareItem can also move the action's shortcut),
// and raise at one step.
class TTestExpert : public TCustomQMExpert, public virtual IQMEMenuItem {
 public:
  struct TOptions {
    String IconResID;
    bool MenuItem = false;
    TShortCut ShortCutInPrepare = 0;  // set on the action by PrepareItem when not 0
    TFailAt Fail = TFailAt::Nothing;
  };
  TTestExpert(String name, TOptions options, std::shared_ptr<TJournal> journal = nullptr);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  String GetRegPath() override { return FName; }
  String GetIDString() override { return "Quillmate." + FName; }
  String GetName() override { return FName; }
  void LoadSettings() override;
  bool GetIcon(TIcon*& icon) override;
  String GetIconResID() override { return FOptions.IconResID; }
  void PrepareItem(TMenuItem* item) override;
  TShortCut GetShortcut() override { return FAction->GetShortCut(); }

 protected:
  ~TTestExpert() override;

 private:
  void Note(const String& what) const;
  String FName;
  TOptions FOptions;
  std::shared_ptr<TJournal> FJournal;
};

// Registers a new feature and hands back a plain pointer to it (the registry holds it).
TTestFeature* RegisterFeature(bool enhancement, const String& name, TTestFeature::TOptions options,
                              std::shared_ptr<TJournal> journal = nullptr);
TTestExpert* RegisterExpert(const String& name, TTestExpert::TOptions options = {},
                            std::shared_ptr<TJournal> journal = nullptr);
