// The class library's data-access unit DB: TDataSet, a cursor over the records of a table, and
// TField, one column of the cursor's current record; with the field and index definitions a
// table publishes.
//
// The model's dataset holds the records that pass its filter, in the order of its active index,
// as one list read from the storage when it opens and whenever the filter, the index or the
// stored rows change (Post, Delete, Refresh). The cursor is a position in that list; Bof and Eof
// follow the class library's rules (First sets Bof, Last sets Eof, a move that cannot be made
// sets the flag of its direction; an empty dataset has both). A storage class (TTinyTable)
// provides the records and stores the changes; everything else is here.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"

#include <vector>

class TDataSet;

QM_EXCEPTION(EDatabaseError, Exception)

// The field types of the class library, with their ordinals; the store keeps ftAutoInc,
// ftInteger, ftSmallint and ftString.
QM_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
        ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc)
QM_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert)
QM_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
using TLocateOptions = Set<TLocateOption>;
QM_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression,
        ixNonMaintained)
using TIndexOptions = Set<TIndexOption>;

// The unit's message texts.
namespace DBConsts {
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SFieldRangeError =
    "%d is not a valid value for field '%s'. The allowed range is %d to %d";
inline constexpr const char* SFieldTooLong = "Value of field '%s' is longer than %d characters";
inline constexpr const char* SLocateValueCount = "%d key fields but %d key values";
inline constexpr const char* SFieldTypeNotSupported = "Field '%s' is of a type not supported";
}  // namespace DBConsts

// ---------------------------------------------------------------------------------------------
// Field and index definitions: what a table's columns and indexes are, as collections a form
// layout can list. A table refreshes them from its storage when it opens.
class TFieldDef : public TCollectionItem {
  QM_CLASS(TFieldDef, TCollectionItem)
 public:
  explicit TFieldDef(TCollection* collection) : TCollectionItem(collection) {}
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override { return FName; }

  const String& GetName() const noexcept { return FName; }
  void SetName(const String& name) { FName = name; }
  TFieldType GetDataType() const noexcept { return FDataType; }
  void SetDataType(TFieldType type) noexcept { FDataType = type; }
  int GetSize() const noexcept { return FSize; }
  void SetSize(int size) noexcept { FSize = size; }

 private:
  String FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
};

class TFieldDefs : public TCollection {
  QM_CLASS(TFieldDefs, TCollection)
 public:
  TFieldDefs() : TCollection(TFieldDef::StaticClass()) {}
  TFieldDef* GetItem(int index) const { return static_cast<TFieldDef*>(TCollection::GetItem(index)); }
  TFieldDef* Add(const String& name, TFieldType type, int size = 0);
  // The position of the definition of that name, ignoring case, or -1.
  int IndexOf(const String& name) const;
};

class TIndexDef : public TCollectionItem {
  QM_CLASS(TIndexDef, TCollectionItem)
 public:
  explicit TIndexDef(TCollection* collection) : TCollectionItem(collection) {}
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override { return FName; }

  const String& GetName() const noexcept { return FName; }
  void SetName(const String& name) { FName = name; }
  // The indexed fields, separated by ';'.
  const String& GetFields() const noexcept { return FFields; }
  void SetFields(const String& fields) { FFields = fields; }
  TIndexOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TIndexOptions options) noexcept { FOptions = options; }

 private:
  String FName;
  String FFields;
  TIndexOptions FOptions;
};

class TIndexDefs : public TCollection {
  QM_CLASS(TIndexDefs, TCollection)
 public:
  TIndexDefs() : TCollection(TIndexDef::StaticClass()) {}
  TIndexDef* GetItem(int index) const { return static_cast<TIndexDef*>(TCollection::GetItem(index)); }
  TIndexDef* Add(const String& name, const String& fields, TIndexOptions options);
  int IndexOf(const String& name) const;  // ignoring case; -1 when absent
};

// ---------------------------------------------------------------------------------------------
// One value of a record: integer fields keep theirs in Int, string fields in Str.
struct TFieldValue {
  Int64 Int = 0;
  String Str;
  friend bool operator==(const TFieldValue&, const TFieldValue&) = default;
};
using TRecordBuffer = std::vector<TFieldValue>;

// A column of the dataset's current record. A dataset makes its fields when it opens and frees
// them when it closes, so a field is valid only while its dataset stays open. Reading a field
// of an empty dataset gives "" or 0. Writing needs the dataset in dsEdit or dsInsert
// (EDatabaseError "Dataset not in edit or insert mode"); a read-only field refuses every write.
class TField : public TComponent {
  QM_CLASS(TField, TComponent)
 public:
  explicit TField(TComponent* owner) : TComponent(owner) {}

  TDataSet* GetDataSet() const noexcept { return FDataSet; }
  const String& GetFieldName() const noexcept { return FFieldName; }
  TFieldType GetDataType() const noexcept { return FDataType; }
  int GetSize() const noexcept { return FSize; }
  // The position in the record, from 1.
  int GetFieldNo() const noexcept { return FFieldNo; }
  int GetIndex() const noexcept { return FFieldNo - 1; }
  bool GetReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) noexcept { FReadOnly = v; }

  virtual String GetAsString() const = 0;
  virtual void SetAsString(const String& value) = 0;
  virtual Integer GetAsInteger() const = 0;
  virtual void SetAsInteger(Integer value) = 0;
  // The value as a variant of the field's kind (varInteger or varString); setting converts
  // a variant as Variant's conversions do (EVariantError when it does not convert).
  virtual Variant GetValue() const = 0;
  virtual void SetValue(const Variant& value) = 0;

 protected:
  // The field's value in the dataset's current record (or the record being edited).
  const TFieldValue& CurrentValue() const;
  // Stores a value into the record being edited (checks the state and read-only).
  void StoreValue(TFieldValue value);
  [[noreturn]] void FieldError(const String& message) const;

 private:
  friend class TDataSet;
  TDataSet* FDataSet = nullptr;
  String FFieldName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FFieldNo = 0;
  bool FReadOnly = false;
};

// A text of at most Size characters (UTF-8 code points, counted as the bytes that do not
// continue a sequence). A longer value is refused (EDatabaseError), never cut: a cut path would
// name another file. As an integer it reads and writes its decimal text.
class TStringField : public TField {
  QM_CLASS(TStringField, TField)
 public:
  explicit TStringField(TComponent* owner) : TField(owner) {}
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  Integer GetAsInteger() const override;  // EConvertError for a text that is not a number
  void SetAsInteger(Integer value) override;
  Variant GetValue() const override;
  void SetValue(const Variant& value) override;
};

// An integer within [MinValue, MaxValue]; a value outside raises ERangeError. As a text it
// reads and writes its decimal digits (EConvertError for a text that is not a number).
class TIntegerField : public TField {
  QM_CLASS(TIntegerField, TField)
 public:
  explicit TIntegerField(TComponent* owner) : TField(owner) {}
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  Integer GetAsInteger() const override;
  void SetAsInteger(Integer value) override;
  Variant GetValue() const override;
  void SetValue(const Variant& value) override;
  Int64 GetMinValue() const noexcept { return FMinValue; }
  Int64 GetMaxValue() const noexcept { return FMaxValue; }

 protected:
  void SetRange(Int64 lo, Int64 hi) noexcept {
    FMinValue = lo;
    FMaxValue = hi;
  }

 private:
  Int64 FMinValue = -2147483648LL;
  Int64 FMaxValue = 2147483647LL;
};

class TSmallintField : public TIntegerField {
  QM_CLASS(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner) { SetRange(-32768, 32767); }
};

// The store assigns the value when a new record is posted; it is read-only.
class TAutoIncField : public TIntegerField {
  QM_CLASS(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetReadOnly(true); }
};

// ---------------------------------------------------------------------------------------------
// The dataset. States: dsInactive (closed), dsBrowse, dsEdit (changing the current record),
// dsInsert (a new record, not stored yet). Operations on a closed dataset raise EDatabaseError
// "Cannot perform this operation on a closed dataset"; messages name the dataset
// ("TblFavorites: ...") when it has a component name.
//
// Moving the cursor, Locate, Refresh and changing the filter first leave dsEdit/dsInsert as the
// class library does (CheckBrowseMode: a modified record is posted, an unmodified one dropped).
// Close drops an unposted record.
class TDataSet : public TComponent {
  QM_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* owner);
  // A storage class closes the dataset in its own destructor: closing needs its part.
  ~TDataSet() override;

  // Opening reads the records; a failure leaves the dataset closed. While the dataset is being
  // read from a form layout, Active is kept and applied once loading ends.
  bool GetActive() const noexcept { return FState != dsInactive; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState GetState() const noexcept { return FState; }
  bool GetModified() const noexcept { return FModified; }

  // The filter text and its switch. While the dataset is open and filtered, setting either
  // re-reads the records and puts the cursor on the first; a text the storage does not accept
  // raises and changes nothing. An empty text passes every record.
  const String& GetFilter() const noexcept { return FFilterText; }
  void SetFilter(const String& text);
  bool GetFiltered() const noexcept { return FFiltered; }
  void SetFiltered(bool filtered);

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records (negative: back); answers how many it moved.
  int MoveBy(int distance);
  bool GetBof() const noexcept { return FBof; }
  bool GetEof() const noexcept { return FEof; }
  int GetRecordCount() const;
  bool IsEmpty() const;
  // Re-reads the records, keeping the cursor on its record when that is still there.
  void Refresh();

  int GetFieldCount() const noexcept { return static_cast<int>(FFields.size()); }
  // Fields[index]; EListError out of range.
  TField* GetField(int index) const;
  // The field of that name, ignoring case: null (FindField) or EDatabaseError
  // "Field 'X' not found" (FieldByName) when there is none, also on a closed dataset.
  TField* FindField(const String& name) const;
  TField* FieldByName(const String& name) const;
  TFieldDefs* GetFieldDefs() const noexcept { return FFieldDefs; }
  void SetFieldDefs(TFieldDefs* defs) { FFieldDefs->Assign(defs); }

  // Moves to the first record, among those passing the filter and in index order, whose key
  // fields (one name or several separated by ';') hold the values given, in the same order.
  // Without options the match is exact and case-sensitive; loCaseInsensitive compares texts
  // ignoring case, loPartialKey lets a text value match the start of a field. Answers whether
  // one was found; the cursor stays where it was otherwise. An unknown field raises
  // EDatabaseError; a value that does not convert to its field's kind raises EVariantError; a
  // Null or unassigned value matches nothing.
  bool Locate(const String& keyFields, const Variant& keyValue, TLocateOptions options = {});
  bool Locate(const String& keyFields, const std::vector<Variant>& keyValues,
              TLocateOptions options = {});

  // A new record with every field empty (0 or ""), in dsInsert. The model's index decides
  // where the record stands once posted, so Insert and Append differ in nothing.
  void Append();
  void Insert();
  // The current record in dsEdit; on an empty dataset, a new record (as the class library).
  void Edit();
  // Stores the record being edited or inserted, as one change of the storage, and returns to
  // dsBrowse with the cursor on it (when it passes the filter; otherwise the cursor keeps its
  // position, moved back when the list became shorter). A failure raises and keeps the state,
  // so the record can be posted again or cancelled. In dsBrowse: "Dataset not in edit or
  // insert mode".
  void Post();
  // Drops the record being edited or inserted; the cursor is where it was.
  void Cancel();
  // Removes the current record from the storage; the cursor then stands on the record that
  // followed it (or the last). In dsInsert it cancels; on an empty dataset it raises.
  void Delete();
  void CheckBrowseMode();

 protected:
  // One record read from the storage: its key (the identity the storage knows it by) and its
  // values in field order.
  struct TDataRecord {
    Int64 Key = 0;
    TRecordBuffer Values;
  };

  // Opens the storage and fills FieldDefs; raises to refuse, leaving nothing open.
  virtual void InternalOpen() = 0;
  // Closes the storage; never raises.
  virtual void InternalClose() noexcept = 0;
  // Makes `text` the storage's filter when `filtered`, or no filter; raises (changing nothing)
  // for a text it does not read. Called while open.
  virtual void InternalSetFilter(const String& text, bool filtered) = 0;
  // The records passing the filter, in index order.
  virtual std::vector<TDataRecord> InternalLoad() = 0;
  // Stores a new record (`inserting`) or the changed record of that key; answers its key.
  virtual Int64 InternalPost(const TRecordBuffer& values, bool inserting, Int64 key) = 0;
  virtual void InternalDelete(Int64 key) = 0;

  // Re-reads the records: the cursor goes to the record of `key` when given and present, else
  // to `position` (clamped to the list).
  void Reload(const Int64* key, int position);
  void CheckActive() const;
  void CheckInactive() const;
  [[noreturn]] void DatabaseError(const String& message) const;
  void Loaded() override;

 private:
  friend class TField;
  const TFieldValue& ValueOf(const TField* field) const;
  void SetFieldValue(const TField* field, TFieldValue value);
  void CreateFields();
  void DestroyFields() noexcept;
  bool Matches(const TDataRecord& record, const std::vector<TField*>& fields,
               const std::vector<Variant>& values, TLocateOptions options) const;

  TDataSetState FState = dsInactive;
  bool FStreamedActive = false;
  String FFilterText;
  bool FFiltered = false;
  TFieldDefs* FFieldDefs;
  std::vector<TField*> FFields;
  std::vector<TDataRecord> FRecords;
  int FCursor = 0;
  bool FBof = true;
  bool FEof = true;
  TRecordBuffer FEditBuffer;  // dsEdit and dsInsert
  Int64 FEditKey = 0;         // dsEdit: the key of the record being changed
  bool FModified = false;
  TRecordBuffer FEmptyBuffer;  // what the fields read on an empty dataset
};
