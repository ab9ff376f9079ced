// Unit QMProbe: the one extra unit of the test variants of the library (QuillmateC6Probe.so,
// QuillmateC5Probe.so), which scenarios load in place of the deliverables. Nothing of it ships.
//
// At load it does what a feature unit does first: it reads the add-in's registry path, which
// asks the IDE for its general services under this build's identifier, so a library loaded by
// the other IDE version fails here with the conversion error. It writes the path it read to
// "<path>Probe\RegPath" for the script to print, and how many times this image of the library
// initialized its units to "<path>Probe\Loads" (1 whenever each load maps the library afresh).
// Then, unless "InstallProbe" is off, it registers the tool expert "Probe" (action "QMProbe",
// caption "Probe"), whose command opens "probe.txt" in the shell (a recorded call).
// "ProbeFailAt=LoadSettings" in "Quillmate.ini" makes that expert raise "Probe failed to load"
// while the experts load.
#include "core/QMExpert.h"
#include "ideaccess/Qmiolib.h"
#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "win/ShellApi.h"

namespace {
// Set when the library is mapped, never reset by the unit: a library that stays mapped between
// loads counts on.
int gInitializations = 0;

class TProbeExpert : public TCustomQMExpert {
 public:
  explicit TProbeExpert(bool failLoading) : FFailLoading(failLoading) {
    FAction->SetName("QMProbe");
    FAction->SetCaption("Probe");
    FAction->SetOnExecute(TNotifyEvent(this, &TProbeExpert::Run));
  }
  String GetRegPath() override { return "Probe"; }
  String GetIDString() override { return "Quillmate.Probe"; }
  String GetName() override { return "Probe"; }
  void LoadSettings() override {
    if (FFailLoading) throw Exception("Probe failed to load");
    TCustomQMExpert::LoadSettings();
  }

 private:
  void Run(TObject*) {
    ShellApi::ShellExecute(nullptr, "open", "probe.txt", String(), String(), SW_SHOWNORMAL);
  }
  bool FFailLoading;
};
}  // namespace

namespace QMProbe {
void Initialize() {
  const String path = QMExpert::GetQMRegPath();
  {
    TRegIniFile registry(path);
    registry.WriteString("Probe", "RegPath", path);
    registry.WriteInteger("Probe", "Loads", ++gInitializations);
  }
  if (!QMExpert::TurnOnExpert("InstallProbe")) return;
  String failAt;
  {
    TIniFile ini(Qmiolib::GetDllPath() + QMExpert::SwitchFileName);
    failAt = ini.ReadString(QMExpert::SwitchSection, "ProbeFailAt", String());
  }
  QMExpert::RegisterQMExpert(
      IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TProbeExpert(failAt == "LoadSettings"))));
}

void Finalize() {}
}  // namespace QMProbe
