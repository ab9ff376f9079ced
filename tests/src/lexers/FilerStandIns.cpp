// Stand-ins for the members of Classes.h that the component stream unit defines, so this
// runner links before that unit is in the tree. They go away by themselves once it is.
#if !__has_include("rtl/Filer.h")
#include "rtl/Classes.h"

void TPersistent::DefineProperties(TFiler*) {}
void TStrings::DefineProperties(TFiler*) {}
void TComponent::ReadState(TReader*) {}
void TComponent::WriteState(TWriter*) {}
void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
#endif
