#pragma once

#include "platform/ui/messagebox.h"
#include "scripthost/bindingtable.h"

#include <vector>

namespace kiv {

// The common dialogs (open, save, colour, font, find, replace) and the message and input routines
// for scripts: constructors, the execute functions, the open dialog's lists, the find dialog's
// window, and the message-type, button, colour and print-range constants. Fifth of the standard
// libraries.
const TBindingTable &DialogsScriptTable();
void RegisterDialogsScriptLib();

// The buttons of a script's open-array items: each item an integer b standing for the bit
// 1 shl (b mod 32); at most the first 50 items are read. An item that is no number raises the
// Variant conversion error. Bits of no button are dropped.
TMsgDlgButtons ScriptDialogButtons(const std::vector<Variant> &items);

} // namespace kiv
