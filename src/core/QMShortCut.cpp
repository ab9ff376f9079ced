/*
 * Lets the user edit one shortcut: SetShortCut loads it into the hot key control and btnOKClick
 * copies it back, so closing without OK keeps the value set before.
 */
#include "core/QMShortCut.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

QM_DEFINE_CLASS(TFormShortCut, QM_PUBLISHED_METHOD(TFormShortCut, btnOKClick))

TFormShortCut::TFormShortCut(TComponent* owner) : TForm(owner) {
  InitInheritedComponent(
      {QM_FIELD(gbShortCut), QM_FIELD(hkHotKey), QM_FIELD(btnOK), QM_FIELD(btnCancel)});
}

void TFormShortCut::SetShortCut(TShortCut shortCut) {
  FShortCut = shortCut;
  hkHotKey->SetHotKey(shortCut);
}

void TFormShortCut::btnOKClick(TObject*) {
  FShortCut = hkHotKey->GetHotKey();
  SetModalResult(mrOk);
}
