#pragma once
// Where the panel designers plug their job companion file into the job
// commands (editing/JobOptions): after a panel job is saved its design is
// written beside it, after any job opened the design beside it is read, and
// closing or replacing the job forgets the design. The program and the
// tests call it at start-up.
void InstallPanelJobHooks();
