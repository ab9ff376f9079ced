#include "experts/CodeFormat/QMCodeFormat.h"

#include "core/QMExperts.h"
#include "core/QMSettings.h"
#include "experts/CodeFormat/QMFormFormat.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmrttilib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

QM_DEFINE_CLASS(TFormatTemplate,
                QM_PUBLISHED(TFormatTemplate, TemplateName, GetTemplateName, SetTemplateName),
                QM_PUBLISHED(TFormatTemplate, Description, GetDescription, SetDescription),
                QM_PUBLISHED(TFormatTemplate, Template, GetTemplate, SetTemplate),
                QM_PUBLISHED(TFormatTemplate, HotKey, GetHotKey, SetHotKey))
QM_DEFINE_CLASS(TQMRegIniFile)
QM_DEFINE_CLASS(TQMCodeFormatExpert)

namespace {
String ValueName(const char* format, int index) {
  return SysUtils::Format(format, {index});
}

String TemplatesSection() {
  return String(QMCodeFormat::RegSection) + "\\" + QMCodeFormat::TemplatesKey;
}

TOTACharPos CharPos(int charIndex, int line) {
  TOTACharPos pos;
  pos.CharIndex = static_cast<std::int16_t>(
      std::clamp(charIndex, 0, static_cast<int>(std::numeric_limits<std::int16_t>::max())));
  pos.Line = line;
  return pos;
}

// The lines of a text, split as the class library's string list splits it.
std::vector<String> LinesOf(const String& text) {
  TStringList list;
  list.SetText(text);
  std::vector<String> lines;
  for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.Get(i));
  return lines;
}

// The shortcut table of the experts manager, or null while there is none (an expert driven on
// its own, without the add-in's menu).
TStringList* ShortCutTable() {
  TQMExperts* experts = QMExperts::GlobalExperts;
  if (!experts || !experts->GetActionManager()) return nullptr;
  return experts->GetActionManager()->GetShortCuts();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TQMRegIniFile::TQMRegIniFile(const String& fileName) : TRegIniFile(fileName) {}

TQMRegIniFile::~TQMRegIniFile() = default;

String TQMRegIniFile::ReadStringAsBin(const String& section, const String& ident,
                                      const String& defaultValue) {
  TRegValue value;
  if (!GetValueAt(ResolvePath(section), ident, value)) return defaultValue;
  if (value.Type != rdBinary) RaiseInvalidType(ident);
  // The value's own size: a text of any length reads back whole.
  const std::size_t zero = value.Data.find('\0');
  if (zero != String::npos) value.Data.resize(zero);
  return value.Data;
}

void TQMRegIniFile::WriteStringAsBin(const String& section, const String& ident,
                                     const String& text) {
  const String path = ResolvePath(section);
  if (!FBinRegistry) FBinRegistry = std::make_unique<TRegistry>(GetAccess());
  FBinRegistry->SetRootKey(GetRootKey());
  // The key stays open from one value to the next; it is opened again when another section is
  // asked for or the key went in the meantime (an erased section).
  const bool open = FBinRegistry->HasCurrentKey() &&
                    SysUtils::SameText(FBinRegistry->GetCurrentPath(), path) &&
                    FBinRegistry->KeyExists("\\" + path);
  if (!open && !FBinRegistry->OpenKey("\\" + path, true)) return;
  FBinRegistry->WriteBinaryData(ident, text.data(), static_cast<int>(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Tells the expert when its menu item or one of its template actions is freed by someone else.
class TQMCodeFormatExpert::TWatcher : public TComponent {
 public:
  explicit TWatcher(TQMCodeFormatExpert* expert) : TComponent(nullptr), FExpert(expert) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) FExpert->ItemFreed(component);
  }

 private:
  TQMCodeFormatExpert* FExpert;
};

TQMCodeFormatExpert::TQMCodeFormatExpert() {
  FAction->SetCaption(QMCodeFormat::ActionCaption);
  FAction->SetName(QMCodeFormat::ActionName);
  FAction->SetHint(QMCodeFormat::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMCodeFormatExpert::OnExecute));
  FTemplates = new TObjectList(true);
  FWatcher = new TWatcher(this);
}

TQMCodeFormatExpert::~TQMCodeFormatExpert() {
  ClearMenus();
  delete std::exchange(FWatcher, nullptr);
  delete std::exchange(FTemplates, nullptr);
}

void TQMCodeFormatExpert::ItemFreed(TComponent* component) {
  if (component == FMenuItem) FMenuItem = nullptr;
  // Compared as components: the one going is no longer an action by the time it is told.
  std::erase_if(FActions, [component](TAction* action) {
    return static_cast<TComponent*>(action) == component;
  });
}

String TQMCodeFormatExpert::GetRegPath() {
  return QMCodeFormat::RegSection;
}

String TQMCodeFormatExpert::GetIDString() {
  return String();
}

String TQMCodeFormatExpert::GetName() {
  return QMCodeFormat::DisplayName;
}

String TQMCodeFormatExpert::GetIconResID() {
  return QMCodeFormat::IconResID;
}

void TQMCodeFormatExpert::LoadSettings() {
  TCustomQMExpert::LoadSettings();
  TQMSettingsReader ini(QMExpert::GetQMRegPath());
  const String section = TemplatesSection();
  // The templates read are those below the count that have any value stored; a template's
  // absent values take their defaults.
  const std::vector<int> numbers =
      ini.ReadNumbers(section, QMCodeFormat::CountValue,
                      {QMCodeFormat::DescriptionFormat, QMCodeFormat::TemplateFormat,
                       QMCodeFormat::TemplateNameFormat, QMCodeFormat::HotKeyFormat});
  for (const int i : numbers) {
    auto item = std::make_unique<TFormatTemplate>();
    item->SetDescription(
        ini.ReadString(section, ValueName(QMCodeFormat::DescriptionFormat, i), ""));
    item->SetTemplate(
        ini.ReadBinaryString(section, ValueName(QMCodeFormat::TemplateFormat, i), ""));
    item->SetTemplateName(
        ini.ReadString(section, ValueName(QMCodeFormat::TemplateNameFormat, i), ""));
    item->SetHotKey(ini.ReadShortCut(section, ValueName(QMCodeFormat::HotKeyFormat, i)));
    FTemplates->Add(item.release());
  }
  SortObjList(0, FTemplates->GetCount() - 1);
}

void TQMCodeFormatExpert::SaveSettings() {
  TCustomQMExpert::SaveSettings();
  TQMRegIniFile ini(QMExpert::GetQMRegPath());
  const String section = TemplatesSection();
  ini.EraseSection(section);
  ini.WriteInteger(section, QMCodeFormat::CountValue, FTemplates->GetCount());
  for (int i = 0; i < FTemplates->GetCount(); ++i) {
    const TFormatTemplate* item = GetTemplate(i);
    ini.WriteString(section, ValueName(QMCodeFormat::DescriptionFormat, i), item->GetDescription());
    ini.WriteStringAsBin(section, ValueName(QMCodeFormat::TemplateFormat, i), item->GetTemplate());
    ini.WriteString(section, ValueName(QMCodeFormat::TemplateNameFormat, i),
                    item->GetTemplateName());
    ini.WriteInteger(section, ValueName(QMCodeFormat::HotKeyFormat, i), item->GetHotKey());
  }
}

void TQMCodeFormatExpert::Configure() {
  auto* dialog = new TFormFormat(Application);
  std::unique_ptr<TFormFormat> ownedDialog(dialog);
  TObjectList copy(true);
  Qmrttilib::CloneObjectList(FTemplates, &copy);
  dialog->SetTemplates(&copy);
  if (dialog->ShowModal() != mrOk) return;
  Qmrttilib::CloneObjectList(&copy, FTemplates);
  SortObjList(0, FTemplates->GetCount() - 1);
  ClearMenus();
  BuildMenus();
}

void TQMCodeFormatExpert::PrepareItem(TMenuItem* item) {
  if (FMenuItem) FMenuItem->RemoveFreeNotification(FWatcher);
  FMenuItem = item;
  if (FMenuItem) FMenuItem->FreeNotification(FWatcher);
  BuildMenus();
}

TShortCut TQMCodeFormatExpert::GetShortcut() {
  return FAction->GetShortCut();
}

int TQMCodeFormatExpert::GetTemplateCount() const noexcept {
  return FTemplates->GetCount();
}

TFormatTemplate* TQMCodeFormatExpert::GetTemplate(int index) const {
  return static_cast<TFormatTemplate*>(FTemplates->GetItem(index));
}

void TQMCodeFormatExpert::SortObjList(int first, int last) {
  QMCodeFormat::SortTemplates(FTemplates, first, last);
}

void TQMCodeFormatExpert::BuildMenus() {
  if (!FMenuItem) return;
  TMainMenu* mainMenu = TOTA::GetMainMenu();
  TCustomActionList* actionList = TOTA::GetActionList();
  for (int i = 0; i < FTemplates->GetCount(); ++i) {
    const TFormatTemplate* item = GetTemplate(i);
    auto* menuItem = new TMenuItem(mainMenu);
    try {
      menuItem->SetName(ValueName(QMCodeFormat::ItemNameFormat, i));
      FMenuItem->Add(menuItem);
    } catch (...) {
      delete menuItem;
      throw;
    }
    auto* action = new TAction(actionList);
    FActions.push_back(action);
    action->FreeNotification(FWatcher);
    action->SetName(ValueName(QMCodeFormat::ActionNameFormat, i));
    action->SetTag(i);
    action->SetCaption(item->GetTemplateName());
    action->SetHint(item->GetDescription());
    action->SetCategory(QMCodeFormat::ActionCategory);
    action->SetOnUpdate(TNotifyEvent(this, &TQMCodeFormatExpert::OnUpdate));
    action->SetOnExecute(TNotifyEvent(this, &TQMCodeFormatExpert::OnFormat));
    action->SetActionList(actionList);
    action->SetShortCut(static_cast<TShortCut>(item->GetHotKey()));
    if (TStringList* table = ShortCutTable())
      table->SetValue(action->GetName(), SysUtils::IntToStr(action->GetShortCut()));
    menuItem->SetAction(action);
  }
}

void TQMCodeFormatExpert::ClearMenus() {
  if (FMenuItem) {
    for (int i = FMenuItem->GetCount() - 1; i >= 0; --i) {
      TMenuItem* child = FMenuItem->GetItem(i);
      TBasicAction* action = child->GetAction();
      const auto own = std::find_if(FActions.begin(), FActions.end(), [action](TAction* a) {
        return static_cast<TBasicAction*>(a) == action;
      });
      if (action && own != FActions.end()) {
        child->SetAction(nullptr);
        delete *own;
      }
      FMenuItem->Remove(child);
      delete child;
    }
  }
  // The actions whose items went without them (with the expert's menu item, say).
  while (!FActions.empty()) delete FActions.back();
}

void TQMCodeFormatExpert::OnExecute(TObject*) {}

void TQMCodeFormatExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  action->SetEnabled(false);
  if (!QMOTALib::GetCurrentSourceEditor() || TOTA::GetEditViewCount() <= 0) return;
  action->SetEnabled(GetActive() && !QMOTALib::IsForm(QMOTALib::GetCurrentFile()));
}

// The whole change is computed against the buffer as it stands and written through one writer,
// so one undo takes the command back. Positions are linear positions of that buffer, computed
// from the lines' own lengths, so lines of any length are handled exactly.
void TQMCodeFormatExpert::OnFormat(TObject* sender) {
  auto* action = dynamic_cast<TComponent*>(sender);
  if (!action || action->GetTag() < 0 || action->GetTag() >= GetTemplateCount()) return;
  const String text = GetTemplate(static_cast<int>(action->GetTag()))->GetTemplate();
  if (SysUtils::Trim(text).empty()) return;

  // Every reading and the change go to the editor in front.
  IntfPtr<IOTASourceEditor> editor = TOTA::GetSourceEditor();
  IntfPtr<IOTAEditView> view = QMOTALib::GetFrontView(editor);
  if (!view) view = TOTA::GetEditView(0);
  IntfPtr<IOTAEditBlock> block = view->GetBlock();
  const String selection = block->GetVisible() ? block->GetText() : String();
  ParseText(text);
  const TOTACharPos start = editor->GetBlockStart();
  const TOTACharPos after = editor->GetBlockAfter();
  const TOTABlockType style = block->GetStyle();

  // The selected lines first..last, the block's first index c on the first and its end index a
  // (just behind its last character) on the last.
  bool column = style == btColumn;
  int first = start.Line;
  int last = after.Line;
  int c = column ? start.CharIndex - 1 : start.CharIndex;
  int a = column ? after.CharIndex - 1 : after.CharIndex;
  bool toLineEnd = false;  // a is the end of the last line, whatever its length
  if (SysUtils::Trim(selection).empty()) {
    // No selection: the caret's line, from its first character to its end.
    first = last = view->GetPosition()->GetRow();
    c = 0;
    toLineEnd = true;
    column = false;
  } else if (style == btLine) {
    c = 0;
    toLineEnd = true;
  } else if (style == btNonInclusive && last > first && after.CharIndex == 0) {
    // Whole lines: the block ends at the end of its last selected line.
    --last;
    toLineEnd = true;
  } else if (style == btInclusive) {
    ++a;  // the end character is selected too
  }
  // The selected lines and the line below them, where the tail goes.
  const std::vector<QMOTALib::TBufferLine> lines =
      QMOTALib::ReadBufferLines(editor, view, first, last + 1);
  const int n = std::min(last - first + 1, static_cast<int>(lines.size()));
  if (n <= 0) return;
  auto line = [&lines](int k) -> const QMOTALib::TBufferLine& {
    return lines[static_cast<std::size_t>(k)];
  };
  const QMOTALib::TBufferLine& lastLine = line(n - 1);
  const int lastEnd = toLineEnd ? lastLine.End() : lastLine.PosOf(a);

  std::vector<QMOTALib::TTextEdit> edits;
  auto insert = [&edits](int pos, const String& s) { edits.push_back({pos, 0, s}); };

  // Head: each line at index c of the first line, which so moves down a line and is indented
  // to c again.
  const int blockStart = line(0).PosOf(c);
  for (const String& head : LinesOf(FTemplateHead))
    insert(blockStart, head + "\r\n" + Qmstrlib::BlankStr(c));

  switch (GetTokenType(text)) {
    case ftLine:
      // The text before at index c (at the end of a line too short to reach it), the text
      // after at the line's end.
      if (column) {
        for (int k = 0; k < n; ++k) {
          insert(line(k).PosOf(c), FTextBefore);
          insert(line(k).End(), FTextAfter);
        }
        break;
      }
      insert(blockStart, FTextBefore);
      insert(line(0).End(), FTextAfter);
      for (int k = 1; k < n - 1; ++k) {
        insert(line(k).Start, FTextBefore);
        insert(line(k).End(), FTextAfter);
      }
      if (n >= 2) {
        insert(lastLine.Start, FTextBefore);
        insert(lastEnd, FTextAfter);
      }
      break;
    case ftBlock:
      insert(blockStart, FTextBefore);
      insert(n == 1 ? std::max(lastEnd, blockStart) : lastEnd, FTextAfter);
      break;
    case ftNone:
      break;
  }

  // Tail: each line below the line that holds the block's end, indented by c blanks. Below the
  // buffer's last line (which has no line break) each tail line starts a line of its own.
  const std::vector<String> tail = LinesOf(FTemplateTail);
  const bool below = static_cast<int>(lines.size()) > n;
  for (const String& t : tail) {
    if (below)
      insert(line(n).Start, Qmstrlib::BlankStr(c) + t + "\r\n");
    else
      insert(lastLine.End(), "\r\n" + Qmstrlib::BlankStr(c) + t);
  }
  QMOTALib::ApplyTextEdits(std::move(edits), editor);
  QMOTALib::RefreshViews();
}

void TQMCodeFormatExpert::InsertLineBeforeLine(int line) {
  TOTA::GetEditView(0)->GetPosition()->GotoLine(line);
  QMOTALib::InsertTextIntoEditor(Qmstrlib::BlankStr(100) + "\r\n");
  QMOTALib::RefreshViews();
}

int TQMCodeFormatExpert::InsertTextAtPos(const TOTACharPos& position, const String& text) {
  const std::vector<String> lines = LinesOf(text);
  for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
    InsertLineBeforeLine(position.Line + k);
    QMOTALib::InsertTextIntoEditorAtPos(
        lines[k], QMOTALib::CharPosToPos(CharPos(position.CharIndex, position.Line + k)));
  }
  return static_cast<int>(lines.size());
}

TFormatToken TQMCodeFormatExpert::GetTokenType(const String& text) {
  if (SysUtils::Pos(QMCodeFormat::LinePlaceholder, text) > 0) return ftLine;
  if (SysUtils::Pos(QMCodeFormat::BlockPlaceholder, text) > 0) return ftBlock;
  return ftNone;
}

void TQMCodeFormatExpert::ParseText(const String& text) {
  FTemplateHead.clear();
  FTextBefore.clear();
  FTextAfter.clear();
  FTemplateTail.clear();
  SplitTemplateAt(text, QMCodeFormat::LinePlaceholder);
  SplitTemplateAt(text, QMCodeFormat::BlockPlaceholder);
}

void TQMCodeFormatExpert::SplitTemplateAt(const String& text, const String& placeholder) {
  const std::size_t at = text.find(placeholder);
  if (at == String::npos) return;
  // The placeholder line: the line of the placeholder's first occurrence, which is the first
  // line holding it.
  const std::size_t breakBefore = at == 0 ? String::npos : text.find_last_of("\r\n", at - 1);
  const std::size_t lineStart = breakBefore == String::npos ? 0 : breakBefore + 1;
  std::size_t lineEnd = text.find_first_of("\r\n", at);
  if (lineEnd == String::npos) lineEnd = text.size();
  // The tail begins behind the line break that ends the placeholder line: CR LF, CR or LF.
  std::size_t tailStart = lineEnd;
  if (tailStart < text.size() && text[tailStart] == '\r') ++tailStart;
  if (tailStart < text.size() && text[tailStart] == '\n') ++tailStart;
  FTemplateHead = text.substr(0, lineStart);
  FTemplateTail = text.substr(tailStart);
  FTextBefore = text.substr(lineStart, at - lineStart);
  FTextAfter = text.substr(at + placeholder.size(), lineEnd - at - placeholder.size());
}

namespace QMCodeFormat {
void SortTemplates(TObjectList* list, int first, int last) {
  auto name = [list](int index) -> const String& {
    return static_cast<TFormatTemplate*>(list->GetItem(index))->GetTemplateName();
  };
  // Quicksort with the middle element as pivot, which is followed by its index as elements are
  // exchanged; recursion on the left part, a loop on the right part. The scans stop at the
  // pivot at the latest, so they never leave the range.
  while (first < last) {
    int left = first;
    int right = last;
    int pivot = first + (last - first) / 2;
    do {
      while (SysUtils::AnsiCompareStr(name(left), name(pivot)) < 0) ++left;
      while (SysUtils::AnsiCompareStr(name(right), name(pivot)) > 0) --right;
      if (left <= right) {
        list->Exchange(left, right);
        if (pivot == left)
          pivot = right;
        else if (pivot == right)
          pivot = left;
        ++left;
        --right;
      }
    } while (left <= right);
    if (first < right) SortTemplates(list, first, right);
    first = left;
  }
}

void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(
      IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMCodeFormatExpert)));
}

void Finalize() {}
}  // namespace QMCodeFormat
