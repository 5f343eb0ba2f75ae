#include "editing/EditingClasses.h"

#include "editing/PrnOpts.h"

void registerEditingClasses() { InstallEditingDocumentHooks(); }
