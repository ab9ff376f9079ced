// Arbitrary bytes into the component stream reader: as a run of root components (several in
// one stream), read into an existing root, through the stand-alone value readers, and into the
// text converter, whose text must then parse. Any exception other than the run-time's own
// (a bad_alloc from a forged length, say) escapes and is reported as a crash.
#include "rtl/Filer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Used both as a single value (Color) and as the element type of a set (Colors), so one
// enumeration exercises both encodings.
QM_ENUM(TFzColor, fzRed, fzGreen, fzBlue)

class TFzItem : public TCollectionItem {
  QM_CLASS(TFzItem, TCollectionItem)
 public:
  explicit TFzItem(TCollection* c) : TCollectionItem(c) {}
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  TComponent* GetTarget() const { return FTarget; }
  void SetTarget(TComponent* v) { FTarget = v; }

 private:
  String FCaption;
  // Not owned: the item only stores the pointer and never deletes it.
  TComponent* FTarget = nullptr;
};

class TFzFont : public TPersistent {
  QM_CLASS(TFzFont, TPersistent)
 public:
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  int GetSize() const { return FSize; }
  void SetSize(int v) { FSize = v; }

 private:
  String FName;
  int FSize = 0;
};

// Declared ahead because TFzThing holds a pointer to its panel, while the panel derives from
// TFzThing.
class TFzPanel;

// A component with one published property for each kind of value under test: scalars, sets,
// strings, nested objects, a collection, a component reference, an event and a binary block.
class TFzThing : public TComponent {
  QM_CLASS(TFzThing, TComponent)
 public:
  explicit TFzThing(TComponent* owner) : TComponent(owner), FItems(TFzItem::StaticClass()) {}
  // Takes this object out of its panel's Kids, which would otherwise keep a dangling pointer.
  ~TFzThing() override { SetParentComponent(nullptr); }
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  TFzColor GetColor() const { return FColor; }
  void SetColor(TFzColor v) { FColor = v; }
  Set<TFzColor> GetColors() const { return FColors; }
  void SetColors(Set<TFzColor> v) { FColors = v; }
  int GetCount() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  Word GetWidth() const { return FWidth; }
  void SetWidth(Word v) { FWidth = v; }
  Int64 GetBig() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float GetSmall() const { return FSmall; }
  void SetSmall(float v) { FSmall = v; }
  char GetLetter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  // These three getters hand out addresses of members, so callers fill the objects in place and
  // must not delete them.
  TFzFont* GetFont() { return &FFont; }
  TStrings* GetLines() { return &FLines; }
  TCollection* GetItems() { return &FItems; }
  TFzThing* GetBuddy() const { return FBuddy; }
  void SetBuddy(TFzThing* v) { FBuddy = v; }
  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent v) { FOnClick = v; }
  void Clicked(TObject*) {}

  // True even while Parent is null; TFzPanel narrows this to its real state, so a panel can stand
  // as a root.
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* parent) override;
  void DefineProperties(TFiler* filer) override {
    // The last argument says whether there is data to write, so an empty FData leaves no Data
    // entry in the stream.
    filer->DefineBinaryProperty("Data", TStreamProc([this](TStream* s) {
                                  FData.resize(static_cast<std::size_t>(s->GetSize()));
                                  // An empty vector's data() may be null, so a zero-length block
                                  // is not read at all.
                                  if (!FData.empty())
                                    s->ReadBuffer(FData.data(), static_cast<Longint>(FData.size()));
                                }),
                                TStreamProc([this](TStream* s) {
                                  s->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
                                }),
                                !FData.empty());
  }
  // Not owned. While it is set, this object stands exactly once in that panel's Kids;
  // SetParentComponent and the panel's destructor keep the two sides in step.
  TFzPanel* Parent = nullptr;

 private:
  bool FFlag = false;
  TFzColor FColor = fzRed;
  Set<TFzColor> FColors;
  int FCount = 0;
  Word FWidth = 0;
  Int64 FBig = 0;
  double FRatio = 0;
  float FSmall = 0;
  char FLetter = 0;
  String FTitle;
  TFzFont FFont;
  TStringList FLines;
  TCollection FItems;
  TFzThing* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  std::vector<Byte> FData;
};

class TFzPanel : public TFzThing {
  QM_CLASS(TFzPanel, TFzThing)
 public:
  explicit TFzPanel(TComponent* owner) : TFzThing(owner) {}
  ~TFzPanel() override {
    // The kids are detached, not deleted. A kid destroyed later would otherwise erase itself from
    // a Kids vector that no longer exists.
    for (TFzThing* kid : Kids) kid->Parent = nullptr;
  }
  bool HasParent() const override { return Parent != nullptr; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    TFzThing::GetChildren(proc, root);
    // Passes on only the kids owned by the root being written; a kid with another owner stays in
    // Kids but is left out.
    for (TFzThing* kid : Kids)
      if (kid->GetOwner() == root) proc(kid);
  }
  std::vector<TFzThing*> Kids;
};

void TFzThing::SetParentComponent(TComponent* parent) {
  // Unlinking comes first, so setting the same panel again moves the object to the end of Kids
  // instead of listing it twice.
  if (Parent) std::erase(Parent->Kids, this);
  // The class check makes the static_cast valid; a null parent, a non-panel or the object itself
  // leaves it without a parent. Only direct self-parenting is caught here: with A in B, putting B
  // in A still passes.
  Parent = parent && parent != this && parent->InheritsFrom(TFzPanel::StaticClass())
               ? static_cast<TFzPanel*>(parent)
               : nullptr;
  if (Parent) Parent->Kids.push_back(this);
}

}  // namespace

// The tables tie the property names found in a stream to getters and setters. Font, Lines and
// Items have no setter, as their contents are changed through the returned object.
QM_DEFINE_CLASS(TFzItem, QM_PUBLISHED(TFzItem, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TFzItem, Target, GetTarget, SetTarget))
QM_DEFINE_CLASS(TFzFont, QM_PUBLISHED(TFzFont, Name, GetName, SetName),
                QM_PUBLISHED(TFzFont, Size, GetSize, SetSize))
QM_DEFINE_CLASS(TFzThing, QM_PUBLISHED(TFzThing, Flag, GetFlag, SetFlag),
                QM_PUBLISHED(TFzThing, Color, GetColor, SetColor),
                QM_PUBLISHED(TFzThing, Colors, GetColors, SetColors),
                QM_PUBLISHED(TFzThing, Count, GetCount, SetCount),
                QM_PUBLISHED(TFzThing, Width, GetWidth, SetWidth),
                QM_PUBLISHED(TFzThing, Big, GetBig, SetBig),
                QM_PUBLISHED(TFzThing, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TFzThing, Small, GetSmall, SetSmall),
                QM_PUBLISHED(TFzThing, Letter, GetLetter, SetLetter),
                QM_PUBLISHED(TFzThing, Title, GetTitle, SetTitle),
                QM_PUBLISHED_READONLY(TFzThing, Font, GetFont),
                QM_PUBLISHED_READONLY(TFzThing, Lines, GetLines),
                QM_PUBLISHED_READONLY(TFzThing, Items, GetItems),
                QM_PUBLISHED(TFzThing, Buddy, GetBuddy, SetBuddy),
                QM_PUBLISHED(TFzThing, OnClick, GetOnClick, SetOnClick),
                QM_PUBLISHED_METHOD(TFzThing, Clicked))
QM_DEFINE_CLASS(TFzPanel)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Registration runs once per process, on the first input. The reader needs it to find a class by
  // the name in the stream; items and fonts are not listed, since the collection and the component
  // create them.
  static const bool registered = [] {
    Classes::RegisterClasses({TFzThing::StaticClass(), TFzPanel::StaticClass()});
    return true;
  }();
  (void)registered;
  TMemoryStream stream;
  // Writing leaves the position at the end, hence the rewind before each of the passes below.
  stream.WriteBuffer(data, static_cast<Longint>(size));

  // Roots one after another, each made anew, as a rule file is read.
  stream.SetPosition(0);
  try {
    // The small 64-byte buffer makes longer inputs cross refills in the middle of values. The
    // first exception ends the whole run of roots.
    TReader reader(&stream, 64);
    while (reader.BytesLeft() > 0) delete reader.ReadRootComponent(nullptr);
  } catch (const Exception&) {
  }

  // Into an existing root; it must be left usable.
  stream.SetPosition(0);
  // A panel rather than a plain thing, so that components in the stream can become its children.
  TFzPanel root(nullptr);
  try {
    stream.ReadComponent(&root);
  } catch (const Exception&) {
  }
  // Checked after failed reads too: a root still marked as loading traps, which the fuzzer reports
  // as a crash.
  if (root.GetComponentState().Contains(csLoading)) __builtin_trap();
  // Only EWriteError is accepted here; any other exception while writing the tree back escapes as
  // a finding.
  try {
    TMemoryStream rewritten;
    rewritten.WriteComponent(&root);
  } catch (const EWriteError&) {
    // A stream can make a parent cycle (an inherited child named after its own parent);
    // the writer refuses such a tree instead of recursing without end.
  }

  // Stand-alone values.
  stream.SetPosition(0);
  try {
    TReader reader(&stream);
    while (reader.BytesLeft() > 0) reader.SkipValue();
  } catch (const Exception&) {
  }

  // The text converter: what it writes must parse again.
  stream.SetPosition(0);
  TStringStream text;
  try {
    Classes::ObjectBinaryToText(&stream, &text);
  } catch (const Exception&) {
    // Rejected input has produced no complete text, so there is nothing to parse back.
    return 0;
  }
  text.SetPosition(0);
  TMemoryStream binary;
  // Deliberately outside any try block: an exception here means the converter wrote text that its
  // own parser refuses, and it must surface as a crash.
  Classes::ObjectTextToBinary(&text, &binary);
  return 0;
}
