// The run-time's Classes unit: TPersistent, lists, string lists, streams, TComponent with
// ownership and free notification, collections, and the class registry the component stream
// reader creates classes from. (TComponent lives here, as in the class library, because the
// component stream needs it; the controls built on it are in vcl/.)
//
// Streaming of components (TFiler, TReader, TWriter, the text form of form files) is in Filer.h.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <functional>
#include <vector>

class TFiler;
class TReader;
class TWriter;
class TStream;
class TComponent;

// ---------------------------------------------------------------------------------------------
class TPersistent : public TObject {
  QM_CLASS(TPersistent, TObject)
 public:
  // Copies `source` into this object: asks source->AssignTo(this); raises EConvertError
  // "Cannot assign a <source class> to a <this class>" (or "nil") when neither side knows how.
  virtual void Assign(TPersistent* source);
  virtual String GetNamePath();
  // Non-published data a class streams itself (a string list's "Strings", for instance).
  virtual void DefineProperties(TFiler* filer);
  virtual TPersistent* GetOwnerPersistent() { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
};

// ---------------------------------------------------------------------------------------------
// Lists. Indexes count from 0; an index out of range raises EListError
// "List index out of bounds (%d)".
enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  QM_CLASS(TList, TObject)
 public:
  TList() = default;
  ~TList() override;

  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  void SetCount(int n);  // new entries are null
  int GetCapacity() const noexcept { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int n);
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);  // index it had, or -1
  void* Extract(void* item);
  int IndexOf(const void* item) const noexcept;
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void* First() const;
  void* Last() const;
  void Pack();  // removes null entries
  void Sort(int (*compare)(void* a, void* b));
  const std::vector<void*>& Items() const noexcept { return FItems; }

  [[noreturn]] static void Error(const char* fmt, int value);

 protected:
  virtual void Notify(void* item, TListNotification action);

 private:
  void CheckIndex(int index) const;
  std::vector<void*> FItems;
};

// Owns its objects unless told otherwise: Delete, Remove, Clear and destruction free them;
// Extract hands one back without freeing it.
class TObjectList : public TList {
  QM_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  // Keeps a component owner (a pointer) from converting to the flag, so the class information
  // makes a new list that owns its objects.
  explicit TObjectList(TComponent*) = delete;
  // Frees the owned objects (the base destructor can no longer reach this class's Notify).
  ~TObjectList() override;
  bool GetOwnsObjects() const noexcept { return FOwnsObjects; }
  void SetOwnsObjects(bool v) noexcept { FOwnsObjects = v; }
  TObject* GetItem(int index) const { return static_cast<TObject*>(Get(index)); }
  void SetItem(int index, TObject* obj) { Put(index, obj); }
  int Add(TObject* obj) { return TList::Add(obj); }
  void Insert(int index, TObject* obj) { TList::Insert(index, obj); }
  int Remove(TObject* obj) { return TList::Remove(obj); }
  TObject* Extract(TObject* obj) { return static_cast<TObject*>(TList::Extract(obj)); }
  int IndexOf(const TObject* obj) const noexcept { return TList::IndexOf(obj); }

 protected:
  void Notify(void* item, TListNotification action) override;

 private:
  bool FOwnsObjects;
};

class TInterfaceList : public TInterfacedObject {
  QM_CLASS(TInterfaceList, TInterfacedObject)
 public:
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  IntfPtr<IInterface> Get(int index) const;
  void Put(int index, IInterface* item);
  int Add(IInterface* item);
  void Insert(int index, IInterface* item);
  void Delete(int index);
  int Remove(IInterface* item);
  int IndexOf(IInterface* item) const noexcept;
  void Clear();
  void Exchange(int a, int b);
  IntfPtr<IInterface> First() const;
  IntfPtr<IInterface> Last() const;

 private:
  std::vector<IntfPtr<IInterface>> FItems;
};

// ---------------------------------------------------------------------------------------------
// Streams. Sizes and positions are byte counts; ReadBuffer/WriteBuffer raise EReadError
// ("Stream read error") / EWriteError when fewer bytes move than asked.
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

inline constexpr Word fmCreate = 0xFFFF;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
  QM_CLASS(TStream, TObject)
 public:
  virtual Longint Read(void* buffer, Longint count) = 0;
  virtual Longint Write(const void* buffer, Longint count) = 0;
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
  Int64 GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(Int64 pos) { Seek(pos, soBeginning); }
  virtual Int64 GetSize();
  virtual void SetSize(Int64 size);
  void ReadBuffer(void* buffer, Longint count);
  void WriteBuffer(const void* buffer, Longint count);
  // Copies `count` bytes from `source` (all of it from its start when count is 0); returns the count.
  Int64 CopyFrom(TStream* source, Int64 count);
  // The component stream ("TPF0") of one component and what it owns; see Filer.h.
  void WriteComponent(TComponent* instance);
  TComponent* ReadComponent(TComponent* instance);
};

class TCustomMemoryStream : public TStream {
  QM_CLASS(TCustomMemoryStream, TStream)
 public:
  Longint Read(void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  const Byte* GetMemory() const noexcept { return FData.data(); }
  Byte* GetMemory() noexcept { return FData.data(); }
  void SaveToStream(TStream* stream);
  // Replaces the file whole or not at all (SettingsIO::WriteFileAtomically); a failure raises
  // EFCreateError "Cannot create file <name>: <reason>" and leaves the old file as it was.
  void SaveToFile(const String& fileName);

 protected:
  std::vector<Byte> FData;
  Int64 FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  QM_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  Longint Write(const void* buffer, Longint count) override;
  void SetSize(Int64 size) override;
  void Clear();
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const String& fileName);
};

// A file opened with fmCreate, or with fmOpenRead/fmOpenWrite/fmOpenReadWrite (share flags are
// accepted and ignored). Failure raises EFCreateError "Cannot create file <name>" or EFOpenError
// "Cannot open file <name>".
class TFileStream : public TStream {
  QM_CLASS(TFileStream, TStream)
 public:
  TFileStream(const String& fileName, Word mode);
  ~TFileStream() override;
  Longint Read(void* buffer, Longint count) override;
  Longint Write(const void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 size) override;
  const String& GetFileName() const noexcept { return FFileName; }

 private:
  String FFileName;
  int FHandle = -1;
};

class TStringStream : public TStream {
  QM_CLASS(TStringStream, TStream)
 public:
  explicit TStringStream(String data = String()) : FDataString(std::move(data)) {}
  Longint Read(void* buffer, Longint count) override;
  Longint Write(const void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 size) override;
  const String& GetDataString() const noexcept { return FDataString; }
  String ReadString(Longint count);
  void WriteString(const String& s);

 private:
  String FDataString;
  Int64 FPosition = 0;
};

// ---------------------------------------------------------------------------------------------
// String lists.
//
// Text: reading joins every line with CR LF after it (also after the last). Writing splits at
// CR LF, CR or LF; a final line break adds no empty line; a byte 0 ends the text.
// Names and values: a line "name=value"; names compare ignoring case; the first line of a name
// wins; setting a value to "" deletes that name's line.
// CommaText/DelimitedText follow the class library's quoting: an item holding a space, the
// delimiter, the quote character or a control character is quoted, with quotes doubled.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  QM_CLASS(TStrings, TPersistent)
 public:
  ~TStrings() override = default;

  virtual int GetCount() const = 0;
  virtual String Get(int index) const = 0;
  virtual void Put(int index, const String& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  String operator[](int index) const { return Get(index); }
  String Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }

  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* obj);
  void Append(const String& s) { Add(s); }
  virtual void AddStrings(TStrings* strings);
  virtual void Insert(int index, const String& s) = 0;
  void InsertObject(int index, const String& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int a, int b);
  virtual void Move(int from, int to);

  virtual int IndexOf(const String& s) const;  // compares as the list does (TStringList: CaseSensitive)
  int IndexOfName(const String& name) const;
  int IndexOfObject(const TObject* obj) const;
  bool Equals(const TStrings* other) const;

  String GetName(int index) const;  // Names[i]: the part before '=', or "" without one
  String GetValueFromIndex(int index) const;
  String GetValue(const String& name) const;  // Values[name]
  void SetValue(const String& name, const String& value);

  virtual String GetText() const;
  virtual void SetText(const String& text);
  String GetCommaText() const;
  void SetCommaText(const String& text);
  String GetDelimitedText() const;
  void SetDelimitedText(const String& text);
  char GetDelimiter() const noexcept { return FDelimiter; }
  void SetDelimiter(char c) noexcept { FDelimiter = c; }
  char GetQuoteChar() const noexcept { return FQuoteChar; }
  void SetQuoteChar(char c) noexcept { FQuoteChar = c; }

  virtual void LoadFromFile(const String& fileName);
  // Writes SaveToStream's bytes, replacing the file whole or not at all (as
  // TCustomMemoryStream::SaveToFile).
  virtual void SaveToFile(const String& fileName);
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToStream(TStream* stream);

  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }

 protected:
  // Case rule of IndexOf/IndexOfName/Find for this list: ignoring case unless overridden.
  virtual int CompareStrings(const String& a, const String& b) const;
  virtual void SetUpdateState(bool updating);

 private:
  int FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
};

class TStringList : public TStrings {
  QM_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  ~TStringList() override;

  int GetCount() const override { return static_cast<int>(FList.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  int Add(const String& s) override;
  int AddObject(const String& s, TObject* obj) override;
  void Insert(int index, const String& s) override;  // EStringListError on a sorted list
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  void Move(int from, int to) override;  // EStringListError on a sorted list, nothing changed
  int IndexOf(const String& s) const override;

  // Binary search of a sorted list: true and the index when found, else false and the index
  // where it would go.
  virtual bool Find(const String& s, int& index) const;
  virtual void Sort();
  void CustomSort(int (*compare)(TStringList* list, int a, int b));

  bool GetSorted() const noexcept { return FSorted; }
  void SetSorted(bool v);
  TDuplicates GetDuplicates() const noexcept { return FDuplicates; }
  void SetDuplicates(TDuplicates d) noexcept { FDuplicates = d; }
  bool GetCaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool v);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  int CompareStrings(const String& a, const String& b) const override;
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Item {
    String Str;
    TObject* Obj = nullptr;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, const String& s, TObject* obj);
  std::vector<Item> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// Components.
enum TOperation { opInsert, opRemove };
QM_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning,
        csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = Set<TComponentStateItem>;

using TGetChildProc = std::function<void(TComponent* child)>;

// A component owns the components created with it as owner and frees them, last first, when it
// is freed. Names are unique among an owner's components, compared ignoring case; an invalid
// or duplicate name raises EComponentError and leaves the old name. Free notification: every
// component told through FreeNotification receives Notification(this, opRemove) before this
// component goes; the owner's own components are told as well.
class TComponent : public TPersistent {
  QM_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* GetOwner() const noexcept { return FOwner; }
  TPersistent* GetOwnerPersistent() override { return FOwner; }
  const String& GetName() const noexcept { return FName; }
  virtual void SetName(const String& name);
  NativeInt GetTag() const noexcept { return FTag; }
  void SetTag(NativeInt tag) noexcept { FTag = tag; }

  int GetComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TComponent* GetComponent(int index) const;  // Components[i]
  int GetComponentIndex() const;
  void SetComponentIndex(int index);
  // An owned component of that name, ignoring case; null for "" or no match.
  TComponent* FindComponent(const String& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();
  void Destroying();

  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  TComponentState GetComponentState() const noexcept { return FComponentState; }
  void SetDesigning(bool designing);
  String GetNamePath() override { return FName; }

  // Streaming hooks (see Filer.h).
  virtual void Loaded();
  virtual void ReadState(TReader* reader);
  virtual void WriteState(TWriter* writer);
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* /*parent*/) {}
  void SetComponentStateFlag(TComponentStateItem flag, bool on);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void ValidateRename(TComponent* component, const String& curName, const String& newName);
  // The check of a component about to be inserted into this one (as its owner, or as its parent
  // control); raising refuses it. ValidateContainer asks `container` to check this component.
  virtual void ValidateInsert(TComponent* /*component*/) {}
  virtual void ValidateContainer(TComponent* container) { container->ValidateInsert(this); }
  virtual void ChangeName(const String& newName) { FName = newName; }
  friend class TComponentAccess;

 private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  TComponent* FOwner = nullptr;
  String FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
};

// True when `name` is a valid identifier: a letter or '_' first, then letters, digits or '_'.
bool IsValidIdent(const String& name);

// ---------------------------------------------------------------------------------------------
// Collections: items owned by their collection, streamed as a list of items.
class TCollection;

class TCollectionItem : public TPersistent {
  QM_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollection* GetCollection() const noexcept { return FCollection; }
  void SetCollection(TCollection* c);
  int GetIndex() const;
  void SetIndex(int index);
  int GetID() const noexcept { return FID; }
  virtual String GetDisplayName() const;
  String GetNamePath() override;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  QM_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(TClass itemClass);
  ~TCollection() override;
  TClass GetItemClass() const noexcept { return FItemClass; }
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  TCollectionItem* GetItem(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  void Assign(TPersistent* source) override;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

 protected:
  virtual void Update(TCollectionItem* /*item*/) {}

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  TClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};

// ---------------------------------------------------------------------------------------------
// The class registry of the component stream reader: only registered classes can be read.
namespace Classes {
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
TClass GetClass(const String& name);   // null when not registered (ignoring case)
TClass FindClass(const String& name);  // EClassNotFound "Class %s not found" when not registered
}  // namespace Classes
