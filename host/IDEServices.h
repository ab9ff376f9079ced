// The IDE's services object: what BorlandIDEServices holds and what the IDE hands to an add-in's
// wizard entry point. One object answers every service of the Open Tools API the model offers,
// each as one of its interfaces, and keeps the IDE's registries of wizards and IDE notifiers.
//
// It answers the interface identifiers of the IDE version it runs as, and only those: running
// as IDE 6 it refuses the IDE-5 identifier of the general IDE services and running as IDE 5 the
// IDE-6 one, so an add-in built for the other IDE meets the conversion error it would meet there.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <vector>

class TIDEModel;

class TIDEServices : public TInterfacedObject,
                     public virtual IBorlandIDEServices,
                     public virtual IOTAServices,
                     public virtual IOTAWizardServices,
                     public virtual INTAServices {
  QM_CLASS(TIDEServices, TInterfacedObject)
 public:
  // `ide` is the IDE these services belong to; it must outlive every call but Detach.
  explicit TIDEServices(TIDEModel& ide);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // IOTAServices. Notifier indexes count from 0 in registration order and are never reused; a
  // null notifier is refused with -1. Removing releases the IDE's reference (no Destroyed call:
  // the one who removes it knows it goes); an index that holds no notifier does nothing.
  int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  // "Software\Borland\C++Builder\6.0" as IDE 6, "...\5.0" as IDE 5.
  String GetBaseRegistryKey() override;
  String GetProductIdentifier() override;
  void* GetParentHandle() override;

  // IOTAWizardServices: the same rules as the notifiers' indexes.
  int AddWizard(const IntfPtr<IOTAWizard>& wizard) override;
  void RemoveWizard(int index) override;

  // INTAServices: the IDE main form's action list, image list and main menu, and the tool bars
  // among the main form's components (null for a name of none).
  TCustomActionList* GetActionList() override;
  TCustomImageList* GetImageList() override;
  TMainMenu* GetMainMenu() override;
  TToolBar* GetToolBar(const String& toolBarName) override;

  // The IDE's side. Registered items in index order; removed ones are null.
  const std::vector<IntfPtr<IOTAWizard>>& GetWizards() const noexcept { return FWizards; }
  const std::vector<IntfPtr<IOTAIDENotifier>>& GetNotifiers() const noexcept { return FNotifiers; }
  int GetWizardCount() const noexcept;    // the live ones
  int GetNotifierCount() const noexcept;  // the live ones
  // Calls `visit` for each live notifier in registration order. A notifier removed during the
  // walk is not called afterwards; one added during the walk is not called this time.
  void ForEachNotifier(const std::function<void(IOTAIDENotifier&)>& visit);
  // Drops every registration (the IDE closing); the references are released in reverse order.
  void ReleaseAll();
  // Cuts the tie to the IDE when the IDE goes while add-ins still hold the object: from then
  // on every service raises EInvalidOperation.
  void Detach() noexcept { FIDE = nullptr; }

 private:
  TIDEModel& IDE() const;
  TIDEModel* FIDE;
  std::vector<IntfPtr<IOTAWizard>> FWizards;
  std::vector<IntfPtr<IOTAIDENotifier>> FNotifiers;
};

// The IDE's older expert interface. The current file is the front page's file once the IDE
// models editors; until then no file is open and the answer is "".
class THostToolServices : public TIToolServices {
  QM_CLASS(THostToolServices, TIToolServices)
 public:
  String GetCurrentFile() override { return String(); }
};
