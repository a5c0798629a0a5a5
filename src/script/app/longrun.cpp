/*
 * Asks the user whether to end a long script run and throws on yes. At 0 turns only a break key
 * asks; otherwise the question comes at 536870912 turns and each multiple.
 */
#include "script/app/longrun.h"

#include "foundation/kivmsg.h"
#include "platform/core/exceptions.h"
#include "script/scriptmessages.h"

namespace kiv {

void AskToStopLongRun(std::int64_t turns, bool breakKey)
{
    if (!breakKey && (turns <= 0 || turns % kLongRunAskTurns != 0))
        return;
    if (AskYesNo(QString::fromUtf16(scriptmsg::kLongRunQuestion)) == IDYES)
        throw Exception(QString::fromUtf16(scriptmsg::kRunStopped));
}

} // namespace kiv
