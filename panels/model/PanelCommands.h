#pragma once
// The panel designers' commands as data (foundation/CommandTable): the
// patch panel's actions, and the terminal block's actions and ribbon (its
// pages, tool bars and what each tool bar holds). The windows make them
// with foundation/ui/RibbonCommands and bind the handlers; the data-entry
// commands carry their operation codes as tags.
#include "foundation/CommandTable.h"

#include <vector>

namespace panels {

// The patch panel's window commands, in the order of its action list.
const std::vector<TCommandDef>& PatchPanelCommands();

// The terminal block's commands, in the order of its action list; the ten
// of category "DataEntry" run through the data entry.
const std::vector<TCommandDef>& TerminalBlockCommands();
// Its ribbon pages in tab order (tag 2: a page it never shows), the tool
// bars' captions and what they hold.
const std::vector<TRibbonPageDef>& TerminalBlockRibbonPages();
const std::vector<TToolbarCaption>& TerminalBlockToolbarCaptions();
const std::vector<TRibbonItemDef>& TerminalBlockRibbonItems();

} // namespace panels
