// The IDE model with one open file for the tests of the experts' editor commands: open a file,
// select a block or place the caret in its view, apply a code format template, read the
// buffer's text back, undo.
#pragma once

#include "IDEEditors.h"
#include "IDEModules.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "host/HostFixture.h"
#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

class ExpertEditorFixture : public CoreFixture {
 protected:
  // Opens a new file of that name (in a folder of the test's own) holding `text` exactly; its
  // view is the top view.
  THostSourceEditor* Open(const String& name, const String& text) {
    THostModule* module = IDE().GetModules().OpenFile(Files.File(name, text));
    Editor = module ? module->FindSourceEditor(Files / name) : nullptr;
    if (!Editor) ADD_FAILURE() << "cannot open " << name;
    return Editor;
  }
  // A block of that type between two character positions as the IDE reports them (a column
  // block's character indexes are 1-based columns), shown.
  void Select(TOTABlockType type, TOTACharPos start, TOTACharPos after) {
    Editor->SetBlockType(type);
    Editor->SetBlockStart(start);
    Editor->SetBlockAfter(after);
    Editor->SetBlockVisible(true);
  }
  // No block shown; the caret at that line and column (from 1).
  void Caret(int line, int col) {
    Editor->SetBlockVisible(false);
    Editor->GetEditView(0)->SetCursorPos({static_cast<std::int16_t>(col), line});
  }
  String Text() { return Editor->GetBuffer().GetText(); }
  // Applies a code format template of that text, as its command does.
  static void ApplyTemplate(TQMCodeFormatExpert* expert, const String& text) {
    expert->GetTemplates()->Clear();
    auto* item = new TFormatTemplate;
    item->SetTemplateName("t");
    item->SetTemplate(text);
    expert->GetTemplates()->Add(item);
    TAction command(nullptr);
    command.SetTag(0);
    expert->OnFormat(&command);
  }
  // Undoes every step there is; the number of steps.
  int UndoAll() {
    int steps = 0;
    while (Editor->Undo()) ++steps;
    return steps;
  }

  TTempFolder Files;
  THostSourceEditor* Editor = nullptr;
};
