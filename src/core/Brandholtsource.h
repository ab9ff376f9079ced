// Unit Brandholtsource: the library's project unit. It holds the ordered lists of the units that
// initialize when the library is loaded (and finalize, in reverse, when it is unloaded) and the
// exported wizard entry INITWIZARD0001, which the IDE calls once after loading the library.
//
// The entry stores the IDE's services interface in BorlandIDEServices, creates the experts
// manager (which loads every feature), registers it with the IDE's wizard services, keeps the
// wizard index and hands the IDE TerminateWizard. An exception raised while the features load
// leaves the entry: the wizard is not registered and no terminate routine is handed back.
#pragma once

namespace Brandholtsource {
// The index under which the IDE's wizard services registered the experts manager; -1 until
// then.
extern int WizardIndex;
// The routine the IDE calls before it unloads the library: removes the wizard registered under
// WizardIndex, whereupon the IDE releases the experts manager.
void TerminateWizard();
}  // namespace Brandholtsource
