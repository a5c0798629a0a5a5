#pragma once

#include "platform/core/codepage.h"

namespace kiv {

// The values of dialog items remembered between runs (DEFHISTORY), in the user's settings
// store (OpenUserRegistry) under one key per report file, dialog page and variable. A store that
// cannot be opened, read or written keeps nothing; the dialog works on without it.

class TDlgRep;
class TDlgCell;

// "Software\Tellmar\KIVVorn\DefHistory\" + report + "\" [+ page + "\" [+ variable]]. Each part
// is written so that it stays one key (RegistryKeyPart). Empty when the report name is empty, or
// (with a variable asked for) both variable names are.
AnsiString DlgHistoryReportKey(const AnsiString &reportName);
AnsiString DlgHistoryItemKey(const AnsiString &reportName, int pageId, const AnsiString &varName,
    const AnsiString &invVarName);

// The name, without folder, of the file holding the description's DIALOG key, cut to 100
// characters; empty without a run or a token list.
AnsiString DlgHistoryReportName(const TDlgRep &rep);

// The remembered value; false when there is none (or the store cannot be read).
bool ReadDlgHistory(const TDlgRep &rep, const TDlgCell &cell, AnsiString &value);
void WriteDlgHistory(const TDlgRep &rep, const TDlgCell &cell, const AnsiString &value);
enum class TDlgHistoryClear { All, Form, Cell };
void ClearDlgHistory(const TDlgRep &rep, const TDlgCell *cell, TDlgHistoryClear what);

} // namespace kiv
