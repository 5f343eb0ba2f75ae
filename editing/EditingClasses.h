#pragma once
// Start-up of the editing library: fills the document hooks the editing
// units answer (lengths in the user's units) and gives the import windows
// the sequence window (SequenceDialogHook). Programs and tests call it
// after registerDocumentClasses (and again after ResetDocumentHooks).
void registerEditingClasses();
