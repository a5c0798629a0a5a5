/*
 * Reads and writes a variable or field whose value lives in a run-time frame, not in the item.
 * FindValueFrame checks the object handed in, then asks it for the frame of the item's master,
 * where m_index picks the value.
 */
#include "script/declarations/tframeitem.h"

#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "script/code/tvalueframe.h"
#include "script/declarations/tcomp.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

TValueFrame *TFrameItem::FindValueFrame(TObject *frame) const
{
    // Tested apart from the cast so that a missing frame gets its own message.
    if (!frame)
        throw Exception(QString::fromUtf16(scriptmsg::kNoSlfFrame).arg(Name()));
    auto *valueFrame = AsClassOrNil<TValueFrame>(frame);
    if (!valueFrame)
        throw Exception(QString::fromUtf16(scriptmsg::kSlfNotValueFrame).arg(Name()));
    return valueFrame->FindValueFrame(Master());
}

void TFrameItem::GetValue(Variant &result, TObject *frame)
{
    result = FindValueFrame(frame)->GetValue(m_index);
}

void TFrameItem::SetValue(TObject *frame, const Variant &value)
{
    FindValueFrame(frame)->SetValue(m_index, value);
}

} // namespace kiv
