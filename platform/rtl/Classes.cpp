#include "rtl/Classes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <numeric>

// TStream::WriteComponent/ReadComponent, the DefineProperties of TPersistent and TStrings,
// TComponent's ReadState/WriteState/GetChildren and TCollection with its items belong to the
// component stream unit and are defined there.

QM_DEFINE_CLASS(TPersistent)
QM_DEFINE_CLASS(TList)
QM_DEFINE_CLASS(TObjectList)
QM_DEFINE_CLASS(TInterfaceList)
QM_DEFINE_CLASS(TStrings)
QM_DEFINE_CLASS(TStringList)
QM_DEFINE_CLASS(TComponent, QM_PUBLISHED(TComponent, Name, GetName, SetName),
                QM_PUBLISHED(TComponent, Tag, GetTag, SetTag))
QM_DEFINE_CLASS(TCollectionItem)
QM_DEFINE_CLASS(TCollection)

namespace {

constexpr const char* SAssignError = "Cannot assign a %s to a %s";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";

String Fmt(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  String r(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(r.data(), r.size() + 1, fmt, args);
  va_end(args);
  return r;
}

unsigned char Fold(char c) noexcept {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The model's locale: ASCII letters compare without case; every other byte by its value.
int CompareTextFolded(const String& a, const String& b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The case-sensitive comparison of the model's locale, as the system's word sort orders
// text: letters first by their folded value, so "a" < "B", and only strings equal without
// case are told apart by case, lower case first ("a" < "A").
int CompareStrLocale(const String& a, const String& b) noexcept {
  if (int r = CompareTextFolded(a, b)) return r;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
  return 0;
}

bool SameTextFolded(const String& a, const String& b) noexcept {
  return a.size() == b.size() && CompareTextFolded(a, b) == 0;
}

// Applies a sort order given as a permutation of indexes: result[i] = items[order[i]].
template <class T>
void ApplyOrder(std::vector<T>& items, const std::vector<int>& order) {
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (int i : order) sorted.push_back(std::move(items[static_cast<std::size_t>(i)]));
  items = std::move(sorted);
}

// Begins an update of a string list and ends it on every path.
class UpdateGuard {
 public:
  explicit UpdateGuard(TStrings* s) : FStrings(s) { FStrings->BeginUpdate(); }
  ~UpdateGuard() { FStrings->EndUpdate(); }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  TStrings* FStrings;
};

}  // namespace

// =============================================================================================
// TPersistent

void TPersistent::Assign(TPersistent* source) {
  if (source)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  String sourceName = source ? source->ClassName() : String("nil");
  throw EConvertError(Fmt(SAssignError, sourceName.c_str(), ClassName().c_str()));
}

String TPersistent::GetNamePath() {
  String result = ClassName();
  if (TPersistent* owner = GetOwnerPersistent()) {
    String s = owner->GetNamePath();
    if (!s.empty()) result = s + "." + result;
  }
  return result;
}

// =============================================================================================
// TList
//
// Notify is called for non-null items only: lnAdded after an item went in, lnDeleted after it
// left the list (so a handler that frees it never finds it listed), lnExtracted for Extract.

TList::~TList() = default;

void TList::Error(const char* fmt, int value) { throw EListError(Fmt(fmt, value)); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(RtlConsts::SListIndexError, index);
}

void TList::SetCount(int n) {
  if (n < 0) Error(RtlConsts::SListCountError, n);
  if (n > GetCount())
    FItems.resize(static_cast<std::size_t>(n), nullptr);
  else
    for (int i = GetCount() - 1; i >= n; --i) Delete(i);
}

void TList::SetCapacity(int n) {
  if (n < GetCount()) Error(SListCapacityError, n);
  if (n > GetCapacity()) {
    FItems.reserve(static_cast<std::size_t>(n));
  } else if (n < GetCapacity()) {
    std::vector<void*> items;
    items.reserve(static_cast<std::size_t>(n));
    items.assign(FItems.begin(), FItems.end());
    FItems.swap(items);
  }
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = FItems[static_cast<std::size_t>(index)];
  if (old == item) return;
  FItems[static_cast<std::size_t>(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

int TList::Add(void* item) {
  int index = GetCount();
  FItems.push_back(item);
  if (item) Notify(item, lnAdded);
  return index;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > GetCount()) Error(RtlConsts::SListIndexError, index);
  FItems.insert(FItems.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void* item = FItems[static_cast<std::size_t>(index)];
  FItems.erase(FItems.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  if (item) Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(const void* item) const noexcept {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Deletes last first, each item notified, then gives the memory back.
void TList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]);
}

// Moves without notifications: the item stays in the list.
void TList::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(to);
  CheckIndex(from);
  void* item = FItems[static_cast<std::size_t>(from)];
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, item);
}

void* TList::First() const { return Get(0); }
void* TList::Last() const { return Get(GetCount() - 1); }

void TList::Pack() {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (!FItems[static_cast<std::size_t>(i)]) Delete(i);
}

// A stable sort that calls `compare` on the items as they stand; a compare that raises leaves
// the list as it was.
void TList::Sort(int (*compare)(void* a, void* b)) {
  if (!compare || GetCount() < 2) return;
  std::vector<int> order(FItems.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]) < 0;
  });
  ApplyOrder(FItems, order);
}

void TList::Notify(void*, TListNotification) {}

// =============================================================================================
// TObjectList

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
  if (FOwnsObjects && action == lnDeleted) delete static_cast<TObject*>(item);
  TList::Notify(item, action);
}

// =============================================================================================
// TInterfaceList

IntfPtr<IInterface> TInterfaceList::Get(int index) const {
  if (index < 0 || index >= GetCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FItems[static_cast<std::size_t>(index)];
}

void TInterfaceList::Put(int index, IInterface* item) {
  if (index < 0 || index >= GetCount()) TList::Error(RtlConsts::SListIndexError, index);
  FItems[static_cast<std::size_t>(index)] = IntfPtr<IInterface>(item);
}

int TInterfaceList::Add(IInterface* item) {
  FItems.emplace_back(item);
  return GetCount() - 1;
}

void TInterfaceList::Insert(int index, IInterface* item) {
  if (index < 0 || index > GetCount()) TList::Error(RtlConsts::SListIndexError, index);
  FItems.insert(FItems.begin() + index, IntfPtr<IInterface>(item));
}

// The reference is taken out of the list before it is released, so a Release that reaches
// back into the list finds it consistent.
void TInterfaceList::Delete(int index) {
  if (index < 0 || index >= GetCount()) TList::Error(RtlConsts::SListIndexError, index);
  IntfPtr<IInterface> item = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
}

int TInterfaceList::Remove(IInterface* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TInterfaceList::IndexOf(IInterface* item) const noexcept {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

void TInterfaceList::Clear() {
  std::vector<IntfPtr<IInterface>> items;
  items.swap(FItems);
}

void TInterfaceList::Exchange(int a, int b) {
  if (a < 0 || a >= GetCount()) TList::Error(RtlConsts::SListIndexError, a);
  if (b < 0 || b >= GetCount()) TList::Error(RtlConsts::SListIndexError, b);
  std::swap(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]);
}

IntfPtr<IInterface> TInterfaceList::First() const { return Get(0); }
IntfPtr<IInterface> TInterfaceList::Last() const { return Get(GetCount() - 1); }

// =============================================================================================
// TStrings

void TStrings::Put(int index, const String& s) {
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const String& s) {
  int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* obj) {
  int index = Add(s);
  PutObject(index, obj);
  return index;
}

void TStrings::AddStrings(TStrings* strings) {
  if (!strings) return;
  UpdateGuard guard(this);
  int n = strings->GetCount();  // counted once: adding a list to itself doubles it
  for (int i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::InsertObject(int index, const String& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

void TStrings::Exchange(int a, int b) {
  UpdateGuard guard(this);
  String s = Get(a);
  TObject* o = GetObject(a);
  Put(a, Get(b));
  PutObject(a, GetObject(b));
  Put(b, s);
  PutObject(b, o);
}

void TStrings::Move(int from, int to) {
  if (from == to) return;
  UpdateGuard guard(this);
  String s = Get(from);
  TObject* o = GetObject(from);
  Delete(from);
  InsertObject(to, s, o);
}

int TStrings::IndexOf(const String& s) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0, n = GetCount(); i < n; ++i) {
    String s = Get(i);
    std::size_t p = s.find('=');
    if (p != String::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

bool TStrings::Equals(const TStrings* other) const {
  if (!other) return false;
  int n = GetCount();
  if (n != other->GetCount()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

String TStrings::GetName(int index) const {
  String s = Get(index);
  std::size_t p = s.find('=');
  return p == String::npos ? String() : s.substr(0, p);
}

// The part after the first '='; "" for a line without one (the whole line is a name then).
String TStrings::GetValueFromIndex(int index) const {
  if (index < 0) return String();
  String s = Get(index);
  std::size_t p = s.find('=');
  return p == String::npos ? String() : s.substr(p + 1);
}

String TStrings::GetValue(const String& name) const {
  int i = IndexOfName(name);
  return i < 0 ? String() : GetValueFromIndex(i);
}

// A name without a line gets one added as a whole ("name=value"): adding an empty line first
// and replacing it would leave that empty line behind in a sorted list, which refuses Put.
void TStrings::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0)
      Add(name + "=" + value);
    else
      Put(i, name + "=" + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::GetText() const {
  String result;
  for (int i = 0, n = GetCount(); i < n; ++i) {
    result += Get(i);
    result += "\r\n";
  }
  return result;
}

void TStrings::SetText(const String& text) {
  UpdateGuard guard(this);
  Clear();
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n && text[p] != '\0') {
    std::size_t start = p;
    while (p < n && text[p] != '\0' && text[p] != '\r' && text[p] != '\n') ++p;
    Add(text.substr(start, p - start));
    if (p < n && text[p] == '\r') ++p;
    if (p < n && text[p] == '\n') ++p;
  }
}

namespace {

// Writes every item, separated by the delimiter. An item holding a byte up to ' ', the quote
// character or the delimiter is quoted with inner quotes doubled; a list of one empty item is
// written as two quotes (other empty items are written as nothing and read back as empty).
String ComposeDelimited(const TStrings& list, char delimiter, char quoteChar) {
  int n = list.GetCount();
  if (n == 1 && list.Get(0).empty()) return String(2, quoteChar);
  String result;
  for (int i = 0; i < n; ++i) {
    String s = list.Get(i);
    bool quote = std::any_of(s.begin(), s.end(), [&](char c) {
      return static_cast<unsigned char>(c) <= ' ' || c == quoteChar || c == delimiter;
    });
    if (i > 0) result += delimiter;
    if (!quote) {
      result += s;
      continue;
    }
    result += quoteChar;
    for (char c : s) {
      result += c;
      if (c == quoteChar) result += c;
    }
    result += quoteChar;
  }
  return result;
}

// Reads items separated by the delimiter or by blanks (bytes 1..' '), blanks around items
// skipped. A quoted item runs to its closing quote (doubled quotes stand for one; an item
// without its closing quote runs to the end); an unquoted one ends at a blank or the
// delimiter. A delimiter at the very end adds an empty item. A byte 0 ends the text.
void ParseDelimited(TStrings& list, const String& text, char delimiter, char quoteChar) {
  UpdateGuard guard(&list);
  list.Clear();
  const std::size_t n = std::min(text.find('\0'), text.size());
  auto at = [&](std::size_t i) -> unsigned char {
    return i < n ? static_cast<unsigned char>(text[i]) : 0;
  };
  auto blank = [&](std::size_t i) { return at(i) >= 1 && at(i) <= ' '; };
  std::size_t p = 0;
  while (blank(p)) ++p;
  while (p < n) {
    String s;
    if (text[p] == quoteChar) {
      ++p;
      while (p < n) {
        if (text[p] == quoteChar) {
          ++p;
          if (p >= n || text[p] != quoteChar) break;
        }
        s += text[p++];
      }
    } else {
      std::size_t start = p;
      while (at(p) > ' ' && text[p] != delimiter) ++p;
      s = text.substr(start, p - start);
    }
    list.Add(s);
    while (blank(p)) ++p;
    if (p < n && text[p] == delimiter) {
      if (p + 1 >= n) list.Add(String());
      do ++p;
      while (blank(p));
    }
  }
}

}  // namespace

String TStrings::GetDelimitedText() const { return ComposeDelimited(*this, FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const String& text) {
  ParseDelimited(*this, text, FDelimiter, FQuoteChar);
}
// CommaText is DelimitedText with ',' and '"', whatever the list's own delimiter and quote.
String TStrings::GetCommaText() const { return ComposeDelimited(*this, ',', '"'); }
void TStrings::SetCommaText(const String& text) { ParseDelimited(*this, text, ',', '"'); }

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::SaveToFile(const String& fileName) {
  TMemoryStream bytes;
  SaveToStream(&bytes);
  bytes.SaveToFile(fileName);
}

// Reads the rest of the stream, from its position to its end, as Text.
void TStrings::LoadFromStream(TStream* stream) {
  UpdateGuard guard(this);
  Int64 size = stream->GetSize() - stream->GetPosition();
  String s;
  if (size > 0) {
    if (size > 0x7FFFFFFF) throw EReadError(RtlConsts::SReadError);
    s.resize(static_cast<std::size_t>(size));
    Longint got = stream->Read(s.data(), static_cast<Longint>(size));
    s.resize(static_cast<std::size_t>(std::max<Longint>(got, 0)));
  }
  SetText(s);
}

void TStrings::SaveToStream(TStream* stream) {
  String s = GetText();
  stream->WriteBuffer(s.data(), static_cast<Longint>(s.size()));
}

// Copies the strings and their objects (and the delimiter and quote character) of another
// string list; assigning a list to itself changes nothing.
void TStrings::Assign(TPersistent* source) {
  if (auto* strings = dynamic_cast<TStrings*>(source)) {
    if (strings == this) return;
    UpdateGuard guard(this);
    Clear();
    FDelimiter = strings->FDelimiter;
    FQuoteChar = strings->FQuoteChar;
    AddStrings(strings);
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

int TStrings::CompareStrings(const String& a, const String& b) const {
  return CompareTextFolded(a, b);
}

void TStrings::SetUpdateState(bool) {}

// =============================================================================================
// TStringList
//
// Every change is wrapped in Changing/Changed; both fire their event only outside
// BeginUpdate/EndUpdate. The first BeginUpdate fires Changing and the last EndUpdate Changed,
// whether or not anything changed in between, as the class library does.

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount())
    throw EStringListError(Fmt(RtlConsts::SListIndexError, index));
}

String TStringList::Get(int index) const {
  CheckIndex(index);
  return FList[static_cast<std::size_t>(index)].Str;
}

void TStringList::Put(int index, const String& s) {
  if (FSorted) throw EStringListError(RtlConsts::SSortedListError);
  CheckIndex(index);
  Changing();
  FList[static_cast<std::size_t>(index)].Str = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FList[static_cast<std::size_t>(index)].Obj;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  FList[static_cast<std::size_t>(index)].Obj = obj;
  Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

// On a sorted list the string goes where it belongs; a string already there is, by
// Duplicates, ignored (its index returned, its object kept), accepted, or refused.
int TStringList::AddObject(const String& s, TObject* obj) {
  int index = GetCount();
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError(RtlConsts::SDuplicateString);
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const String& s) {
  if (FSorted) throw EStringListError(RtlConsts::SSortedListError);
  if (index < 0 || index > GetCount())
    throw EStringListError(Fmt(RtlConsts::SListIndexError, index));
  InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const String& s, TObject* obj) {
  Changing();
  FList.insert(FList.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FList.erase(FList.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<Item>().swap(FList);
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  Changing();
  std::swap(FList[static_cast<std::size_t>(a)], FList[static_cast<std::size_t>(b)]);
  Changed();
}

// A sorted list refuses before anything moves (deleting first and then failing to insert
// would lose the line).
void TStringList::Move(int from, int to) {
  if (FSorted && from != to) throw EStringListError(RtlConsts::SSortedListError);
  TStrings::Move(from, to);
}

int TStringList::IndexOf(const String& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

// With dupAccept the first of equal strings is found.
bool TStringList::Find(const String& s, int& index) const {
  bool found = false;
  int lo = 0, hi = GetCount() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[static_cast<std::size_t>(mid)].Str, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->FList[static_cast<std::size_t>(a)].Str,
                                list->FList[static_cast<std::size_t>(b)].Str);
  });
}

// Sorts an unsorted list (a sorted one is in order already). The compare sees the list as it
// was before the sort, by index; a compare that raises leaves the list unchanged.
void TStringList::CustomSort(int (*compare)(TStringList* list, int a, int b)) {
  if (FSorted || !compare || GetCount() < 2) return;
  std::vector<int> order(FList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(this, a, b) < 0; });
  Changing();
  ApplyOrder(FList, order);
  Changed();
}

void TStringList::SetSorted(bool v) {
  if (v == FSorted) return;
  if (v) Sort();
  FSorted = v;
}

// A sorted list is sorted again under the new rule, so Find keeps working.
void TStringList::SetCaseSensitive(bool v) {
  if (v == FCaseSensitive) return;
  FCaseSensitive = v;
  if (FSorted) {
    FSorted = false;
    try {
      Sort();
    } catch (...) {
      FSorted = true;
      throw;
    }
    FSorted = true;
  }
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  return FCaseSensitive ? CompareStrLocale(a, b) : CompareTextFolded(a, b);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// =============================================================================================
// TComponent
//
// Invariants: a component is in its owner's FComponents exactly when its FOwner is that owner;
// FFreeNotifies links are mutual (a in b's list exactly when b is in a's), except that
// components of one owner are never linked (the owner's broadcast tells them).

bool IsValidIdent(const String& name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// Sets csDestroying on this and what it owns; tells every component on its free-notification
// list (dropping each link before the call, so a Notification that does not call the
// inherited one still leaves nobody pointing here); frees owned components last first; then
// leaves its owner, which tells itself and its components. Overrides of Notification in a
// class derived from this one are not reached from here any more (C++ has destroyed that
// part); the owner's and the other components' are.
TComponent::~TComponent() {
  Destroying();
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& back = other->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const String& name) {
  if (FName == name) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(Fmt(RtlConsts::SInvalidName, name.c_str()));
  if (FOwner)
    FOwner->ValidateRename(this, FName, name);
  else
    ValidateRename(nullptr, FName, name);
  ChangeName(name);
}

TComponent* TComponent::GetComponent(int index) const {
  if (index < 0 || index >= GetComponentCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::GetComponentIndex() const {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Moves this component within its owner's list; the index is clamped to the list.
void TComponent::SetComponentIndex(int index) {
  int current = GetComponentIndex();
  if (current < 0) return;
  auto& list = FOwner->FComponents;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (index == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(const String& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameTextFolded(c->FName, name)) return c;
  return nullptr;
}

// Takes `component` over as an owned component. Its name must be free among this one's
// components (EComponentError, nothing changed, otherwise); a component owned elsewhere
// leaves that owner first, so it is never listed twice (and never freed twice).
void TComponent::InsertComponent(TComponent* component) {
  if (!component) return;
  if (component->FOwner == this) return;
  component->ValidateContainer(this);
  ValidateRename(component, String(), component->FName);
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  Insert(component);
  if (FComponentState.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

// Tells this component and its components (while `component` is still listed), then lets it
// go. A component owned by another is left alone.
void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  ValidateRename(component, component->FName, String());
  Notification(component, opRemove);
  Remove(component);
}

// Frees the owned components, last first. One on a free-notification list leaves through
// RemoveComponent, so this component and its other components hear of it; the others are
// taken out quietly.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    if (instance->FComponentState.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    delete instance;
  }
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState << csDestroying;
  // Every owned component at every depth, with a list of its own: owners can nest as deep as
  // the items of a menu.
  std::vector<TComponent*> pending(FComponents.begin(), FComponents.end());
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (c->FComponentState.Contains(csDestroying)) continue;
    c->FComponentState << csDestroying;
    pending.insert(pending.end(), c->FComponents.begin(), c->FComponents.end());
  }
}

// Links this component and `component` both ways: whichever goes first tells the other.
// Components of one owner are not linked: the owner tells them of each other.
void TComponent::FreeNotification(TComponent* component) {
  if (!component) return;
  if (!FOwner || component->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(component);
      component->FreeNotification(this);
    }
  }
  FComponentState << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                      FFreeNotifies.end());
  auto& back = component->FFreeNotifies;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::SetDesigning(bool designing) {
  SetComponentStateFlag(csDesigning, designing);
  for (TComponent* c : FComponents) c->SetDesigning(designing);
}

void TComponent::Loaded() { FComponentState >> csLoading; }

void TComponent::SetComponentStateFlag(TComponentStateItem flag, bool on) {
  if (on)
    FComponentState << flag;
  else
    FComponentState >> flag;
}

// Drops the free-notification link to a component that goes, then passes the news to every
// owned component. The list is walked from its end and the index kept inside it, so a
// component that leaves (or is freed) during the walk is not missed or touched again.
void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  int i = GetComponentCount() - 1;
  while (i >= 0) {
    FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
    --i;
    if (i >= GetComponentCount()) i = GetComponentCount() - 1;
  }
}

// A new name must not be taken by another component of this one (ignoring case; a change of
// case alone is allowed). A designing component asks its owner as well.
void TComponent::ValidateRename(TComponent* component, const String& curName,
                                const String& newName) {
  if (component && !SameTextFolded(curName, newName) && FindComponent(newName))
    throw EComponentError(Fmt(RtlConsts::SDuplicateName, newName.c_str()));
  if (FComponentState.Contains(csDesigning) && FOwner)
    FOwner->ValidateRename(component, curName, newName);
}

void TComponent::Insert(TComponent* c) {
  FComponents.push_back(c);
  c->FOwner = this;
}

void TComponent::Remove(TComponent* c) {
  c->FOwner = nullptr;
  // A component is listed once; searched from the end, where the owner frees first.
  auto at = std::find(FComponents.rbegin(), FComponents.rend(), c);
  if (at != FComponents.rend()) FComponents.erase(std::next(at).base());
}

// =============================================================================================
// The class registry
//
// Names compare ignoring case. Registering a class registers its ancestors up to TPersistent
// as well. A different class registered under a name already taken replaces the earlier one:
// a library loaded again brings new class information for the same classes.

namespace {
std::map<String, TClass>& ClassRegistry() {
  static std::map<String, TClass> registry;
  return registry;
}
String RegistryKey(const char* name) {
  String key(name);
  for (char& c : key) c = static_cast<char>(Fold(c));
  return key;
}
}  // namespace

namespace Classes {

void RegisterClass(TClass cls) {
  auto& registry = ClassRegistry();
  for (TClass c = cls; c; c = c->Parent) {
    String key = RegistryKey(c->Name);
    auto it = registry.find(key);
    if (it != registry.end() && it->second == c) break;
    registry[key] = c;
    if (c == TPersistent::StaticClass()) break;
    if (!c->Parent || !c->Parent->InheritsFrom(TPersistent::StaticClass())) break;
  }
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
  if (!cls) return;
  auto& registry = ClassRegistry();
  auto it = registry.find(RegistryKey(cls->Name));
  if (it != registry.end() && it->second == cls) registry.erase(it);
}

TClass GetClass(const String& name) {
  auto& registry = ClassRegistry();
  auto it = registry.find(RegistryKey(name.c_str()));
  return it == registry.end() ? nullptr : it->second;
}

TClass FindClass(const String& name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound(Fmt(RtlConsts::SClassNotFound, name.c_str()));
  return c;
}

}  // namespace Classes
