/*
 * Owns one string list for the component's whole life; setting it copies lines into that list, and
 * a null source empties it.
 */
#include "thirdparty/StrHlder.h"

QM_DEFINE_CLASS(TStrHolder, QM_PUBLISHED(TStrHolder, Strings, GetStrings, SetStrings))

namespace {
const bool registeredClasses = (Classes::RegisterClasses({TStrHolder::StaticClass()}), true);
}  // namespace

TStrHolder::TStrHolder(TComponent* owner) : TComponent(owner), FStrings(new TStringList) {}

TStrHolder::~TStrHolder() {
  delete FStrings;
}

void TStrHolder::SetStrings(TStrings* value) {
  if (value)
    FStrings->Assign(value);
  else
    FStrings->Clear();
}
