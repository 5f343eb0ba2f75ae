#pragma once
// Registers the workshop's design item classes by name (with the canvas
// classes they build on), so design documents re-create them.
void registerDesignItemsClasses();
