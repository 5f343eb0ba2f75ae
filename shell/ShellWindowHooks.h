#pragma once
// Connects the shell's shared windows to the earlier folders that ask for
// them through hooks: the import windows' please-wait calls go to the
// start-up's please-wait window, tile pictures come through the graphic
// pool, and the job loader reaches the template browser's catalogue. The
// start-up calls it once, after it created the please-wait window and the
// browser (each hook does nothing while its window is missing).
void registerShellWindowHooks();
