// Unit QMWarpSearch: the tool expert that finds the next occurrence of the identifier at the
// caret in the current source file, as a whole word and without regard to case, going on from
// the first line once the end of the file is passed, so that repeated use cycles through every
// occurrence. The IDE's own editor search finds the word and moves the caret; the expert sets up
// the search and starts it.
//
// Settings are the base's alone: "Active" and "ShortCut" of the section "WarpableSearchExpert".
#pragma once

#include "core/QMExpert.h"
#include "rtl/System.h"

class TObject;

class TQMWarpSearchExpert : public TCustomQMExpert {
  QM_CLASS(TQMWarpSearchExpert, TCustomQMExpert)
 public:
  // The base creates the action in the IDE's main action list; this gives it its caption, name,
  // hint and both handlers.
  TQMWarpSearchExpert();

  String GetRegPath() override;
  // Empty: the expert has no identifier.
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;

  // The word at the caret (or, when there is none, the word next to it) is searched forward
  // from the cursor, whole words only, ignoring case; without a hit the search starts again at
  // line 1, and that second result is not looked at. No word: the message "The search string
  // can not be blank" and nothing else. No top view, or no edit position: nothing happens. The
  // views of the current source editor are repainted after the search.
  void OnExecute(TObject* sender);
  // Enabled exactly while a source editor with at least one view is current and the current
  // file is not a form file. The expert's on/off flag is not looked at (a switched-off expert's
  // action is hidden).
  void OnUpdate(TObject* sender);

 protected:
  ~TQMWarpSearchExpert() override = default;
};

namespace QMWarpSearch {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallWarpableSearch";
inline constexpr const char* RegSection = "WarpableSearchExpert";
inline constexpr const char* DisplayName = "Warpable Search";
inline constexpr const char* ActionCaption = "Warpable Search";
inline constexpr const char* ActionName = "SearchAction";
inline constexpr const char* ActionHint = "Warpable Search";
inline constexpr const char* IconResID = "IDI_WarpSearch";
inline constexpr const char* SBlankSearch = "The search string can not be blank";

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do.
void Initialize();
void Finalize();
}  // namespace QMWarpSearch
