#pragma once
// Registers the panel designers' design item classes by name, so that a
// design document re-creates them (the programs and the tests call it).
void registerPanelClasses();
