// Arbitrary text into the form-file parser. Text it accepts must read (or be refused with a
// read error) and must convert back: binary to text to binary gives the same bytes.
#include "rtl/Filer.h"

#include <cstddef>
#include <cstdint>

namespace {

QM_ENUM(TFzAlign, alNone, alTop, alClient)

class TFzControl : public TComponent {
  QM_CLASS(TFzControl, TComponent)
 public:
  explicit TFzControl(TComponent* owner) : TComponent(owner) {}
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  int GetLeft() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }
  TFzAlign GetAlign() const { return FAlign; }
  void SetAlign(TFzAlign v) { FAlign = v; }
  TStrings* GetItems() { return &FItems; }
  TFzControl* GetNext() const { return FNext; }
  void SetNext(TFzControl* v) { FNext = v; }

 private:
  String FCaption;
  int FLeft = 0;
  TFzAlign FAlign = alNone;
  TStringList FItems;
  // A plain pointer to another component: the control never frees it, so a form can link controls
  // in a cycle without a double delete.
  TFzControl* FNext = nullptr;
};

}  // namespace

// Items has no setter, so a reader can only fill the list the control already holds.
QM_DEFINE_CLASS(TFzControl, QM_PUBLISHED(TFzControl, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TFzControl, Left, GetLeft, SetLeft),
                QM_PUBLISHED(TFzControl, Align, GetAlign, SetAlign),
                QM_PUBLISHED_READONLY(TFzControl, Items, GetItems),
                QM_PUBLISHED(TFzControl, Next, GetNext, SetNext))

namespace {

// Copies the whole stream from its first byte, wherever its position stands.
String Bytes(TMemoryStream& s) {
  return String(reinterpret_cast<const char*>(s.GetMemory()),
                static_cast<std::size_t>(s.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static's initializer runs once per process, so later inputs don't register the class again.
  static const bool registered = [] {
    Classes::RegisterClass(TFzControl::StaticClass());
    return true;
  }();
  (void)registered;
  TStringStream input(String(reinterpret_cast<const char*>(data), size));
  TMemoryStream binary;
  try {
    // Only a parser error counts as a refusal; another exception type escapes and ends the run.
    Classes::ObjectTextToBinary(&input, &binary);
  } catch (const EParserError&) {
    return 0;
  }

  binary.SetPosition(0);
  try {
    delete binary.ReadComponent(nullptr);
  } catch (const Exception&) {
  }

  // The read moved the position, and one that threw may have stopped midway.
  binary.SetPosition(0);
  TStringStream text;
  Classes::ObjectBinaryToText(&binary, &text);
  text.SetPosition(0);
  TMemoryStream again;
  // Stands outside any try: text made from accepted binary has to parse, so even a parser error
  // ends the run here.
  Classes::ObjectTextToBinary(&text, &again);
  // Compares binary with binary, since the input's own spacing need not survive.
  if (Bytes(again) != Bytes(binary)) __builtin_trap();
  return 0;
}
