#pragma once
// Registers the foundation's streamable classes with the class registry.
// Programs and tests call it once at start-up; calling it again is harmless.
void registerFoundationClasses();
