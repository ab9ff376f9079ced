/*
 * Gives the rest of the program free functions over the IDE's Open Tools API: finding the current
 * module, editor, view or project, reading and changing buffer text, moving the caret, and
 * reaching IDE forms, options and packages by name. Services are asked of the IDE again on each
 * call, so no interface is held between calls. Text work rests on two functions: ReadBufferLines
 * yields lines with their linear starts, and ApplyTextEdits writes a set of edits through one
 * undoable writer. Three ways of addressing text meet here: linear offsets from 0, TOTACharPos
 * with characters from 0, and TOTAEditPos with columns from 1. Broken preconditions end in Check's
 * assertion or an Exception, while "nothing is open" is mostly answered with nil.
 */
#include "ideaccess/QMOTALib.h"

#include "core/QMBuild.h"
#include "core/QMUILib.h"
#include "ideaccess/Qmiolib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "lexers/QMPasParser.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/ExtPanels.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <memory>

// ---- The facades --------------------------------------------------------------------------------
IntfPtr<IOTAServices> TQMOTAServices::GetServices() {
  // The forwarding methods use this result without a test, so they may be called only while the
  // IDE offers the interface.
  return IntfCast<IOTAServices>(BorlandIDEServices);
}

// The number returned is what RemoveNotifier takes. It is not remembered here, so the caller has
// to keep it until the notifier is removed.
int TQMOTAServices::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  return GetServices()->AddNotifier(notifier);
}

void TQMOTAServices::RemoveNotifier(int index) { GetServices()->RemoveNotifier(index); }

String TQMOTAServices::GetBaseRegistryKey() { return GetServices()->GetBaseRegistryKey(); }

String TQMOTAServices::GetProductIdentifier() { return GetServices()->GetProductIdentifier(); }

IntfPtr<IOTAModuleServices> TQMOTAModuleServices::GetServices() {
  return IntfCast<IOTAModuleServices>(BorlandIDEServices);
}

IntfPtr<IOTAModule> TQMOTAModuleServices::FindModule(const String& fileName) {
  return GetServices()->FindModule(fileName);
}

IntfPtr<IOTAWizardServices> TQMOTAWizardServices::GetServices() {
  return IntfCast<IOTAWizardServices>(BorlandIDEServices);
}

// As with notifiers, the returned index is the caller's to keep, because RemoveWizard knows the
// wizard by nothing else.
int TQMOTAWizardServices::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  return GetServices()->AddWizard(wizard);
}

void TQMOTAWizardServices::RemoveWizard(int index) { GetServices()->RemoveWizard(index); }

namespace QMOTALib {
namespace {
// The line is an argument, so a failed assertion reports UnitName with a number from AssertLine
// and not the place of the call in this source.
void Check(bool condition, const char* message, int line) {
  Assert(condition, message, UnitName, line);
}

// The class library's `as` conversion of an object: nil stays nil, an object of another class
// raises EInvalidCast.
template <class T>
T* As(TObject* object) {
  // Letting nil through means a FindComponent that found nothing can be passed straight in;
  // callers then test one result for "not there", while a wrong class still raises.
  if (!object) return nullptr;
  // The class test has to come first: the static_cast below checks nothing at run time.
  if (!object->InheritsFrom(T::StaticClass())) throw EInvalidCast(RtlConsts::SInvalidCast);
  return static_cast<T*>(object);
}

// The module services with the rest of their interface; asserts they are there.
IntfPtr<IOTAModuleServices70> ModuleServices() {
  IntfPtr<IOTAModuleServices> services = TQMOTAModuleServices::GetServices();
  Check(services != nullptr, SAssertionFailure, AssertLine::ModuleServices);
  return IntfCast<IOTAModuleServices70>(services);
}

IntfPtr<IOTAEditorServices> EditorServices() {
  IntfPtr<IOTAEditorServices> services = IntfCast<IOTAEditorServices>(BorlandIDEServices);
  Check(services != nullptr, SAssertionFailure, AssertLine::EditorServices);
  return services;
}

IntfPtr<IOTADebuggerServices> DebuggerServices() {
  return IntfCast<IOTADebuggerServices>(BorlandIDEServices);
}

// The form of the view's edit window, or nil.
TCustomForm* FormOfView(const IntfPtr<IOTAEditView>& view) {
  // Nil travels down the whole chain: no view, no edit window or no form gives nil here, then in
  // ComponentOfView, and so in GetEditor and GetEditorLocalMenu.
  if (!view) return nullptr;
  IntfPtr<INTAEditWindow> window = view->GetEditWindow();
  return window ? window->GetForm() : nullptr;
}

TComponent* ComponentOfView(const IntfPtr<IOTAEditView>& view, const char* name) {
  TCustomForm* form = FormOfView(view);
  return form ? form->FindComponent(name) : nullptr;
}

IntfPtr<IOTAEditView> CurrentSourceEditorView(int viewNum) {
  IntfPtr<IOTASourceEditor> editor = GetCurrentSourceEditor();
  return editor ? editor->GetEditView(viewNum) : nullptr;
}

// The top view, or SNoCharPos.
IntfPtr<IOTAEditView> TopViewForPos() {
  // Raising instead of returning nil lets the position functions chain calls on the result without
  // a test of their own.
  IntfPtr<IOTAEditView> view = GetTopMostEditView();
  if (!view) throw Exception(SNoCharPos);
  return view;
}
}  // namespace

String GetIDERegPath() { return TQMOTAServices::GetBaseRegistryKey(); }

// ---- Services and the current file --------------------------------------------------------------
String GetCurrentFile() { return ToolServices ? ToolServices->GetCurrentFile() : String(); }

IntfPtr<IOTAActionServices> GetActionServices() {
  return IntfCast<IOTAActionServices>(BorlandIDEServices);
}

bool OTAOpenFile(const String& fileName) { return GetActionServices()->OpenFile(fileName); }

IntfPtr<IOTAModule> GetCurrentModule() { return ModuleServices()->GetCurrentModule(); }

int GetOpenModuleCount() { return ModuleServices()->GetModuleCount(); }

IntfPtr<IOTAProcess> GetCurrentProcess() { return DebuggerServices()->GetCurrentProcess(); }

IntfPtr<IOTAThread> GetCurrentThread() {
  IntfPtr<IOTAProcess> process = GetCurrentProcess();
  return process ? process->GetCurrentThread() : nullptr;
}

bool ProcessRunning() { return DebuggerServices()->GetProcessCount() > 0; }

// Judges by the extension alone, in either case: "Unit1.DFM" counts as a form, and the file need
// not exist.
bool IsForm(const String& fileName) {
  return SysUtils::LowerCase(SysUtils::ExtractFileExt(fileName)) == ".dfm";
}

// ---- Current editor objects ---------------------------------------------------------------------
namespace {
// The editor services' top view and the name of the file it shows; nil and "" without a top
// view, and when the IDE offers no editor services (nothing is in front then either).
IntfPtr<IOTAEditView> TopViewShowing(String& fileName) {
  // Cleared before the first return, so a nil result comes with an empty name and not with what
  // the caller's variable held.
  fileName.clear();
  IntfPtr<IOTAEditorServices> services;
  // Supports is used instead of EditorServices(), which asserts: here missing editor services are
  // an ordinary answer, not an error.
  if (!Supports(BorlandIDEServices, services)) return nullptr;
  IntfPtr<IOTAEditView> top = services->GetTopView();
  IntfPtr<IOTAEditBuffer> shown = top ? top->GetBuffer() : nullptr;
  if (!shown) return nullptr;
  fileName = shown->GetFileName();
  return top;
}
}  // namespace

// The module's own editor of the file in front: a top view showing another module's file never
// makes one of this module's editors current.
IntfPtr<IOTASourceEditor> GetFrontSourceEditor(const IntfPtr<IOTAModule>& module) {
  if (!module) return nullptr;
  String shown;
  // The test for an empty name matters because GetSourceEditorFromModule takes "" to mean the
  // first source editor it meets, which would make an editor current that is not in front.
  if (!TopViewShowing(shown) || shown.empty()) return nullptr;
  return GetSourceEditorFromModule(module, shown);
}

// Prefers the top view when it shows this editor's file and otherwise falls back to view 0, so the
// result belongs to the given editor even while another file is in front. Nil comes back for no
// editor or one without views.
IntfPtr<IOTAEditView> GetFrontView(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  if (!sourceEditor || sourceEditor->GetEditViewCount() == 0) return nullptr;
  String shown;
  IntfPtr<IOTAEditView> top = TopViewShowing(shown);
  if (top && Qmstrlib::SameString(shown, sourceEditor->GetFileName())) return top;
  return sourceEditor->GetEditView(0);
}

// The file in front decides first: in a module with Unit1.cpp and Unit1.h, the header's editor is
// returned while the header is on top. Only when the top view shows no source file of the current
// module does the first source editor in file order stand in.
IntfPtr<IOTASourceEditor> GetCurrentSourceEditor() {
  IntfPtr<IOTAModule> module = GetCurrentModule();
  if (!module) return nullptr;
  if (IntfPtr<IOTASourceEditor> front = GetFrontSourceEditor(module)) return front;
  IntfPtr<IOTASourceEditor> result;
  for (int i = 0; i < module->GetModuleFileCount(); ++i)
    if (Supports(GetFileEditorForModule(module, i), result)) return result;
  return nullptr;
}

IntfPtr<IOTAFormEditor> GetCurrentFormEditor() {
  IntfPtr<IOTAModule> module = GetCurrentModule();
  if (!module) return nullptr;
  IntfPtr<IOTAFormEditor> result;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAEditor> editor = GetFileEditorForModule(module, i);
    if (!editor) return nullptr;
    if (Supports(editor, result)) return result;
  }
  return nullptr;
}

IntfPtr<IOTAEditView> GetTopMostEditView() {
  // With no module open the editor services are not asked at all, so their assertion cannot fire
  // in an empty IDE.
  if (GetOpenModuleCount() == 0) return nullptr;
  return EditorServices()->GetTopView();
}

// Takes view 0 whether or not it is on top; GetFrontView is the function that looks at what is in
// front.
IntfPtr<IOTAEditView> GetTopMostEditView(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  if (!sourceEditor || sourceEditor->GetEditViewCount() == 0) return nullptr;
  return sourceEditor->GetEditView(0);
}

TCustomForm* GetCurrentForm() { return FormOfView(GetTopMostEditView()); }

// ---- Current project and project group ----------------------------------------------------------
IntfPtr<IOTAProjectGroup> GetCurrentProjectGroup() {
  IntfPtr<IOTAModuleServices70> services = ModuleServices();
  IntfPtr<IOTAProjectGroup> group;
  for (int i = 0; i < services->GetModuleCount(); ++i)
    if (Supports(services->GetModule(i), group)) return group;
  return nullptr;
}

// A project group settles the answer wherever it stands in the list, even after projects were
// seen. Without a group, one open project is current, but two or more are ambiguous and give nil.
// Modules A, B and group G give G's active project; A and B alone give nil.
IntfPtr<IOTAProject> GetCurrentProject() {
  IntfPtr<IOTAModuleServices70> services = ModuleServices();
  IntfPtr<IOTAProject> result;
  bool several = false;
  for (int i = 0; i < services->GetModuleCount(); ++i) {
    IntfPtr<IOTAModule> module = services->GetModule(i);
    IntfPtr<IOTAProjectGroup> group;
    if (Supports(module, group)) return group->GetActiveProject();
    IntfPtr<IOTAProject> project;
    if (Supports(module, project)) {
      if (!result)
        result = project;
      else
        several = true;
    }
  }
  if (several) result.reset();
  return result;
}

IntfPtr<IOTAProject> GetProjectFromFile(const String& fileName) {
  IntfPtr<IOTAModule> module = GetModuleFromFile(fileName);
  // A module that belongs to several projects is credited to its first owner; a file that is not
  // open, or has no owner, gives nil.
  if (!module || module->GetOwnerCount() == 0) return nullptr;
  return module->GetOwner(0);
}

// ---- Modules and their file editors -------------------------------------------------------------
IntfPtr<IOTAModule> GetModuleFromFile(const String& fileName) {
  IntfPtr<IOTAModuleServices> services = TQMOTAModuleServices::GetServices();
  Check(services != nullptr, SAssertionFailure, AssertLine::ModuleServices);
  return services->FindModule(fileName);
}

// The other functions here reach file editors through this one and not through
// GetModuleFileEditor, so that the index shift of the older IDE reaches their loops too. For a
// two-file C++ module whose slot 1 is empty, asking for index 1 yields the editor at index 2.
IntfPtr<IOTAEditor> GetFileEditorForModule(const IntfPtr<IOTAModule>& module, int index) {
  Check(module != nullptr, SAssertionFailure, AssertLine::FileEditorModule);
  if constexpr (QMBuild::IsIDE5) {
    // That IDE keeps the header of a unit without form at index 2 and nothing at index 1; a
    // unit with a form and no header has its form at index 1, which stays where it is.
    if (index == 1 && Qmiolib::IsCpp(module->GetFileName()) && module->GetModuleFileCount() == 2)
      if (IntfPtr<IOTAEditor> atOne = module->GetModuleFileEditor(1); !atOne) index = 2;
  }
  return module->GetModuleFileEditor(index);
}

IntfPtr<IOTASourceEditor> GetSourceEditorFromModule(const IntfPtr<IOTAModule>& module,
                                                    const String& fileName) {
  if (!module) return nullptr;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTASourceEditor> editor;
    if (!Supports(GetFileEditorForModule(module, i), editor)) continue;
    // An empty name matches the first source editor, which is what the callers that pass only a
    // module rely on.
    if (fileName.empty() || Qmstrlib::SameString(editor->GetFileName(), fileName)) return editor;
  }
  return nullptr;
}

IntfPtr<IOTAFormEditor> GetFormEditorFromModule(const IntfPtr<IOTAModule>& module) {
  if (!module) return nullptr;
  IntfPtr<IOTAFormEditor> result;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAFormEditor> editor;
    if (!Supports(GetFileEditorForModule(module, i), editor)) continue;
    // The loop runs on after a hit instead of returning, so that a second form editor in the
    // module trips this assertion.
    Check(!result, SAssertionFailure, AssertLine::SecondFormEditor);
    result = editor;
  }
  return result;
}

// Only the views of the module's first source editor are asked for edit actions. With no view open
// there is nothing to carry out a command such as ToggleFormUnit, and the result is nil.
IntfPtr<IOTAEditActions> GetEditActionsFromModule(const IntfPtr<IOTAModule>& module) {
  if (!module) return nullptr;
  IntfPtr<IOTASourceEditor> editor = GetSourceEditorFromModule(module);
  if (!editor) return nullptr;
  IntfPtr<IOTAEditActions> actions;
  for (int i = 0; i < editor->GetEditViewCount(); ++i)
    if (Supports(editor->GetEditView(i), actions)) return actions;
  return nullptr;
}

bool ModuleIsShowingFormSource(const IntfPtr<IOTAModule>& module) {
  // A form shown as text is recognised by its module having one file whose name ends in ".dfm"; a
  // module with more files is showing its unit as source.
  if (!module || module->GetModuleFileCount() != 1) return false;
  IntfPtr<IOTAEditor> editor = GetFileEditorForModule(module, 0);
  Check(editor != nullptr, SAssertionFailure, AssertLine::FormSourceEditor);
  return IsForm(editor->GetFileName());
}

// Finding the module is not enough: one of its file editors must bear the name. That is how a unit
// whose form is shown as text counts as not open under its source name.
bool IsFileOpenInIde(const String& fileName) {
  IntfPtr<IOTAModule> module = GetModuleFromFile(fileName);
  if (!module) return false;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAEditor> editor = GetFileEditorForModule(module, i);
    Check(editor != nullptr, SAssertionFailure, AssertLine::OpenFileEditor);
    if (Qmstrlib::SameString(editor->GetFileName(), fileName)) return true;
  }
  return false;
}

// A C++ unit's form belongs to its ".cpp" file, so that name is tried first; ".pas" serves a
// Pascal unit.
String GetBaseModuleFileName(const String& fileName) {
  // For "Unit1.dfm" the answer is "Unit1.cpp" if that is open or on disk, else "Unit1.pas" on the
  // same terms, else the form's own name. Asking the IDE as well as the disk covers a unit that is
  // open but not yet saved.
  if (!IsForm(fileName)) return fileName;
  for (const char* ext : {".cpp", ".pas"}) {
    const String candidate = SysUtils::ChangeFileExt(fileName, ext);
    if (IsFileOpenInIde(candidate) || SysUtils::FileExists(candidate)) return candidate;
  }
  return fileName;
}

// Works in two stages. First the module is brought into the right state, form as text or unit as
// source, by toggling or by opening the file; then the module is looked up again and the editor
// bearing fileName is shown. True means that editor was found.
bool MakeSourceVisible(const String& fileName) {
  bool result = false;
  const String base = GetBaseModuleFileName(fileName);
  if (IntfPtr<IOTAModule> module = GetModuleFromFile(base)) {
    if (IsForm(fileName)) {
      // When the form's text is already showing, a toggle would switch it back, so none is made;
      // result stays false and can become true only through the OTAOpenFile call below.
      if (!ModuleIsShowingFormSource(module)) {
        if (IntfPtr<IOTASourceEditor> source = GetSourceEditorFromModule(module, base))
          source->Show();
        // The source is shown before this because edit actions come from an open view of the
        // source editor; without one there is no toggle and result stays false.
        if (IntfPtr<IOTAEditActions> actions = GetEditActionsFromModule(module)) {
          if (IntfPtr<IOTAFormEditor> form = GetFormEditorFromModule(module)) form->Show();
          actions->ToggleFormUnit();
          result = true;
        }
      }
    } else if (ModuleIsShowingFormSource(module)) {
      // The mirror case: a source file is wanted while the module shows its form as text, so the
      // one toggle goes the other way.
      if (IntfPtr<IOTASourceEditor> source = GetSourceEditorFromModule(module)) source->Show();
      if (IntfPtr<IOTAEditActions> actions = GetEditActionsFromModule(module)) {
        actions->ToggleFormUnit();
        result = true;
      }
    } else {
      result = true;
    }
  }
  // Asked after the toggling, because that can change which files the module holds. When the base
  // file is not open now, the outcome of opening fileName replaces the earlier result.
  if (!IsFileOpenInIde(base)) result = OTAOpenFile(fileName);
  // Lets messages queued by showing, toggling or opening be handled before the module's editors
  // are listed again.
  Application->ProcessMessages();
  if (!result) return false;
  // Looked up afresh: the module found at the top may no longer describe what is open after a
  // toggle or an opened file.
  IntfPtr<IOTAModule> module = GetModuleFromFile(base);
  if (!module) return false;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAEditor> editor = GetFileEditorForModule(module, i);
    Check(editor != nullptr, SAssertionFailure, AssertLine::VisibleFileEditor);
    if (Qmstrlib::SameString(editor->GetFileName(), fileName)) {
      editor->Show();
      return true;
    }
  }
  return false;
}

// ---- Positions and the caret --------------------------------------------------------------------
int GetCurrentLine() { return TopViewForPos()->GetPosition()->GetRow(); }

int GetCurrentColumn() { return TopViewForPos()->GetPosition()->GetColumn(); }

// The edit position counts columns from 1 and TOTACharPos from 0, so column 5 becomes CharIndex 4
// before the view turns it into a linear offset. Without a view given, the top one is used, and
// having none raises.
int GetCurrentPos(const IntfPtr<IOTAEditView>& view) {
  IntfPtr<IOTAEditView> v = view ? view : TopViewForPos();
  IntfPtr<IOTAEditPosition> position = v->GetPosition();
  TOTACharPos charPos;
  charPos.CharIndex = static_cast<std::int16_t>(position->GetColumn() - 1);
  charPos.Line = position->GetRow();
  return v->CharPosToPos(charPos);
}

int CharPosToPos(const TOTACharPos& charPos) { return TopViewForPos()->CharPosToPos(charPos); }

// The writer serves only as a converter: it is moved to the offset and asked where it stands.
// Nothing is inserted or deleted, so the text stays as it is.
TOTACharPos PosToCharPos(const IntfPtr<IOTAEditView>& view, int pos) {
  Check(view != nullptr, SAssertionFailure, AssertLine::PosToCharPosView);
  IntfPtr<IOTAEditBuffer> buffer = view->GetBuffer();
  IntfPtr<IOTAEditWriter> writer = buffer ? buffer->CreateUndoableWriter() : nullptr;
  Check(writer != nullptr, SAssertionFailure, AssertLine::PosToCharPosWriter);
  writer->CopyTo(pos);
  return writer->GetCurrentPos();
}

// Shifts the origin only: CharIndex 0 becomes Col 1 and the line is kept. No view is asked, so the
// line's text plays no part, unlike a conversion through ConvertPos.
TOTAEditPos CharPosToEditPos(const TOTACharPos& charPos) {
  TOTAEditPos result;
  result.Col = static_cast<std::int16_t>(charPos.CharIndex + 1);
  result.Line = charPos.Line;
  return result;
}

TOTACharPos EditPosToCharPos(const TOTAEditPos& editPos) {
  TOTACharPos result;
  result.CharIndex = static_cast<std::int16_t>(editPos.Col - 1);
  result.Line = editPos.Line;
  return result;
}

// Without centring, the target line becomes the top line of the view. A line below 1 is raised to
// 1 for the cursor and the top alike.
void GotoEditPos(const TOTAEditPos& editPos, const IntfPtr<IOTAEditView>& view, bool centre) {
  IntfPtr<IOTAEditView> v = view ? view : GetTopMostEditView();
  Check(v != nullptr, SAssertionFailure, AssertLine::GotoView);
  TOTAEditPos target = editPos;
  if (target.Line < 1) target.Line = 1;
  TOTAEditPos top = target;
  if (centre) top.Line = target.Line - v->GetViewSize().cy / 2 + 1;
  if (top.Line < 1) top.Line = 1;
  top.Col = 1;
  v->SetTopPos(top);
  v->SetCursorPos(target);
  Application->ProcessMessages();
  v->Paint();
}

void GotoCharPos(const TOTACharPos& charPos, const IntfPtr<IOTAEditView>& view, bool centre) {
  GotoEditPos(CharPosToEditPos(charPos), view, centre);
}

void GotoPosition(int pos, const IntfPtr<IOTAEditView>& view, bool centre) {
  // The view is settled once here, so that the offset is converted and the caret moved in the same
  // view; PosToCharPos accepts no nil view.
  IntfPtr<IOTAEditView> v = view ? view : GetTopMostEditView();
  Check(v != nullptr, SAssertionFailure, AssertLine::GotoPositionView);
  GotoEditPos(CharPosToEditPos(PosToCharPos(v, pos)), v, centre);
}

void RefreshViews() {
  for (int i = 0; i < TOTA::GetEditViewCount(); ++i) TOTA::GetEditView(i)->Paint();
}

// ---- Reading text -------------------------------------------------------------------------------
void SaveReaderToStream(const IntfPtr<IOTAEditReader>& reader, TStream* stream) {
  Check(reader != nullptr, SAssertionFailure, AssertLine::ReaderGiven);
  Check(stream != nullptr, SAssertionFailure, AssertLine::StreamGiven);
  auto buffer = std::make_unique<char[]>(ReaderBufferSize);
  int position = 0;
  int read = reader->GetText(position, buffer.get(), ReaderBufferSize);
  // A full buffer means more may follow; a shorter read is the end. When the text is an exact
  // multiple of the buffer size, one further read that brings nothing ends the loop.
  while (read == ReaderBufferSize) {
    stream->WriteBuffer(buffer.get(), read);
    position += read;
    read = reader->GetText(position, buffer.get(), ReaderBufferSize);
  }
  if (read > 0) stream->WriteBuffer(buffer.get(), read);
  const char zero = 0;
  stream->WriteBuffer(&zero, 1);
}

// Differs from SaveReaderToStream in two ways: the stream is emptied first and no zero byte is
// added, so its size is the length of the text. The overload for a string list depends on that
// when it builds its string from pointer and size.
void GetSourceEditorText(const IntfPtr<IOTASourceEditor>& sourceEditor, TMemoryStream* stream) {
  IntfPtr<IOTAEditReader> reader = sourceEditor ? sourceEditor->CreateReader() : nullptr;
  Check(reader != nullptr && stream != nullptr, SAssertionFailure, AssertLine::SourceEditorText);
  stream->Clear();
  auto buffer = std::make_unique<char[]>(TextBufferSize);
  int position = 0;
  int read;
  do {
    // A negative count from the reader is taken as 0, which keeps position from moving back and
    // ends the loop.
    read = std::max(0, reader->GetText(position, buffer.get(), TextChunk));
    if (read > 0) stream->WriteBuffer(buffer.get(), read);
    position += read;
  } while (read >= TextChunk);
}

void GetSourceEditorText(const IntfPtr<IOTASourceEditor>& sourceEditor, TStrings* list) {
  TMemoryStream stream;
  GetSourceEditorText(sourceEditor, &stream);
  list->SetText(String(reinterpret_cast<const char*>(stream.GetMemory()),
                       static_cast<std::size_t>(stream.GetSize())));
}

String GetLineText(int line) {
  IntfPtr<IOTAEditView> view = GetTopMostEditView();
  if (!view) throw Exception(SNoEditViewFound);
  IntfPtr<IOTAEditPosition> position = view->GetPosition();
  // Going to a line outside the buffer would leave the caret where it is and read its line.
  if (line < 1 || line > position->GetLastRow()) return String();
  // The line is read by way of the caret, so its place is saved first and restored once the text
  // is taken; the repaint then clears up after the move.
  position->Save();
  position->GotoLine(line);
  const String text = TOTA::GetLineText(view);
  position->Restore();
  RefreshViews();
  return text;
}

// Lines count from 1 and the range is cut to the buffer, so the result may be shorter than asked
// for. Element i is line max(first, 1) + i. A range wholly outside, such as 0 to 0 or one past the
// last line, gives an empty list, which callers use as their test for "no such line".
std::vector<TBufferLine> ReadBufferLines(const IntfPtr<IOTASourceEditor>& sourceEditor,
                                         const IntfPtr<IOTAEditView>& view, int first, int last) {
  std::vector<TBufferLine> lines;
  const int lineCount = sourceEditor->GetLinesInBuffer();
  first = std::max(first, 1);
  last = std::min(last, lineCount);
  if (first > last) return lines;
  const int from = view->CharPosToPos(TOTACharPos{0, first});
  // Up to the start of the line after `last` (that line's break included), or to the end.
  const int to = last < lineCount ? view->CharPosToPos(TOTACharPos{0, last + 1}) : OTAEndOfBuffer;
  IntfPtr<IOTAEditReader> reader = sourceEditor->CreateReader();
  Check(reader != nullptr, SAssertionFailure, AssertLine::ReaderGiven);
  String text;
  char chunk[16384];
  // Stops at `to` or when the reader has no more, the latter being how a read up to OTAEndOfBuffer
  // ends. The request is limited to what is left: 20000 bytes are asked for as 16384 and then
  // 3616.
  for (int pos = from; pos < to;) {
    const int n = reader->GetText(pos, chunk, static_cast<int>(std::min<std::int64_t>(
                                                   sizeof chunk, std::int64_t{to} - pos)));
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    pos += n;
  }
  lines.reserve(static_cast<std::size_t>(last - first + 1));
  std::size_t p = 0;
  // With from = 100, "ab\r\ncd" gives "ab" at 100 and "cd" at 104. The count limits the loop
  // because the text may end with the break of the last wanted line; without it an empty extra
  // line would be added after that break.
  while (static_cast<int>(lines.size()) < last - first + 1) {
    const std::size_t end = std::min(text.find_first_of("\r\n", p), text.size());
    lines.push_back({from + static_cast<int>(p), text.substr(p, end - p)});
    if (end == text.size()) break;
    p = end;
    // CR LF, a lone CR and a lone LF each count as one break; taking the CR and then a following
    // LF avoids an empty line between the two.
    if (text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  return lines;
}

// ---- Changing text ------------------------------------------------------------------------------
void ApplyTextEdits(std::vector<TTextEdit> edits, const IntfPtr<IOTASourceEditor>& sourceEditor) {
  if (edits.empty()) return;
  // The writer can only go forward, hence the sort. It is stable so that edits at one position
  // keep the order given: two inserts at 10 appear as listed, and an insert must be listed before
  // a deletion at the same position to pass the overlap check.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const TTextEdit& a, const TTextEdit& b) { return a.Pos < b.Pos; });
  // Touching edits are allowed: five characters deleted at 10 may be followed by an edit at 15,
  // but one at 14 fails. The check runs over the whole list before the writer exists, so a bad
  // list changes nothing.
  for (std::size_t i = 1; i < edits.size(); ++i)
    Check(edits[i - 1].Pos + std::max(0, edits[i - 1].Count) <= edits[i].Pos, SEditsOverlap,
          AssertLine::EditsOverlap);
  IntfPtr<IOTAEditWriter> writer = GetEditWriterForSourceEditor(sourceEditor);
  for (const TTextEdit& edit : edits) {
    // CopyTo and DeleteTo count in the original text, so no offset for text already inserted or
    // removed is added. Insert takes a C string, so a zero byte inside the text would end it.
    writer->CopyTo(edit.Pos);
    if (edit.Count > 0) writer->DeleteTo(edit.Pos + edit.Count);
    if (!edit.Text.empty()) writer->Insert(edit.Text.c_str());
  }
}

// Nil stands for the current source editor. If that is missing too, or it gives no writer, the
// assertion fails, so callers use the result untested.
IntfPtr<IOTAEditWriter> GetEditWriterForSourceEditor(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  IntfPtr<IOTASourceEditor> editor = sourceEditor ? sourceEditor : GetCurrentSourceEditor();
  IntfPtr<IOTAEditWriter> writer = editor ? editor->CreateUndoableWriter() : nullptr;
  Check(writer != nullptr, SEditWriterNotAvailable, AssertLine::EditWriter);
  return writer;
}

void InsertTextIntoEditorAtPos(const String& text, int pos,
                               const IntfPtr<IOTASourceEditor>& sourceEditor) {
  // Empty text returns before the editor is looked up, so it also passes when no editor is open.
  if (text.empty()) return;
  IntfPtr<IOTAEditWriter> writer = GetEditWriterForSourceEditor(sourceEditor);
  writer->CopyTo(pos);
  writer->Insert(text.c_str());
}

void DeleteTextFromPos(int pos, int count, const IntfPtr<IOTASourceEditor>& sourceEditor) {
  IntfPtr<IOTAEditWriter> writer = GetEditWriterForSourceEditor(sourceEditor);
  writer->CopyTo(pos);
  // The end is exclusive: pos 10 and count 3 remove the characters at 10, 11 and 12.
  writer->DeleteTo(pos + count);
}

void InsertTextIntoEditor(const String& text) {
  IntfPtr<IOTAEditView> view = GetTopMostEditView();
  Check(view != nullptr, SAssertionFailure, AssertLine::InsertView);
  TOTAEditPos editPos = view->GetCursorPos();
  TOTACharPos charPos;
  // The cursor position goes through ConvertPos and not through a plain shift by one, because a
  // screen column and a character index part ways on a line with tabs.
  view->ConvertPos(true, editPos, charPos);
  InsertTextIntoEditorAtPos(text, view->CharPosToPos(charPos));
  view->MoveViewToCursor();
  view->Paint();
}

// The line is read from and written to the buffer of the very view that is changed, through one
// writer: one undo step (the edit position's delete and insert would be two), and a second edit
// window can never supply the line of another file. The caret is not moved at all.
void ReplaceLineWithText(int line, const String& text) {
  IntfPtr<IOTAEditView> view = GetTopMostEditView();
  if (!view) throw Exception(SNoEditViewFound);
  IntfPtr<IOTAEditBuffer> buffer = view->GetBuffer();
  if (!buffer) throw Exception(SNoEditViewFound);
  IntfPtr<IOTASourceEditor> editor(buffer);
  const std::vector<TBufferLine> lines = ReadBufferLines(editor, view, line, line);
  // A line number outside the buffer yields no lines, and the call then ends without changing or
  // repainting anything.
  if (lines.empty()) return;
  ApplyTextEdits({{lines[0].Start, lines[0].Length(), text}}, editor);
  RefreshViews();
}

void DeleteSelection(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  IntfPtr<IOTAEditView> view = GetTopMostEditView(sourceEditor);
  if (!view) return;
  IntfPtr<IOTAEditBlock> block = view->GetBlock();
  block->Save();
  block->Delete();
  block->Restore();
}

void SelectBlock(const IntfPtr<IOTASourceEditor>& sourceEditor, const TOTACharPos& start,
                 const TOTACharPos& after) {
  // The block is hidden while its type and both ends are set, so no half-set selection is shown.
  // Being non-inclusive, it ends just before the character at `after`.
  sourceEditor->SetBlockVisible(false);
  sourceEditor->SetBlockType(btNonInclusive);
  sourceEditor->SetBlockStart(start);
  sourceEditor->SetBlockAfter(after);
  sourceEditor->SetBlockVisible(true);
}

void SelectBlock(const IntfPtr<IOTAEditView>& view, int start, int after) {
  Check(view != nullptr, SAssertionFailure, AssertLine::SelectBlockView);
  // Wrapped so that the views are repainted even if a call fails halfway with the caret moved or
  // the block begun; the exception then goes on to the caller.
  try {
    IntfPtr<IOTAEditBlock> block = view->GetBlock();
    IntfPtr<IOTAEditPosition> position = view->GetPosition();
    // Both offsets are turned into positions before the caret moves. CharIndex counts from 0 and
    // Move takes columns from 1, hence the + 1 in each call.
    const TOTACharPos first = PosToCharPos(view, start);
    const TOTACharPos last = PosToCharPos(view, after);
    position->Move(first.Line, first.CharIndex + 1);
    block->BeginBlock();
    block->SetStyle(btNonInclusive);
    position->Move(last.Line, last.CharIndex + 1);
    block->EndBlock();
  } catch (...) {
    RefreshViews();
    throw;
  }
  RefreshViews();
}

void SelectBlock(const IntfPtr<IOTASourceEditor>& sourceEditor, int start, int after) {
  SelectBlock(GetTopMostEditView(sourceEditor), start, after);
}

// The block is made non-inclusive for the copy (and given back its own style by the restore),
// so that a column block selected before cannot narrow the copy to a column.
void CopyAllText(const IntfPtr<IOTASourceEditor>& sourceEditor) {
  if (!sourceEditor || sourceEditor->GetEditViewCount() == 0) return;
  IntfPtr<IOTAEditView> view = sourceEditor->GetEditView(0);
  IntfPtr<IOTAEditBlock> block = view->GetBlock();
  IntfPtr<IOTAEditPosition> position = view->GetPosition();
  // Block and caret are both saved, since the copy moves one and redefines the other. They are
  // restored after the copy, and the repaint comes last.
  block->Save();
  position->Save();
  position->GotoLine(1);
  block->SetStyle(btNonInclusive);
  block->BeginBlock();
  // Going to the last line and then to its end takes in that line's text; its start alone would
  // leave the text out.
  position->GotoLine(position->GetLastRow());
  position->MoveEOL();
  block->EndBlock();
  block->Copy(false);
  position->Restore();
  block->Restore();
  RefreshViews();
}

namespace {
// Two bytes of the buffer from pos on (0 for those outside it).
void ReadTwo(const IntfPtr<IOTASourceEditor>& sourceEditor, int pos, char (&out)[2]) {
  // Zeroed first, so a short read or a position outside the buffer leaves 0, which matches neither
  // CR nor LF in the caller's test.
  out[0] = out[1] = 0;
  if (pos < 0) return;
  if (IntfPtr<IOTAEditReader> reader = sourceEditor->CreateReader()) reader->GetText(pos, out, 2);
}

// The stream blocks' rules: a non-inclusive end of character 1 reaches one further; an end at
// character 0 of the line right below the start keeps the line break before it (whatever break
// that is: CR LF, CR or LF); any other end at a character above 0 includes that character.
void ReplaceLinear(const IntfPtr<IOTASourceEditor>& sourceEditor,
                   const IntfPtr<IOTAEditView>& view, TOTACharPos bs, TOTACharPos ba,
                   bool inclusive, const String& text) {
  bool endWasOne = false;
  if (!inclusive) {
    // Lowering the end turns an exclusive end into the last character to delete: 5 becomes 4, and
    // the + 1 below takes characters up to and including 4. An end of 1 becomes 0 and would then
    // look like an end that was 0 all along, so the flag keeps the two apart.
    endWasOne = ba.CharIndex == 1;
    if (ba.CharIndex > 0) --ba.CharIndex;
  }
  const int start = view->CharPosToPos(bs);
  Check(start >= 0, SStartPosNegative, AssertLine::ReplaceStartPos);
  const int after = view->CharPosToPos(ba);
  Check(after >= 0, SAfterPosNegative, AssertLine::ReplaceAfterPos);
  int deleteEnd = after;
  if (ba.CharIndex == 0 && ba.Line - bs.Line == 1) {
    if (endWasOne) {
      deleteEnd = after + 1;
    } else {
      const std::vector<TBufferLine> above = ReadBufferLines(sourceEditor, view, bs.Line, bs.Line);
      deleteEnd = above.empty() ? after : above[0].End();
    }
  } else if (endWasOne || ba.CharIndex > 0) {
    // `after` is the offset of the last character to delete, while a deletion's end is exclusive.
    deleteEnd = after + 1;
  }
  // An end clamped to its line's end (an inclusive end on the line break) plus one would fall
  // between the CR and the LF of that line's break and leave a lone LF behind; the deletion
  // stops before the break instead.
  char around[2];
  // Looks at the byte before the end and the one at it. With "ab\r\n" at offset 0, an end clamped
  // to 2 plus one is 3, between CR and LF; the test sees the pair and sets the end back to 2.
  ReadTwo(sourceEditor, deleteEnd - 1, around);
  if (around[0] == '\r' && around[1] == '\n') --deleteEnd;
  // A block without extent gives a count of 0, and the text is then simply inserted at the start.
  ApplyTextEdits({{start, std::max(0, deleteEnd - start), text}}, sourceEditor);
}

// A line block is its whole lines, from the first one's start to the last one's end (the break
// after it stays), however long they are.
void ReplaceLines(const IntfPtr<IOTASourceEditor>& sourceEditor, const IntfPtr<IOTAEditView>& view,
                  const TOTACharPos& bs, const TOTACharPos& ba, const String& text) {
  // The columns of both block ends are ignored.
  const int start = view->CharPosToPos(TOTACharPos{0, bs.Line});
  Check(start >= 0, SStartPosNegative, AssertLine::ReplaceStartPos);
  // A block may reach below the last line. Without this limit ReadBufferLines would return
  // nothing, end would fall back to start, and the text would be inserted with no line removed.
  const int lastLine = std::min(ba.Line, sourceEditor->GetLinesInBuffer());
  const std::vector<TBufferLine> last = ReadBufferLines(sourceEditor, view, lastLine, lastLine);
  const int end = last.empty() ? start : last[0].End();
  ApplyTextEdits({{start, std::max(0, end - start), text}}, sourceEditor);
}

// Under the column convention BlockStart.CharIndex is the first column of the block and
// BlockAfter.CharIndex the column just after its last, so each line loses exactly the columns
// between them; only those bytes change, in one edit.
void ReplaceColumns(const IntfPtr<IOTASourceEditor>& sourceEditor,
                    const IntfPtr<IOTAEditView>& view, const TOTACharPos& bs,
                    const TOTACharPos& ba, const String& text) {
  std::vector<TTextEdit> edits;
  for (const TBufferLine& line : ReadBufferLines(sourceEditor, view, bs.Line, ba.Line)) {
    const int number = static_cast<int>(edits.size()) + std::max(1, bs.Line);
    TOTAEditPos from{bs.CharIndex, number};
    TOTAEditPos to{ba.CharIndex, number};
    TOTACharPos a, b;
    // The same screen column can be a different character on each line, for instance after a tab,
    // so both columns are converted line by line.
    view->ConvertPos(true, from, a);
    view->ConvertPos(true, to, b);
    const int pos = line.PosOf(a.CharIndex);
    const int end = std::max(pos, line.PosOf(b.CharIndex));
    // The whole text goes in on the first line; the lines below only lose their columns.
    edits.push_back({pos, end - pos, edits.empty() ? text : String()});
  }
  ApplyTextEdits(std::move(edits), sourceEditor);
}
}  // namespace

void ReplaceSelection(const IntfPtr<IOTASourceEditor>& sourceEditor, int viewNum,
                      const String& text) {
  Check(sourceEditor != nullptr, SAssertionFailure, AssertLine::ReplaceEditor);
  Check(viewNum >= 0 && viewNum < sourceEditor->GetEditViewCount(), SViewNumTooLarge,
        AssertLine::ReplaceViewNum);
  IntfPtr<IOTAEditView> view = sourceEditor->GetEditView(viewNum);
  Check(view != nullptr, SNoEditViewAvailable, AssertLine::ReplaceView);
  Check(view->GetBlock() != nullptr, SNoBlock, AssertLine::ReplaceBlock);
  // The block is read once, before the text changes. Its ends come from the source editor, while
  // viewNum only picks the view that converts positions.
  const TOTACharPos bs = sourceEditor->GetBlockStart();
  const TOTACharPos ba = sourceEditor->GetBlockAfter();
  switch (sourceEditor->GetBlockType()) {
    case btInclusive:
      ReplaceLinear(sourceEditor, view, bs, ba, true, text);
      break;
    case btLine:
      ReplaceLines(sourceEditor, view, bs, ba, text);
      break;
    case btColumn:
      ReplaceColumns(sourceEditor, view, bs, ba, text);
      break;
    case btNonInclusive:
      ReplaceLinear(sourceEditor, view, bs, ba, false, text);
      break;
    default:
      // Raised before anything is edited, so an unknown block type leaves the text as it was.
      throw Exception(SUnsupportedBlockType);
  }
}

// On success pos is the linear offset of the first `implementation` token; when there is none,
// false comes back and pos keeps its old value.
bool GetImplPos(int& pos, const IntfPtr<IOTASourceEditor>& sourceEditor) {
  IntfPtr<IOTASourceEditor> editor = sourceEditor ? sourceEditor : GetCurrentSourceEditor();
  Check(editor != nullptr, SNoCurrentSourceEditor, AssertLine::ImplPosEditor);
  TMemoryStream stream;
  SaveReaderToStream(editor->CreateReader(), &stream);
  TQMPasParser parser;
  // The parser gets a pointer and no length, so it needs the zero byte that SaveReaderToStream
  // adds. The stream has to live as long as the parser reads from it.
  parser.SetOrigin(reinterpret_cast<const char*>(stream.GetMemory()));
  parser.SetRunPos(0);
  while (parser.GetToken()->GetID() != QMPasParser::tkNull) {
    if (parser.GetToken()->GetID() == QMPasParser::tkImplementation) {
      pos = parser.GetToken()->GetPosition();
      return true;
    }
    parser.NextNonJunk();
  }
  return false;
}

// ---- IDE objects by name ------------------------------------------------------------------------
TForm* GetIDEMainForm() {
  TComponent* found = Application->FindComponent(MainFormName);
  // A missing main form is an error, unlike the lookups built on it, where a missing palette,
  // panel or button is answered with nil.
  if (!found) throw Exception(SNoMainForm);
  return As<TForm>(found);
}

TForm* GetAlignPalette() { return As<TForm>(GetIDEMainForm()->FindComponent(AlignPaletteName)); }

TSpeedButton* GetAlignBtnByName(const String& name) {
  TForm* palette = GetAlignPalette();
  if (!palette) return nullptr;
  TPanel* panel = As<TPanel>(palette->FindComponent(AlignPanelName));
  if (!panel) return nullptr;
  for (int i = 0; i < panel->GetControlCount(); ++i) {
    TControl* control = panel->GetControl(i);
    // The name alone selects the control; one of that name that is not a speed button makes As
    // raise EInvalidCast.
    if (control->GetName() == name) return As<TSpeedButton>(control);
  }
  return nullptr;
}

TComponent* GetEditorLocalMenu(int viewNum) {
  return GetEditorLocalMenu(CurrentSourceEditorView(viewNum));
}

TComponent* GetEditorLocalMenu(const IntfPtr<IOTAEditView>& view) {
  return ComponentOfView(view, EditorLocalMenuName);
}

TWinControl* GetEditor(int viewNum) {
  return As<TWinControl>(ComponentOfView(CurrentSourceEditorView(viewNum), EditorControlName));
}

TDataModule* GetEditorActionModule() {
  return As<TDataModule>(Application->FindComponent(EditorActionListsName));
}

TCustomActionList* GetEditorActionList(const String& listName) {
  TDataModule* module = GetEditorActionModule();
  if (!module) return nullptr;
  return As<TCustomActionList>(module->FindComponent(listName));
}

void AddEditorLocalMenu(const String& listName, TContainedAction* action,
                        const String& afterName) {
  TCustomActionList* list = GetEditorActionList(listName);
  if (!list) return;
  // The action has to be in the list before SetIndex, because the index is its place within that
  // list.
  action->SetActionList(list);
  if (SysUtils::Trim(afterName).empty()) {
    action->SetIndex(0);
    return;
  }
  // With the named action at index 3 the new one goes to 4, right behind it. If the name is not
  // found, the action stays where joining the list put it.
  if (TCustomAction* before = QMUILib::GetActionByName(list, afterName))
    action->SetIndex(before->GetIndex() + 1);
}

TCustomAction* FindEditorActionByName(const String& listName, const String& actionName) {
  TCustomActionList* list = GetEditorActionList(listName);
  return list ? QMUILib::GetActionByName(list, actionName) : nullptr;
}

// Only the first form of that name is looked at, and it is made visible only if hidden; without
// such a form the call does nothing.
void ViewMessageView() {
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TForm* form = Screen->GetForm(i);
    if (form->GetName() != MessageViewName) continue;
    if (!form->GetVisible()) form->SetVisible(true);
    return;
  }
}

// ---- Options and IDE settings -------------------------------------------------------------------
IntfPtr<IOTAProjectOptions> GetProjectOptions(const IntfPtr<IOTAProject>& project) {
  // Nil does not mean "no options": it asks the IDE for its own choice of project options.
  if (project) return project->GetProjectOptions();
  return TOTA::GetProjectOptions();
}

String GetProjectOptionValue(const IntfPtr<IOTAProjectOptions>& options, const String& name) {
  Check(options != nullptr, SOptionsNull, AssertLine::OptionsGiven);
  return options->GetValues(name).AsString();
}

void SetProjectOptionValue(const IntfPtr<IOTAProjectOptions>& options, const String& name,
                           const String& value) {
  Check(options != nullptr, SOptionsNull, AssertLine::OptionsGiven);
  options->SetValues(name, Variant(value));
}

#if QM_IDE_VERSION != 5
std::intptr_t GetVersionInfoKeys(const IntfPtr<IOTAProject>& project) {
  IntfPtr<IOTAProjectOptions> options = GetProjectOptions(project);
  if (!options) return 0;
  // The value is read as 64 bits and then brought to pointer size; 0 stands for "no options".
  return static_cast<std::intptr_t>(options->GetValues(VersionInfoKeysOption).AsInt64());
}
#endif

IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() {
  return IntfCast<IOTAServices70>(TQMOTAServices::GetServices())->GetEnvironmentOptions();
}

// Missing options give "" and no assertion, unlike the project option functions, so the result
// does not tell them from an empty value.
String GetEnvOptionValue(const String& name) {
  IntfPtr<IOTAEnvironmentOptions> options = GetEnvironmentOptions();
  return options ? options->GetValues(name).AsString() : String();
}

void SetEnvOptionValue(const String& name, const String& value) {
  if (IntfPtr<IOTAEnvironmentOptions> options = GetEnvironmentOptions())
    options->SetValues(name, Variant(value));
}

// IsAutoSaveDesktop compares with this same text, so the two must change together; a true value
// written in another form would read as off.
void EnableAutoSaveDesktop() { SetEnvOptionValue(AutoSaveDesktopOption, "-1"); }

bool IsAutoSaveDesktop() { return GetEnvOptionValue(AutoSaveDesktopOption) == "-1"; }

// ---- Installed components and packages ----------------------------------------------------------
TStringList* GetIDECompList() {
  IntfPtr<IOTAPackageServices> packages = IntfCast<IOTAPackageServices>(BorlandIDEServices);
  auto list = std::make_unique<TStringList>();
  for (int p = 0; p < packages->GetPackageCount(); ++p)
    for (int c = 0; c < packages->GetComponentCount(p); ++c)
      list->Add(packages->GetComponentName(p, c));
  return list.release();
}

namespace {
inline constexpr const char* KnownPackagesKey = QMBuild::IsIDE5
                                                    ? "Software\\Borland\\Delphi\\5.0\\Known IDE Packages"
                                                    : "Software\\Borland\\Delphi\\6.0\\Known IDE Packages";

// The part of a registered package's file name after the last path or drive separator.
String PackageFileName(const String& name) {
  // "C:\Tools\Pack.bpl" gives "Pack.bpl", and a name without separators comes back whole.
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == String::npos ? name : name.substr(cut + 1);
}
}  // namespace

bool IsCodeRushInstalled() {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  // The false keeps OpenKey from creating the key: a missing one means that no packages are
  // registered, and the answer is false.
  if (!registry.OpenKey(KnownPackagesKey, false)) return false;
  TStringList names;
  registry.GetValueNames(&names);
  // The packages' file names are the names of the registry values, not their data. Each is cut to
  // its last part before the search, so a folder with the word in its name does not count, and
  // upper-casing makes the match ignore case.
  for (int i = 0; i < names.GetCount(); ++i)
    if (SysUtils::UpperCase(PackageFileName(names.Get(i))).find("CODERUSH") != String::npos)
      return true;
  return false;
}

void RefreshObjInsp() {}
}  // namespace QMOTALib
