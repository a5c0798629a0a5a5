#pragma once

#include "reports/language/kivvornkeys.h"

#include <span>
#include <string_view>

namespace kiv {

// The dialog keys: DIALOGSHOWING, DIALOG/"?" with FORM, the six item keys and their shared
// sub-keys, CLOSE and SHOW. Item, FORM and SHOW keys given when the run holds no description
// (after CLOSE or SHOW) skip their arguments and do nothing.

void RegisterDialogKeys(TKeyProcArray &procs);
std::span<const int> DialogKeyRows();

// OPTION's names in their order, without "of"; -1 for no match (ignoring case).
int DlgOpenOptionIndex(std::string_view word);

} // namespace kiv
