/*
 * Keeps the rows of an open dataset in memory and gives typed, checked access to the current one.
 * Opening builds one field object per field definition and loads the rows through InternalLoad;
 * closing destroys both, so field pointers do not outlive the open state. The field objects hold
 * no values: each read and write goes back to the dataset, which picks the edit buffer, the row at
 * the cursor or a blank row. Changes follow Edit or Append, then field assignments, then Post,
 * which hands the buffer to InternalPost and loads the rows again. Navigation and filter changes
 * on an open dataset first end a pending edit through CheckBrowseMode.
 */
#include "db/DB.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <limits>

QM_DEFINE_CLASS(EDatabaseError)
QM_DEFINE_CLASS(TFieldDef, QM_PUBLISHED(TFieldDef, Name, GetName, SetName),
                QM_PUBLISHED_DEFAULT(TFieldDef, DataType, GetDataType, SetDataType, ftUnknown),
                QM_PUBLISHED_DEFAULT(TFieldDef, Size, GetSize, SetSize, 0))
QM_DEFINE_CLASS(TFieldDefs)
QM_DEFINE_CLASS(TIndexDef, QM_PUBLISHED(TIndexDef, Name, GetName, SetName),
                QM_PUBLISHED(TIndexDef, Fields, GetFields, SetFields),
                QM_PUBLISHED(TIndexDef, Options, GetOptions, SetOptions))
QM_DEFINE_CLASS(TIndexDefs)
QM_DEFINE_CLASS(TField)
QM_DEFINE_CLASS(TStringField)
QM_DEFINE_CLASS(TIntegerField)
QM_DEFINE_CLASS(TSmallintField)
QM_DEFINE_CLASS(TAutoIncField)
QM_DEFINE_CLASS(TDataSet)

namespace {

// The field class of each field type the model's datasets hold.
struct FieldClassEntry {
  // Pairs a field type with a function that makes its object. The field is made without an owner,
  // so the dataset's FFields list is what frees it.
  TFieldType Type;
  TField* (*Make)();
};
// A definition whose type has no entry here makes opening fail in CreateFields. A new entry also
// has to suit Matches, which compares Int for descendants of TIntegerField and Str for the rest.
constexpr FieldClassEntry FieldClasses[] = {
    {ftString, []() -> TField* { return new TStringField(nullptr); }},
    {ftSmallint, []() -> TField* { return new TSmallintField(nullptr); }},
    {ftInteger, []() -> TField* { return new TIntegerField(nullptr); }},
    {ftAutoInc, []() -> TField* { return new TAutoIncField(nullptr); }},
};

// Characters of UTF-8 text: every byte that does not continue a sequence starts one (a stray
// byte counts as a character of its own).
std::size_t CharacterCount(const String& s) noexcept {
  // Continuation bytes have the top bits 10 and are skipped. A two-byte letter C3 A9 counts once:
  // C3 & C0 is C0, while A9 & C0 is 80.
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The ';'-separated names of a key or index field list, trimmed; an empty part stays, so that
// it is reported as an unknown field.
std::vector<String> SplitFieldNames(const String& list) {
  // There is at least one name in the result: "A; B" gives "A" and "B", "A;" gives "A" and "", and
  // an empty list gives a single "".
  std::vector<String> names;
  std::size_t start = 0;
  while (true) {
    std::size_t end = list.find(';', start);
    names.push_back(SysUtils::Trim(list.substr(start, end == String::npos ? String::npos : end - start)));
    if (end == String::npos) break;
    start = end + 1;
  }
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
void TFieldDef::Assign(TPersistent* source) {
  // Copies only between field definitions; a source of another class, or null, fails the cast and
  // is left to the base class.
  if (auto* d = dynamic_cast<TFieldDef*>(source)) {
    FName = d->FName;
    FDataType = d->FDataType;
    FSize = d->FSize;
    return;
  }
  TCollectionItem::Assign(source);
}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType type, int size) {
  auto* d = static_cast<TFieldDef*>(TCollection::Add());
  d->SetName(name);
  d->SetDataType(type);
  d->SetSize(size);
  return d;
}

// Ignores case and returns the first match, or -1 when there is none.
int TFieldDefs::IndexOf(const String& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SysUtils::SameText(GetItem(i)->GetName(), name)) return i;
  return -1;
}

void TIndexDef::Assign(TPersistent* source) {
  if (auto* d = dynamic_cast<TIndexDef*>(source)) {
    FName = d->FName;
    FFields = d->FFields;
    FOptions = d->FOptions;
    return;
  }
  TCollectionItem::Assign(source);
}

TIndexDef* TIndexDefs::Add(const String& name, const String& fields, TIndexOptions options) {
  auto* d = static_cast<TIndexDef*>(TCollection::Add());
  d->SetName(name);
  d->SetFields(fields);
  d->SetOptions(options);
  return d;
}

int TIndexDefs::IndexOf(const String& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SysUtils::SameText(GetItem(i)->GetName(), name)) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
const TFieldValue& TField::CurrentValue() const { return FDataSet->ValueOf(this); }

// The state and read-only checks sit in SetFieldValue, so the setters of the field classes need
// only check the value itself.
void TField::StoreValue(TFieldValue value) { FDataSet->SetFieldValue(this, std::move(value)); }

void TField::FieldError(const String& message) const { FDataSet->DatabaseError(message); }

String TStringField::GetAsString() const { return CurrentValue().Str; }

// The limit counts characters, not bytes, so accented text is not refused for its longer encoding.
// The length is checked before the dataset's state: a text that is too long reports that even when
// no edit is in progress.
void TStringField::SetAsString(const String& value) {
  if (CharacterCount(value) > static_cast<std::size_t>(GetSize()))
    FieldError(SysUtils::Format(DBConsts::SFieldTooLong, {GetFieldName(), GetSize()}));
  TFieldValue v;
  v.Str = value;
  StoreValue(std::move(v));
}

Integer TStringField::GetAsInteger() const { return SysUtils::StrToInt(CurrentValue().Str); }

void TStringField::SetAsInteger(Integer value) { SetAsString(SysUtils::IntToStr(value)); }

Variant TStringField::GetValue() const { return Variant(CurrentValue().Str); }

void TStringField::SetValue(const Variant& value) { SetAsString(value.AsString()); }

String TIntegerField::GetAsString() const { return SysUtils::IntToStr(CurrentValue().Int); }

// Text goes through SetAsInteger so that it meets the same range check as a number.
void TIntegerField::SetAsString(const String& value) { SetAsInteger(SysUtils::StrToInt(value)); }

Integer TIntegerField::GetAsInteger() const {
  // The storage may hold a value of a wider column; it reads clamped, never wrapped.
  Int64 v = CurrentValue().Int;
  // With a 32-bit Integer, a stored 3000000000 reads as 2147483647, where a plain cast would give
  // -1294967296.
  return static_cast<Integer>(std::clamp<Int64>(v, std::numeric_limits<Integer>::min(),
                                                std::numeric_limits<Integer>::max()));
}

// Both bounds are allowed values. A value outside them raises ERangeError before the edit buffer
// is touched, so the old value stays.
void TIntegerField::SetAsInteger(Integer value) {
  if (value < FMinValue || value > FMaxValue)
    throw ERangeError(SysUtils::Format(DBConsts::SFieldRangeError,
                                       {value, GetFieldName(), FMinValue, FMaxValue}));
  TFieldValue v;
  v.Int = value;
  StoreValue(std::move(v));
}

Variant TIntegerField::GetValue() const { return Variant(GetAsInteger()); }

void TIntegerField::SetValue(const Variant& value) { SetAsInteger(value.AsInteger()); }

// ---------------------------------------------------------------------------------------------
TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldDefs(new TFieldDefs) {}

TDataSet::~TDataSet() {
  DestroyFields();
  delete FFieldDefs;
}

// Does not return, which is why callers go on without a return after it. A named dataset puts its
// name first, as in "Table1: message".
void TDataSet::DatabaseError(const String& message) const {
  if (GetName().empty()) throw EDatabaseError(message);
  throw EDatabaseError(GetName() + ": " + message);
}

void TDataSet::CheckActive() const {
  if (FState == dsInactive) DatabaseError(DBConsts::SDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (FState != dsInactive) DatabaseError(DBConsts::SDataSetOpen);
}

// Completes an opening that SetActive put off while the component was being read. The base call
// comes first because it ends the loading state; with csLoading still set, SetActive would only
// note the wish again.
void TDataSet::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

// While the component is loading, the request is only remembered, since properties that the
// opening depends on may not have been read yet. Setting the present state again does nothing.
void TDataSet::SetActive(bool active) {
  if (GetComponentState().Contains(csLoading)) {
    FStreamedActive = active;
    return;
  }
  if (active == GetActive()) return;
  if (!active) {
    // Closing drops an unposted edit without posting it. The fields go together with the rows, so
    // a caller must fetch them again after the next opening.
    FState = dsInactive;
    FRecords.clear();
    FEditBuffer.clear();
    FModified = false;
    FCursor = 0;
    FBof = FEof = true;
    DestroyFields();
    InternalClose();
    return;
  }
  // InternalOpen stands outside the try: if it fails, there is nothing here to undo and
  // InternalClose is not called. A later failure drops the rows and fields, closes the storage and
  // passes the exception on. FState changes only after all steps have succeeded, so a failed
  // opening leaves the dataset inactive.
  InternalOpen();
  try {
    CreateFields();
    InternalSetFilter(FFilterText, FFiltered);
    FRecords = InternalLoad();
  } catch (...) {
    FRecords.clear();
    DestroyFields();
    InternalClose();
    throw;
  }
  FState = dsBrowse;
  FCursor = 0;
  FBof = true;
  FEof = FRecords.empty();
}

// Builds the fields in definition order, with FFieldNo counting from 1. When a type is not
// supported, the fields made so far stay in FFields for the handler in SetActive to free.
// FEmptyBuffer gets one blank value per field, so that fields can be read while there are no rows.
void TDataSet::CreateFields() {
  DestroyFields();
  for (int i = 0; i < FFieldDefs->GetCount(); ++i) {
    const TFieldDef* def = FFieldDefs->GetItem(i);
    const auto* entry = std::find_if(std::begin(FieldClasses), std::end(FieldClasses),
                                     [&](const FieldClassEntry& e) { return e.Type == def->GetDataType(); });
    if (entry == std::end(FieldClasses))
      DatabaseError(SysUtils::Format(DBConsts::SFieldTypeNotSupported, {def->GetName()}));
    TField* f = entry->Make();
    f->FDataSet = this;
    f->FFieldName = def->GetName();
    f->FDataType = def->GetDataType();
    f->FSize = def->GetSize();
    f->FFieldNo = i + 1;
    FFields.push_back(f);
  }
  FEmptyBuffer.assign(FFields.size(), TFieldValue());
}

void TDataSet::DestroyFields() noexcept {
  for (TField* f : FFields) delete f;
  FFields.clear();
  FEmptyBuffer.clear();
}

TField* TDataSet::GetField(int index) const {
  if (index < 0 || index >= GetFieldCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FFields[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(const String& name) const {
  for (TField* f : FFields)
    if (SysUtils::SameText(f->GetFieldName(), name)) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError(SysUtils::Format(DBConsts::SFieldNotFound, {name}));
  return f;
}

// The edit buffer comes first, so a field reads back what was just assigned and an insert works
// with no rows loaded. The test for no rows must precede the last line, because FCursor is 0 then
// too. The reference lasts only until the buffer or the rows are replaced.
const TFieldValue& TDataSet::ValueOf(const TField* field) const {
  auto at = static_cast<std::size_t>(field->GetIndex());
  if (FState == dsEdit || FState == dsInsert) return FEditBuffer[at];
  if (FRecords.empty()) return FEmptyBuffer[at];
  return FRecords[static_cast<std::size_t>(FCursor)].Values[at];
}

void TDataSet::SetFieldValue(const TField* field, TFieldValue value) {
  if (FState != dsEdit && FState != dsInsert) DatabaseError(DBConsts::SNotEditing);
  if (field->GetReadOnly())
    DatabaseError(SysUtils::Format(DBConsts::SFieldReadOnly, {field->GetFieldName()}));
  FEditBuffer[static_cast<std::size_t>(field->GetIndex())] = std::move(value);
  FModified = true;
}

// ---------------------------------------------------------------------------------------------
void TDataSet::SetFilter(const String& text) {
  // With the dataset closed or the filter off, the text is only stored; SetActive or SetFiltered
  // hands it on later. Otherwise InternalSetFilter gets it before FFilterText changes, so a text
  // it rejects with an exception leaves the old one in place.
  if (FState == dsInactive || !FFiltered) {
    FFilterText = text;
    return;
  }
  CheckBrowseMode();
  InternalSetFilter(text, true);
  FFilterText = text;
  Reload(nullptr, 0);
  First();
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered == FFiltered) return;
  if (FState == dsInactive) {
    FFiltered = filtered;
    return;
  }
  CheckBrowseMode();
  InternalSetFilter(FFilterText, filtered);
  FFiltered = filtered;
  Reload(nullptr, 0);
  First();
}

// Replaces the rows and places the cursor: on the row with the given key if it is found, else at
// position, clamped to the rows there are. With position 2 and two rows left, the cursor goes to
// 1; with no rows it is 0.
void TDataSet::Reload(const Int64* key, int position) {
  // Loading into a local first keeps the present rows if InternalLoad throws.
  std::vector<TDataRecord> records = InternalLoad();
  FRecords = std::move(records);
  int n = static_cast<int>(FRecords.size());
  FCursor = std::clamp(position, 0, std::max(n - 1, 0));
  if (key) {
    auto it = std::find_if(FRecords.begin(), FRecords.end(),
                           [&](const TDataRecord& r) { return r.Key == *key; });
    if (it != FRecords.end()) FCursor = static_cast<int>(it - FRecords.begin());
  }
  FBof = FEof = FRecords.empty();
}

// Ends a pending edit before the cursor or the rows change: it is posted if a field was assigned
// and dropped if not, so an untouched Append leaves no record. Post can throw, and then the
// caller's operation does not take place.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    if (FModified) Post();
    else Cancel();
  }
}

void TDataSet::First() {
  CheckBrowseMode();
  FCursor = 0;
  FBof = true;
  FEof = FRecords.empty();
}

void TDataSet::Last() {
  CheckBrowseMode();
  FCursor = std::max(static_cast<int>(FRecords.size()) - 1, 0);
  FEof = true;
  FBof = FRecords.empty();
}

// Returns the signed number of rows actually moved. FEof and FBof are set only by an attempt to go
// past an end, not by arriving there. From row 1 of rows 0 to 2, MoveBy(1) returns 1 with FEof
// still false, and the next MoveBy(1) returns 0 and sets it, so a loop that runs until FEof also
// visits the last row.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
    FBof = FEof = false;
    int last = static_cast<int>(FRecords.size()) - 1;
    while (distance > 0) {
      if (FCursor >= last) {
        FEof = true;
        break;
      }
      ++FCursor;
      ++moved;
      --distance;
    }
    while (distance < 0) {
      if (FCursor <= 0) {
        FBof = true;
        break;
      }
      --FCursor;
      --moved;
      ++distance;
    }
  }
  return moved;
}

int TDataSet::GetRecordCount() const {
  CheckActive();
  return static_cast<int>(FRecords.size());
}

// A record being inserted counts, although it is not among the rows until it is posted.
bool TDataSet::IsEmpty() const {
  CheckActive();
  return FRecords.empty() && FState != dsInsert;
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  if (FRecords.empty()) {
    Reload(nullptr, 0);
    return;
  }
  // The key is copied because Reload replaces the rows it comes from. If the record is gone, the
  // cursor stays near its old position.
  Int64 key = FRecords[static_cast<std::size_t>(FCursor)].Key;
  Reload(&key, FCursor);
}

// ---------------------------------------------------------------------------------------------
bool TDataSet::Matches(const TDataRecord& record, const std::vector<TField*>& fields,
                       const std::vector<Variant>& values, TLocateOptions options) const {
  // All the fields have to match, and a null or empty wanted value matches nothing.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Variant& want = values[i];
    if (want.IsNull() || want.IsEmpty()) return false;
    const TFieldValue& have = record.Values[static_cast<std::size_t>(fields[i]->GetIndex())];
    // Whole numbers compare as Int64, without the clamping that GetAsInteger applies.
    if (fields[i]->InheritsFrom(TIntegerField::StaticClass())) {
      if (have.Int != want.AsInt64()) return false;
      continue;
    }
    String text = want.AsString();
    String stored = have.Str;
    // A partial key compares only the beginning: for the wanted "Qu", a stored "Quill" is cut to
    // "Qu". A stored text shorter than the wanted one is left as it is and does not match.
    if (options.Contains(loPartialKey) && stored.size() > text.size()) stored.resize(text.size());
    bool same = options.Contains(loCaseInsensitive) ? SysUtils::AnsiSameText(stored, text)
                                                    : stored == text;
    if (!same) return false;
  }
  return true;
}

bool TDataSet::Locate(const String& keyFields, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const String& keyFields, const std::vector<Variant>& keyValues,
                      TLocateOptions options) {
  // The search runs from the first row, not from the cursor, and stops at the first match. Without
  // a match the cursor is not moved by the search, but a pending edit has already been posted or
  // dropped here.
  CheckBrowseMode();
  std::vector<TField*> fields;
  for (const String& name : SplitFieldNames(keyFields)) fields.push_back(FieldByName(name));
  if (fields.size() != keyValues.size())
    DatabaseError(SysUtils::Format(DBConsts::SLocateValueCount,
                                   {static_cast<int>(fields.size()), static_cast<int>(keyValues.size())}));
  for (std::size_t r = 0; r < FRecords.size(); ++r) {
    if (Matches(FRecords[r], fields, keyValues, options)) {
      FCursor = static_cast<int>(r);
      FBof = FEof = false;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
void TDataSet::Append() {
  // The new record exists only in the edit buffer. The cursor does not move, so Cancel shows the
  // former row again.
  CheckBrowseMode();
  FEditBuffer.assign(FFields.size(), TFieldValue());
  FEditKey = 0;
  FModified = false;
  FState = dsInsert;
}

// Position makes no difference: where the new record appears is decided by the order in which
// InternalLoad returns the rows after Post.
void TDataSet::Insert() { Append(); }

void TDataSet::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) return;
  if (FRecords.empty()) {
    Insert();
    return;
  }
  // Editing works on a copy, so Cancel has only to discard it. The key is kept beside it to tell
  // InternalPost which record to change. With no rows, Edit has already turned into an insert
  // above.
  const TDataRecord& current = FRecords[static_cast<std::size_t>(FCursor)];
  FEditBuffer = current.Values;
  FEditKey = current.Key;
  FModified = false;
  FState = dsEdit;
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) DatabaseError(DBConsts::SNotEditing);
  // If InternalPost throws, the state and the buffer are untouched, so the user's values survive
  // for another try or a Cancel. The key it returns lets Reload find the record even when its
  // place has changed.
  Int64 key = InternalPost(FEditBuffer, FState == dsInsert, FEditKey);
  FState = dsBrowse;
  FEditBuffer.clear();
  FModified = false;
  Reload(&key, FCursor);
}

void TDataSet::Cancel() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  FState = dsBrowse;
  FEditBuffer.clear();
  FModified = false;
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting during an insert only abandons the new record; the row under the cursor stays.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecords.empty()) DatabaseError(DBConsts::SDataSetEmpty);
  // Unposted changes to the row are dropped rather than posted before it is deleted.
  Cancel();
  InternalDelete(FRecords[static_cast<std::size_t>(FCursor)].Key);
  // Keeping the position puts the cursor on the row that followed the deleted one, or on the new
  // last row if the last was deleted.
  Reload(nullptr, FCursor);
}
