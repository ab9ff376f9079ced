/*
 * Keeps an editor's text as a string list and stores each line's buffer offset in that line's
 * object slot. LoadFromEditor fills both, the list methods pass straight to the inner list, and
 * the position methods work from the stored offsets, so they describe the text as it was loaded
 * and not as it was edited since.
 */
#include "ideaccess/EditorStrings.h"

#include "ideaccess/QMOTALib.h"

#include <cstdint>

QM_DEFINE_CLASS(TEditorStrings)

namespace {
// A line's start travels in its object slot as a pointer-sized integer; the slot never holds a
// real object, so nothing ever reads through it.
TObject* StartToObject(int start) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(start));
}
int ObjectToStart(TObject* object) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(object));
}
}  // namespace

TEditorStrings::TEditorStrings(const IntfPtr<IOTASourceEditor>& sourceEditor)
    : FLines(new TStringList) {
  // The destructor does not run for an object whose constructor throws, so the list has to be
  // freed here.
  try {
    LoadFromEditor(sourceEditor);
  } catch (...) {
    delete FLines;
    throw;
  }
}

TEditorStrings::~TEditorStrings() { delete FLines; }

String TEditorStrings::Get(int index) const { return FLines->Get(index); }
int TEditorStrings::GetCount() const { return FLines->GetCount(); }
TObject* TEditorStrings::GetObject(int index) const { return FLines->GetObject(index); }
void TEditorStrings::Put(int index, const String& s) { FLines->Put(index, s); }
void TEditorStrings::PutObject(int index, TObject* obj) { FLines->PutObject(index, obj); }
void TEditorStrings::Clear() { FLines->Clear(); }
void TEditorStrings::Delete(int index) { FLines->Delete(index); }
void TEditorStrings::Insert(int index, const String& s) { FLines->Insert(index, s); }

int TEditorStrings::GetPosition(int index) const { return ObjectToStart(GetObject(index)); }

TOTACharPos TEditorStrings::GetCharPos(int index) const { return PosToCharPos(GetPosition(index)); }

void TEditorStrings::LoadFromEditor(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  TStringStream stream;
  QMOTALib::SaveReaderToStream(sourceEditor ? sourceEditor->CreateReader() : nullptr, &stream);
  const String& text = stream.GetDataString();
  FLines->SetText(text);
  // Reading past the end gives a zero, so a last line without a break adds nothing to the offset.
  auto at = [&text](std::size_t p) { return p < text.size() ? text[p] : '\0'; };
  std::size_t p = 0;
  // For "ab\r\nc" the first line starts at 0 and the second at 4: two characters plus CR and LF.
  for (int i = 0; i < FLines->GetCount(); ++i) {
    FLines->PutObject(i, StartToObject(static_cast<int>(p)));
    p += FLines->Get(i).size();
    if (at(p) == '\r') ++p;
    if (at(p) == '\n') ++p;
  }
}

void TEditorStrings::SaveToEditor(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  IntfPtr<IOTAEditWriter> writer = QMOTALib::GetEditWriterForSourceEditor(sourceEditor);
  writer->DeleteTo(OTAEndOfBuffer);
  writer->Insert(FLines->GetText().c_str());
}

int TEditorStrings::CharPosToPos(const TOTACharPos& charPos) const {
  const int index = charPos.Line - 1;
  const int length = static_cast<int>(Get(index).size());
  return GetPosition(index) + (charPos.CharIndex > length ? length : charPos.CharIndex);
}

TOTACharPos TEditorStrings::PosToCharPos(int pos) const {
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    if (GetPosition(middle) > pos)
      high = middle - 1;
    else
      low = middle + 1;
  }
  TOTACharPos result;
  result.Line = low;
  const int start = GetPosition(low - 1);
  const int length = static_cast<int>(Get(low - 1).size());
  result.CharIndex = static_cast<std::int16_t>(start + length > pos ? pos - start : length);
  return result;
}
