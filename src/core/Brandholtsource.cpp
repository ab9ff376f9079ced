#include "core/Brandholtsource.h"

#include "core/QMBuild.h"
#include "core/QMCheckGroupBox.h"
#include "core/QMDataModule.h"
#include "core/QMExpert.h"
#include "core/QMExperts.h"
#include "core/QMSplash.h"
#include "core/REEdit.h"
#include "enhancements/EditorEnh/QMEditorEnh.h"
#include "enhancements/FormDesigner/QMFormEnh.h"
#include "enhancements/MainWindow/QMMainEnh.h"
#include "enhancements/Misc/QMMisc.h"
#include "enhancements/ObjInsp/QMInspEnh.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/Favorites/QMFavorites.h"
#include "experts/Prefix/QMPrefix.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "experts/RCCompile/QMRCCompile.h"
#include "experts/RunNoDebug/QMRunNoDebug.h"
#include "experts/SwapEquation/QMSwapEquation.h"
#include "experts/WarpSearch/QMWarpSearch.h"
#include "ideaccess/QMOTALib.h"
#include "ota/ToolsAPI.h"
#include "win/Windows.h"

#include <type_traits>

// A build may add one unit after the add-in's own, named by QM_EXTRA_UNIT (a namespace with
// Initialize and Finalize). Only the test variants of the library do; the deliverables add none.
#ifdef QM_EXTRA_UNIT
#define QM_UNIT_TEXT2(Unit) #Unit
#define QM_UNIT_TEXT(Unit) QM_UNIT_TEXT2(Unit)
namespace QM_EXTRA_UNIT {
void Initialize();
void Finalize();
}  // namespace QM_EXTRA_UNIT
#define QM_EXTRA_UNIT_ENTRY \
  {QM_UNIT_TEXT(QM_EXTRA_UNIT), &QM_EXTRA_UNIT::Initialize, &QM_EXTRA_UNIT::Finalize},
#else
#define QM_EXTRA_UNIT_ENTRY
#endif

namespace {
// The units that do work at load, each after the units it uses, so the expert framework comes
// before every feature. QuillmateC6: QMExpert, QMSplash, QMDataModule, then the feature units
// in registration order (favorites, code format, run without debugger, prefix, property
// correction, wrap-around search, swap equation, resource compiler; object inspector, code
// editor, form designer, version information, main window). QuillmateC5: QMExpert, QMDataModule,
// the favorites and code format units, QMSplash, then the remaining feature units. One unit
// per line, so that the order reads down the page.
//
// Right after QMExpert, in both builds, come the units of the add-in's own controls, which make
// their classes known to the component stream reader (the class library's RegisterClass) so
// that the layouts read later may hold them, and take them out again before the library goes.
#define QM_UNIT(Unit) \
  { #Unit, &Unit::Initialize, &Unit::Finalize }
// clang-format off
[[maybe_unused]] const TUnitEntry UnitsC6[] = {
    QM_UNIT(QMExpert),
    QM_UNIT(QMCheckGroupBox),
    QM_UNIT(REEdit),
    QM_UNIT(QMSplash),
    QM_UNIT(QMDataModule),
    QM_UNIT(QMFavorites),
    QM_UNIT(QMCodeFormat),
    QM_UNIT(QMRunNoDebug),
    QM_UNIT(QMPrefix),
    QM_UNIT(QMCorProp),
    QM_UNIT(QMWarpSearch),
    QM_UNIT(QMSwapEquation),
    QM_UNIT(QMRCCompile),
    QM_UNIT(QMInspEnh),
    QM_UNIT(QMEditorEnh),
    QM_UNIT(QMFormEnh),
    QM_UNIT(QMMisc),
    QM_UNIT(QMMainEnh),
    QM_EXTRA_UNIT_ENTRY};
[[maybe_unused]] const TUnitEntry UnitsC5[] = {
    QM_UNIT(QMExpert),
    QM_UNIT(QMCheckGroupBox),
    QM_UNIT(REEdit),
    QM_UNIT(QMDataModule),
    QM_UNIT(QMFavorites),
    QM_UNIT(QMCodeFormat),
    QM_UNIT(QMSplash),
    QM_UNIT(QMRunNoDebug),
    QM_UNIT(QMPrefix),
    QM_UNIT(QMCorProp),
    QM_UNIT(QMWarpSearch),
    QM_UNIT(QMSwapEquation),
    QM_UNIT(QMRCCompile),
    QM_UNIT(QMInspEnh),
    QM_UNIT(QMEditorEnh),
    QM_UNIT(QMFormEnh),
    QM_UNIT(QMMisc),
    QM_UNIT(QMMainEnh),
    QM_EXTRA_UNIT_ENTRY};
// clang-format on
#undef QM_UNIT

// The list of this build; QM_EXPORT_UNITS needs an array, so the choice is made by reference.
constexpr auto& Units = []() -> auto& {
  if constexpr (QMBuild::IsIDE5)
    return UnitsC5;
  else
    return UnitsC6;
}
();
}  // namespace

QM_EXPORT_UNITS(Units)

namespace Brandholtsource {
int WizardIndex = -1;

void TerminateWizard() {
  TQMOTAWizardServices::RemoveWizard(WizardIndex);
}
}  // namespace Brandholtsource

extern "C" [[gnu::visibility("default")]] bool INITWIZARD0001(IBorlandIDEServices* services,
                                                              TWizardRegisterProc /*registerProc*/,
                                                              TWizardTerminateProc* terminate) {
  BorlandIDEServices = services;
  IntfPtr<IOTAWizard> wizard(new TQMExperts);
  Brandholtsource::WizardIndex = TQMOTAWizardServices::AddWizard(wizard);
  *terminate = &Brandholtsource::TerminateWizard;
  return true;
}

static_assert(std::is_same_v<decltype(&INITWIZARD0001), TWizardInitProc>,
              "the wizard entry has the IDE's signature");
