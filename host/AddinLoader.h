// The IDE's loader of an add-in library (one at a time), as the IDE loads an expert:
//
// Install: the add-in is placed into the home folder: a symbolic link to the library under the
// library's own file name (the library itself when it lies in the home folder already), and the
// files an installer puts beside it ("Favorites.dat", "Help/QMHelp.chm") copied from beside the
// library when they are there and the home folder lacks them. The library is loaded through the
// link, so its module file name is the link's path and every file the add-in keeps beside
// itself ("Quillmate.ini", "Quillmate.log", "Favorites.dat", the help file) lives in the home
// folder.
//
// Load: the splash window shows, BorlandIDEServices holds the IDE's services, the platform's
// LoadLibrary opens the library and runs its unit initializations (a unit's exception fails the
// load, which is shown), then INITWIZARD0001 is called with the services, a registration
// routine and a place for the terminate routine, which is kept. An exception out of the entry
// is shown as the IDE shows it ("error: <message>") and the library stays loaded without a
// wizard and without a terminate routine; an entry that answers false is reported with a
// warning and keeps its terminate routine. The splash window hides when the load ends (it stays,
// hidden, for the life of the IDE: what an add-in put on it goes with it).
//
// Unload: the terminate routine runs, then the library is closed with FreeLibrary (the units'
// finalizations run). Before it is closed, whatever the add-in left behind through which the
// IDE could still call into its code is taken back, each with a warning line: wizards and IDE
// notifiers still registered are released, and so are the notifiers registered on modules, file
// editors and the debugger, the custom messages of the message view and the file systems, IDE components whose code lies in the library (of
// the add-in's own classes, or made by its code with a virtual table of its own) are freed, and
// event handlers of IDE components bound to the add-in's objects or code are cleared.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "win/Windows.h"

class TIDEModel;

class TAddinLoader {
 public:
  // The files an installer places beside the add-in library, relative to its folder.
  static constexpr const char* InstalledFiles[] = {"Favorites.dat", "Help/QMHelp.chm"};

  // `home` is made when it does not exist.
  TAddinLoader(TIDEModel& ide, const String& home);
  // Unloads a library still loaded.
  ~TAddinLoader();
  TAddinLoader(const TAddinLoader&) = delete;
  TAddinLoader& operator=(const TAddinLoader&) = delete;

  // The home folder, absolute, without a trailing '/'.
  const String& GetHome() const noexcept { return FHome; }

  // Installs `library` into the home folder (see above) and answers the path to load it under.
  // A link that leads to the library already is kept as it is, so that a home folder the user
  // may not write still loads the add-in. EInOutError when the library does not exist or the
  // link cannot be made (a file that is no link stands in its place, an old link cannot be
  // removed, the new one cannot be made), naming the path and the system's reason.
  String Install(const String& library);

  // Installs and loads `library`. False when the library could not be loaded (the reason is
  // shown); true when it is loaded, with or without a wizard. EInvalidOperation when a library
  // is loaded already.
  bool Load(const String& library);
  // Terminates and unloads the loaded library. EInvalidOperation when none is loaded.
  void Unload();

  bool IsLoaded() const noexcept { return FModule != nullptr; }
  HMODULE GetModule() const noexcept { return FModule; }
  // The path the library was loaded under ("" when none is loaded).
  const String& GetLoadedFile() const noexcept { return FLoadedFile; }
  // Whether the entry point returned normally and handed back a terminate routine.
  bool HasTerminate() const noexcept { return FTerminate != nullptr; }

 private:
  void TakeBackLeftovers();
  TIDEModel& FIDE;
  String FHome;
  HMODULE FModule = nullptr;
  String FLoadedFile;
  TWizardTerminateProc FTerminate = nullptr;
};
