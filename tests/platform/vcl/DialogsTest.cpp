/*
 * Runs a save dialog whose question is answered by a hook in place of a user, and checks what the
 * dialog makes of the answer. Execute clears the file list and calls the hook, which sees the
 * dialog's settings, writes a name or a list of files into it and returns whether the user
 * accepted. Execute then brings name and list into agreement, or puts the old name back after a
 * cancel. With no hook set, the dialog counts as cancelled and reports one line saying so.
 */
#include "vcl/Dialogs.h"

#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

namespace {

struct FileCase {
  const char* name;
  bool multiSelect;
  const char* defaultExt;
  bool hasHandler;
  bool accept;
  String answerName;
  std::vector<String> answerFiles;
  bool expected;
  String fileName;  // after Execute
  std::vector<String> files;
};

TEST(FileDialogs, AnswersAndTheirNormalForm) {
  // A single name gains the default extension only if its last part has none, and becomes the one
  // entry of the list. When files are listed instead, the first becomes the name, and without
  // multi-select the rest are dropped.
  const FileCase cases[] = {
      {"name without extension", false, "rul", true, true, "/data/rules", {}, true,
       "/data/rules.rul", {"/data/rules.rul"}},
      {"name with extension", false, "rul", true, true, "/data/rules.txt", {}, true,
       "/data/rules.txt", {"/data/rules.txt"}},
      {"a dot in a folder only", false, "txt", true, true, "/data/a.d/list", {}, true,
       "/data/a.d/list.txt", {"/data/a.d/list.txt"}},
      {"several chosen", true, "", true, true, "", {"/a/one.pre", "/a/two.pre"}, true,
       "/a/one.pre", {"/a/one.pre", "/a/two.pre"}},
      {"several without multi-select", false, "", true, true, "", {"/a/one.pre", "/a/two.pre"},
       true, "/a/one.pre", {"/a/one.pre"}},
      {"cancelled", false, "", true, false, "/ignored", {}, false, "preset.txt", {}},
      {"accepted with no name", false, "", true, true, "", {}, false, "", {}},
      {"unanswered", false, "", false, false, "", {}, false, "preset.txt", {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Confines the hooks to one case; the unanswered case needs the handler of the case before it
    // to be gone.
    QMHostHooks::TScope hooks;
    std::vector<String> reports;
    QMHostHooks::Hooks().Report = [&](const String& line) { reports.push_back(line); };
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Save rename list");
    dialog.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    dialog.SetFilterIndex(2);
    dialog.SetInitialDir("/home");
    dialog.SetDefaultExt(c.defaultExt);
    // Wrapped in String so that the text is compared and not the pointers.
    dialog.SetFileName(String(c.name) == "accepted with no name" ? "" : "preset.txt");
    if (c.multiSelect) dialog.SetOptions(dialog.GetOptions() << ofAllowMultiSelect);
    if (c.hasHandler)
      QMHostHooks::Hooks().FileDialog = [&](TOpenDialog* d, bool&) {
        EXPECT_TRUE(d->IsSaveDialog());
        EXPECT_EQ(d->GetFilterIndex(), 2);
        EXPECT_EQ(d->GetInitialDir(), "/home");
        EXPECT_EQ(d->GetFiles()->GetCount(), 0);  // cleared before the question
        d->SetFileName(c.answerName);
        for (const String& f : c.answerFiles) d->GetFiles()->Add(f);
        return c.accept;
      };
    // Accepting is not enough: with neither a name nor a file, Execute still returns false.
    EXPECT_EQ(dialog.Execute(), c.expected);
    EXPECT_EQ(dialog.GetFileName(), c.fileName);
    std::vector<String> files;
    for (int i = 0; i < dialog.GetFiles()->GetCount(); ++i) files.push_back(dialog.GetFiles()->Get(i));
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(reports.size(), c.hasHandler ? 0u : 1u);
    if (!c.hasHandler) {
      EXPECT_EQ(reports[0], "save dialog \"Save rename list\": Cancel (unanswered)");
    }
  }
}

}  // namespace
