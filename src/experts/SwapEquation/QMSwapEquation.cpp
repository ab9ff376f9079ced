#include "experts/SwapEquation/QMSwapEquation.h"

#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "lexers/dvBCBTokenList.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"

#include <algorithm>
#include <vector>

QM_DEFINE_CLASS(TQMSwapEquExpert)

namespace {
using enum dvBCBTokenList::TCTokenKind;

// The token kinds at which a side cannot go on: the end of the line, and a character the
// tokenizer does not know.
bool EndsLine(dvBCBTokenList::TCTokenKind kind) {
  return kind == ctknull || kind == ctkUnknown;
}
}  // namespace

TQMSwapEquExpert::TQMSwapEquExpert() {
  FAction->SetCaption(QMSwapEquation::ActionCaption);
  FAction->SetName(QMSwapEquation::ActionName);
  FAction->SetHint(QMSwapEquation::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMSwapEquExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMSwapEquExpert::OnUpdate));
}

String TQMSwapEquExpert::GetRegPath() {
  return QMSwapEquation::RegSection;
}

String TQMSwapEquExpert::GetIDString() {
  return QMSwapEquation::IDString;
}

String TQMSwapEquExpert::GetName() {
  return QMSwapEquation::DisplayName;
}

String TQMSwapEquExpert::GetIconResID() {
  return QMSwapEquation::IconResID;
}

void TQMSwapEquExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  action->SetEnabled(false);
  if (!QMOTALib::GetCurrentSourceEditor() || TOTA::GetEditViewCount() <= 0) return;
  action->SetEnabled(GetActive() && !QMOTALib::IsForm(QMOTALib::GetCurrentFile()));
}

// Every line is read from and written to the editor in front, all through one writer, so one
// undo takes the whole command back.
void TQMSwapEquExpert::OnExecute(TObject*) {
  IntfPtr<IOTASourceEditor> editor = TOTA::GetSourceEditor();
  IntfPtr<IOTAEditView> view = QMOTALib::GetFrontView(editor);
  if (!view) view = TOTA::GetEditView(0);
  IntfPtr<IOTAEditBlock> block = view->GetBlock();
  TStringList lines;
  lines.SetText(block->GetText());
  std::vector<QMOTALib::TTextEdit> edits;
  if (SysUtils::Trim(lines.GetText()).empty()) {
    const int row = view->GetPosition()->GetRow();
    for (const QMOTALib::TBufferLine& line : QMOTALib::ReadBufferLines(editor, view, row, row))
      edits.push_back({line.Start, line.Length(), SwapEquation(line.Text)});
    QMOTALib::ApplyTextEdits(std::move(edits), editor);
    return;
  }
  // A column block's start is the column of its first character (counted from 1): its lines
  // are rewritten from one character left of it. Other blocks: the first line from the block
  // start, the others from their first character. SwapEquation keeps the length, so replacing
  // as many characters as the result has replaces exactly the text that was read.
  const TOTACharPos start = editor->GetBlockStart();
  const bool column = block->GetStyle() == btColumn;
  const std::vector<QMOTALib::TBufferLine> buffer =
      QMOTALib::ReadBufferLines(editor, view, start.Line, start.Line + lines.GetCount() - 1);
  for (int i = 0; i < lines.GetCount() && i < static_cast<int>(buffer.size()); ++i) {
    const QMOTALib::TBufferLine& line = buffer[static_cast<std::size_t>(i)];
    const String result = SwapEquation(lines.Get(i));
    const int pos = line.PosOf(column ? start.CharIndex - 1 : (i == 0 ? start.CharIndex : 0));
    const int count = std::min(static_cast<int>(result.size()), line.End() - pos);
    edits.push_back({pos, count, result});
  }
  QMOTALib::ApplyTextEdits(std::move(edits), editor);
}

String TQMSwapEquExpert::SwapEquation(const String& line) {
  TBCBTokenList tokens;
  tokens.SetOrigin(line.c_str(), static_cast<int>(line.size()));
  auto end = [&tokens] {
    return tokens.GetRunPosition() + static_cast<int>(tokens.GetRunToken().size()) + 1;
  };

  // The left side: from its first token up to (not including) the single "=". A line that
  // begins with the "=" has no left side and stays as it is.
  if (tokens.GetIsJunk()) tokens.NextNonJunk();
  if (EndsLine(tokens.GetRunID()) || tokens.GetRunID() == ctkassignment) return line;
  const int a = tokens.GetRunPosition() + 1;
  int b = a;
  while (tokens.GetRunID() != ctkassignment) {
    if (EndsLine(tokens.GetRunID())) return line;
    b = end();
    tokens.NextNonJunk();
  }

  // The right side: from the first token after the "=" up to the ";" or the line's end. A ";"
  // right after the "=" leaves no right side, and the line stays as it is.
  tokens.NextNonJunk();
  if (EndsLine(tokens.GetRunID()) || tokens.GetRunID() == ctksemicolon) return line;
  const int c = tokens.GetRunPosition() + 1;
  int d = c;
  while (!EndsLine(tokens.GetRunID()) && tokens.GetRunID() != ctksemicolon) {
    d = end();
    tokens.NextNonJunk();
  }
  // A character the tokenizer does not know ends the right side early: swapping then would
  // tear the line apart, so it stays as it is.
  if (tokens.GetRunID() == ctkUnknown) return line;
  return Qmstrlib::SwapString(line, a, b, c, d);
}

namespace QMSwapEquation {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMSwapEquExpert)));
}

void Finalize() {}
}  // namespace QMSwapEquation
