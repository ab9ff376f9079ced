#include "experts/SwapEquation/QMSwapEquation.h"

#include "ideaccess/Qmstrlib.h"
#include "lexers/dvBCBTokenList.h"
#include "vcl/ActnList.h"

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
  return Qmstrlib::SwapString(line, a, b, c, d);
}

namespace QMSwapEquation {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMSwapEquExpert)));
}

void Finalize() {}
}  // namespace QMSwapEquation
