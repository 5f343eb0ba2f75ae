#pragma once
// Registers the document node classes with the class registry so that the
// component stream can create them by name. Call once at start-up (after
// registerFoundationClasses()).
void registerDocumentClasses();
void unregisterDocumentClasses();
