/*
 * Builds store keys from the report's file name, the page id and an item's variable, and reads,
 * records or deletes the remembered values under them. The keys nest: a page key is the report key
 * plus the page number, and an item key adds the variable to that. Reading, writing and clearing
 * each make their key first and stop on an empty one before the store is opened. The store is
 * opened anew for each call and released when that call ends.
 */
#include "reports/language/kivvorndlghistory.h"

#include "platform/core/exceptions.h"
#include "platform/core/registry.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornmain.h"

#include <string>

namespace kiv {

namespace {

// The store, or none when it cannot be opened.
std::unique_ptr<TRegistry> dlgHistoryOpen()
{
    try {
        return OpenUserRegistry();
    } catch (const Exception &) {
        return {};
    }
}

// A name from the key text or a file name stays one key of the store whatever it holds. Code
// page 1251 maps every byte to a character and back, so the escaped text keeps every byte.
AnsiString dlgHistoryKeyPart(const AnsiString &text)
{
    return toAnsi(RegistryKeyPart(fromAnsi(text)));
}

const char kDlgHistoryRoot[] = "Software\\Tellmar\\KIVVorn\\DefHistory\\";
const char kDlgHistoryPrefix[] = "Val";

AnsiString dlgHistoryPageKey(const TDlgRep &rep)
{
    const AnsiString report = DlgHistoryReportKey(DlgHistoryReportName(rep));
    if (report.empty() || !rep.Page)
        return {};
    return report + std::to_string(rep.Page->PageId) + "\\";
}

AnsiString dlgHistoryItemKey(const TDlgRep &rep, const TDlgCell &cell)
{
    if (!rep.Page)
        return {};
    return DlgHistoryItemKey(
        DlgHistoryReportName(rep), rep.Page->PageId, cell.VarName, cell.InvVarName);
}

} // namespace

AnsiString DlgHistoryReportKey(const AnsiString &reportName)
{
    if (reportName.empty())
        return {};
    return kDlgHistoryRoot + dlgHistoryKeyPart(reportName) + "\\";
}

AnsiString DlgHistoryItemKey(const AnsiString &reportName, int pageId, const AnsiString &varName,
    const AnsiString &invVarName)
{
    // InvVarName names the key only when VarName is empty. Items of one page that end up with the
    // same variable share one remembered value.
    const AnsiString &variable = varName.empty() ? invVarName : varName;
    const AnsiString report = DlgHistoryReportKey(reportName);
    if (report.empty() || variable.empty())
        return {};
    return report + std::to_string(pageId) + "\\" + dlgHistoryKeyPart(variable);
}

AnsiString DlgHistoryReportName(const TDlgRep &rep)
{
    if (!rep.Run || !rep.Run->Pars || !rep.Page)
        return {};
    AnsiString name = rep.Run->Pars->GetFileName(rep.Page->PageId);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != AnsiString::npos)
        name.erase(0, slash + 1);
    // The folder is already gone, so only the file name counts towards the 100. Two files whose
    // names agree that far share their history.
    if (name.size() > 100)
        name.resize(100);
    return name;
}

// The value is assigned only when the answer is true, so a caller's earlier content survives a
// miss.
bool ReadDlgHistory(const TDlgRep &rep, const TDlgCell &cell, AnsiString &value)
{
    const AnsiString key = dlgHistoryItemKey(rep, cell);
    if (key.empty())
        return false;
    const std::unique_ptr<TRegistry> store = dlgHistoryOpen();
    if (!store)
        return false;
    const std::vector<AnsiString> list = ReadValueList(*store, key, kDlgHistoryPrefix, 1);
    if (list.empty())
        return false;
    value = list.front();
    return true;
}

void WriteDlgHistory(const TDlgRep &rep, const TDlgCell &cell, const AnsiString &value)
{
    const AnsiString key = dlgHistoryItemKey(rep, cell);
    if (key.empty())
        return;
    if (const std::unique_ptr<TRegistry> store = dlgHistoryOpen()) {
        RememberValue(
            *store, key, kDlgHistoryPrefix, 0, TextCase::Exact, value, {}, RememberAction::Record);
    }
}

void ClearDlgHistory(const TDlgRep &rep, const TDlgCell *cell, TDlgHistoryClear what)
{
    AnsiString key;
    switch (what) {
    case TDlgHistoryClear::All:
        key = DlgHistoryReportKey(DlgHistoryReportName(rep));
        break;
    case TDlgHistoryClear::Form:
        key = dlgHistoryPageKey(rep);
        break;
    case TDlgHistoryClear::Cell:
        // All and Form ignore the cell. Here a null cell, or one without a variable name, gives an
        // empty key and nothing is deleted.
        key = cell ? dlgHistoryItemKey(rep, *cell) : AnsiString();
        break;
    }
    if (key.empty())
        return;
    if (const std::unique_ptr<TRegistry> store = dlgHistoryOpen())
        DeleteRegistryKey(*store, key);
}

} // namespace kiv
