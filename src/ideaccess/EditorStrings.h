// Unit EditorStrings: TEditorStrings, the text of an IDE source editor as a list of lines in which
// every line also knows where it started in the editor buffer when it was loaded. A routine loads
// the text once, edits whole lines, converts between linear and character positions without
// asking the IDE, and writes the lines back to the editor in one edit.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"

class TEditorStrings : public TStrings {
  QM_CLASS(TEditorStrings, TStrings)
 public:
  // Creates the inner list and loads the source editor's text.
  explicit TEditorStrings(const IntfPtr<IOTASourceEditor>& sourceEditor);
  ~TEditorStrings() override;
  TEditorStrings(const TEditorStrings&) = delete;
  TEditorStrings& operator=(const TEditorStrings&) = delete;

  // The inner list's lines and objects. Put keeps the line's stored start; a line inserted has
  // none (its object is empty, read as start 0). An index outside the list raises the list's
  // EStringListError.
  String Get(int index) const override;
  int GetCount() const override;
  TObject* GetObject(int index) const override;
  void Put(int index, const String& s) override;
  void PutObject(int index, TObject* obj) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const String& s) override;

  // The stored linear start of line `index` (from 0): the integer its object slot holds.
  virtual int GetPosition(int index) const;
  // PosToCharPos of GetPosition(index).
  virtual TOTACharPos GetCharPos(int index) const;

  // Replaces the lines by the editor's current text (read through a reader of its own) and
  // stores each line's start: the sum over the lines before it of their lengths and the lengths
  // of the breaks that followed them (1 for CR, 1 for LF, 2 for CR LF). The starts describe the
  // text as loaded; edits of the lines do not move them.
  void LoadFromEditor(const IntfPtr<IOTASourceEditor>& sourceEditor);
  // Replaces the editor's whole text by the lines, each followed by CR LF, in one edit through
  // one new undoable writer (asserts that the editor gives one).
  void SaveToEditor(const IntfPtr<IOTASourceEditor>& sourceEditor);
  // Line Line - 1's start plus CharIndex, or plus the line's length when CharIndex is longer.
  // A line outside the list raises EStringListError.
  int CharPosToPos(const TOTACharPos& charPos) const;
  // The line (from 1) holding the linear position by its stored start, and the offset in it; a
  // position on a line break or beyond maps to the line's end. A list without lines raises
  // EStringListError.
  TOTACharPos PosToCharPos(int pos) const;

 private:
  TStringList* FLines;  // owned
};
