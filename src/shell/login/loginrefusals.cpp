/*
 * Counts refused user checks and answers each with a message, after a blocking pause once the
 * count passes its limit.
 */
#include "shell/login/loginrefusals.h"

#include "foundation/kivmsg.h"
#include "platform/core/tickcount.h"

namespace kiv {

void TLoginRefusals::Refuse()
{
    ++m_count;
    // Already counted here, so the third refusal is the first to pause.
    if (m_count <= kRefusalsBeforePause) {
        ShowAttention(QString::fromUtf16(kUserNotKnown));
        return;
    }
    Sleep(kRefusalPauseMs);
    ShowWarning(QString::fromUtf16(kBreakInWarning));
}

} // namespace kiv
