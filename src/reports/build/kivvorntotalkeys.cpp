/*
 * Records column keys and their arguments in the run's PrepArgs list, to be applied at a later
 * stage. PrepareKeyArgs appends an entry for the running key, and SetLastPrepArgLevel rewrites the
 * level of the newest entry, so a level must be set before another key is recorded.
 */
#include "reports/build/kivvorntotalkeys.h"

#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"

namespace kiv {

namespace {

void startTotal(TRF *run)
{
    PrepareKeyArgs(*run, 0, true);
}

// LEVEL under COLSIF: the outline level of the entry COLSIF recorded.
void startColsIfLevel(TRF *run)
{
    const AnsiString text = TrimText(run->NextArgExpanded());
    bool ok = false;
    const int level = fromAnsi(text).toInt(&ok);
    // A text that is not an integer gives level 0 rather than an error.
    SetLastPrepArgLevel(*run, ok ? level : 0);
}

constexpr int kTotalRows[] = {keyTotal, keyTotalLevel, parColsIfLevel};

} // namespace

TprepArgsKey &PrepareKeyArgs(TRF &run, int level, bool expand)
{
    const int key = run.Pars ? run.Pars->ProcKey : -1;
    TprepArgsKeys &list = BuildRun(run).PrepArgs;
    const AnsiString first = run.NextArgExpanded();
    const auto next = [&run, expand] { return expand ? run.NextArgExpanded() : run.NextArg(); };
    TprepArgsKey *entry = nullptr;
    switch (ArgCount(key)) {
    case 1:
        entry = &list.AddKey1(key, first);
        break;
    case 2: {
        // Each argument is read in its own statement because reading moves the cursor, and C++
        // does not fix the order in which call arguments are evaluated.
        const AnsiString second = next();
        entry = &list.AddKey2(key, first, second);
        break;
    }
    // Any count other than 1 or 2 is read as three arguments.
    default: {
        const AnsiString second = next();
        const AnsiString third = next();
        entry = &list.AddKey3(key, first, second, third);
        break;
    }
    }
    entry->PrepFlag = level;
    return *entry;
}

void SetLastPrepArgLevel(TRF &run, int level)
{
    TprepArgsKeys &list = BuildRun(run).PrepArgs;
    if (list.Count() > 0)
        list.GetItem(list.Count() - 1).PrepFlag = level;
}

void RegisterTotalKeys(TKeyProcArray &procs)
{
    procs[keyTotal].Start = startTotal;
    procs[keyTotalLevel].Start = startTotal;
    procs[parColsIfLevel].Start = startColsIfLevel;
}

std::span<const int> TotalKeyRows()
{
    return kTotalRows;
}

} // namespace kiv
