// Facts of the build: which IDE the library is made for, and the settings that are constants of
// the add-in. QuillmateC6 and QuillmateC5 compile the same sources; the few places that differ
// between them branch on these facts (with `if constexpr` or a choice between two tables), so
// no feature is written twice.
#pragma once

#ifndef QM_IDE_VERSION
#error "QM_IDE_VERSION must be set to the IDE version the add-in is built for (6 or 5)"
#endif
static_assert(QM_IDE_VERSION == 6 || QM_IDE_VERSION == 5, "QM_IDE_VERSION is 6 or 5");

namespace QMBuild {
// The IDE version the library is built for, and so the identifiers of the Open Tools API
// interfaces it asks for (the general IDE services differ between the two).
inline constexpr int IDEVersion = QM_IDE_VERSION;
inline constexpr bool IsIDE5 = IDEVersion == 5;
inline constexpr bool IsIDE6 = IDEVersion == 6;

// The deliverable's name, as the library file is called.
inline constexpr const char* LibraryName = IsIDE5 ? "QuillmateC5" : "QuillmateC6";
}  // namespace QMBuild

// The add-in's settings that are constants rather than stored values.
namespace QMSettings {
// The product's home page: the help submenu's "HomePage" command and the about box's link.
inline constexpr const char* HomePageURL = "https://quillmate.example/";
// The product's support address, shown in the about box.
inline constexpr const char* SupportEmail = "support@quillmate.example";
}  // namespace QMSettings
