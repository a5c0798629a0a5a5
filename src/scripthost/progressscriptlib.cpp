/*
 * Binds the process-wide progress stack to scripts through thin wrappers: a script pushes a level
 * and gets it back, steps it or switches progress off through that level, and pops it when done.
 */
#include "scripthost/progressscriptlib.h"

#include "data/services/tprogressitem.h"
#include "foundation/tobjlist.h"
#include "scripthost/bindingtable.h"
#include "scripthost/routinerow.h"

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

TProgressItem *newProgress(QString caption, std::int32_t maximum)
{
    return PushProgress(caption, maximum);
}

void freeProgress()
{
    // Takes no level, so a script has to pair this with NewProgress in nested order.
    PopProgress();
}

void incProgress(TProgressItem *item)
{
    StepProgressItem(item);
}

// Switches progress off for the whole process; the level only names the caller.
void breakProgress(TProgressItem *)
{
    ProgressOff();
}

TBindingTable progressTable()
{
    return {
        ClassRow<TProgressItem>(),
        ClassRow<TObjList>(),
        RoutineFuncRow<&newProgress>(u"NewProgress:TProgressItem"_s),
        ProcRow<&incProgress>(u"TProgressItem.IncProgress"_s),
        ProcRow<&breakProgress>(u"TProgressItem.breakProgress"_s),
        RoutineProcRow<&freeProgress>(u"FreeProgress"_s),
    };
}

} // namespace

void RegisterProgressScriptLib()
{
    RegisterBindingTable(progressTable());
}

} // namespace kiv
