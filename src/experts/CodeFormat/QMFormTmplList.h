// Unit QMFormTmplList: a popup list of code format templates with an incremental search by
// name. No command of the add-in opens it; it belongs to the code format expert's units.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TFormatTemplate;
class TListBox;
class TObjectList;

// A stay-on-top window without caption bar (a popup that clips its children), filled by an
// owner-drawn list box: each entry shows a template's description at its left and its name in
// bold at its right. Typing searches the names; a double click, or the window losing
// activation, closes it.
class TFormTmplList : public TForm {
  QM_CLASS(TFormTmplList, TForm)
 public:
  explicit TFormTmplList(TComponent* owner);
  ~TFormTmplList() override;

  // Keeps `list` (not owned). When it is given: sorts it by TemplateName, fills the list box
  // with one entry per template ("<description>        <name>", the template as its object),
  // selects the first entry and makes the window as wide as the widest entry's text plus 10
  // pixels, and at least 300.
  void SetTemplates(TObjectList* list);
  TObjectList* GetTemplates() const noexcept { return FTemplates; }
  // The template at that index of the list; null without a list or out of range.
  TFormatTemplate* GetTemplate(int index) const;
  // Sorts the range first..last of the list (QMCodeFormat::SortTemplates).
  void SortObjList(int first, int last);
  // The first template in list order whose name begins with `prefix`, compared in capitals;
  // its index, or -1.
  int FindTemplateByPrefix(const String& prefix) const;
  // What has been typed since the last pause of a second or more.
  const String& GetSearchText() const noexcept { return FSearch; }

  void lbTemplatesDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  // The incremental search. A key 1000 ms or more after the previous one starts a new search
  // text; Backspace takes the last character off (all bytes of a UTF-8 character: the model's
  // code page has no double-byte lead bytes, so each byte of a typed character arrives on its own
  // and is appended); any other character is appended. Then the first entry is selected for an
  // empty search text, else the first template whose name begins with it (the selection stays
  // when there is none). The key is consumed: the list box's own search does not run after it.
  void lbTemplatesKeyPress(TObject* sender, char& key);
  void lbTemplatesDblClick(TObject* sender);
  void FormDeactivate(TObject* sender);

  TListBox* lbTemplates = nullptr;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TObjectList* FTemplates = nullptr;
  String FSearch;
  DWORD FLastKey = 0;
  bool FKeyed = false;  // a key came before: FLastKey holds its time
};

namespace QMFormTmplList {
// The entries' text: description, eight blanks, name.
inline constexpr const char* EntryFormat = "%s        %s";
inline constexpr int MinWidth = 300;
inline constexpr DWORD SearchPause = 1000;
}  // namespace QMFormTmplList
