/*
 * Builds the settings page from its embedded layout and passes values between its controls and its
 * callers. The layout is registered during static initialization, and the constructor then binds
 * the controls to the fields, which the getters and setters use unchecked. Settings live in the
 * controls themselves; the page's own format list is only refilled on request.
 */
#include "enhancements/Misc/QMFrmMisc.h"

#include "core/QMCheckGroupBox.h"
#include "core/QMLayouts.h"
#include "enhancements/Misc/QMMisc.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <cstddef>

QM_DEFINE_CLASS(TFormMisc)

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFrmMisc, "enhancements/Misc/QMFrmMisc.dfm");

// The resource name is the form class name in capitals, so renaming the class means changing it
// here too.
const TResourceRegistration Layout(HInstance, {{RT_RCDATA, "TFORMMISC", qm_layout_QMFrmMisc,
                                                QMLayouts::SizeOf(qm_layout_QMFrmMisc,
                                                                  qm_layout_QMFrmMisc_end)}});
}  // namespace

TFormMisc::TFormMisc(TComponent* owner) : TForm(owner), FTimeFormats(new TStringList) {
  // dupIgnore takes effect only in a sorted list, so these settings belong together.
  FTimeFormats->SetSorted(true);
  FTimeFormats->SetCaseSensitive(false);
  FTimeFormats->SetDuplicates(dupIgnore);
  // The control pointers are null until this call, so nothing may touch them earlier.
  InitInheritedComponent({QM_FIELD(bvlFrame), QM_FIELD(gbVersionInfo), QM_FIELD(cgbIncludeTime),
                          QM_FIELD(lblTimeFormat), QM_FIELD(cbTimeFormat), QM_FIELD(chbAutoinc),
                          QM_FIELD(chkSynProductVer)});
  // Switching the build number on is only possible in the registry: the box stays disabled
  // whatever a layout says.
  chbAutoinc->SetEnabled(false);
}

TFormMisc::~TFormMisc() = default;

bool TFormMisc::GetAutoIncBuildNo() const {
  return chbAutoinc->GetChecked();
}

void TFormMisc::SetAutoIncBuildNo(bool value) {
  chbAutoinc->SetChecked(value);
}

bool TFormMisc::GetIncludeTime() const {
  return cgbIncludeTime->GetChecked();
}

void TFormMisc::SetIncludeTime(bool value) {
  cgbIncludeTime->SetChecked(value);
}

bool TFormMisc::GetSynProductVer() const {
  return chkSynProductVer->GetChecked();
}

void TFormMisc::SetSynProductVer(bool value) {
  chkSynProductVer->SetChecked(value);
}

// Blanks count only for the emptiness test: " hh:nn" comes back with its blank.
String TFormMisc::GetTimeFormat() const {
  const String text = cbTimeFormat->GetText();
  return SysUtils::Trim(text).empty() ? String(QMMisc::DefaultTimeFormat) : text;
}

void TFormMisc::SetTimeFormat(const String& format) {
  cbTimeFormat->SetText(format);
}

void TFormMisc::SetTimeFormats(TStrings* formats) {
  TStrings* items = cbTimeFormat->GetItems();
  const String text = cbTimeFormat->GetText();
  items->Clear();
  if (formats) items->AddStrings(formats);
  // Changing the list does not change what the box shows.
  cbTimeFormat->SetText(text);
}

// Each call refills the same list, so callers copy what they keep. With "hh:nn" listed and "HH:NN"
// typed, the Add is ignored and "hh:nn" stays.
TStringList* TFormMisc::GetTimeFormats() {
  FTimeFormats->Clear();
  FTimeFormats->AddStrings(cbTimeFormat->GetItems());
  const String text = cbTimeFormat->GetText();
  if (!SysUtils::Trim(text).empty()) FTimeFormats->Add(text);
  return FTimeFormats.get();
}
