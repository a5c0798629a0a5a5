#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <span>

namespace kiv {

// The keys that write run variables (DEF, SET, LET, SYN, REPLACEINVAR) and the keys that move
// the token cursor: IF/ELSE/END, WHILE/WHILEBREAK/WHILEEND, SWITCH/CASE/CASEELSE/SWITCHEND,
// SUBBEGIN/SUBEND/SUB, LABEL/GOTO. A jump leaves Pars->Pos on the token before the one where the
// run goes on; the key loop then ends the key at once.

class TRF;

void RegisterVariableKeys(TKeyProcArray &procs);
std::span<const int> VariableKeyRows();
void RegisterFlowKeys(TKeyProcArray &procs);
std::span<const int> FlowKeyRows();

// SUB's call: name in upper case. At 999 open calls, with refuseOnOverflow error 17 and no call;
// without it a message and the count starts again from 0. A name without SUBBEGIN does nothing.
void CallSub(TRF *run, const AnsiString &name, bool refuseOnOverflow);

} // namespace kiv
