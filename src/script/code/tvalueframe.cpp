/*
 * Reads and writes a frame's values by index; the check before each access goes through the
 * virtual IndexOK, so a subclass's override sets the range.
 */
#include "script/code/tvalueframe.h"

#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TValueFrame::CheckIndex(int index) const
{
    if (!IndexOK(index))
        RaiseFrameError(QString::fromUtf16(scriptmsg::kFrameRangeError));
}

Variant TValueFrame::GetValue(int index) const
{
    CheckIndex(index);
    return Data()[index];
}

void TValueFrame::SetValue(int index, const Variant &value)
{
    CheckIndex(index);
    Data()[index] = value;
}

TValueFrame *TValueFrame::FindValueFrame(TObject *owner)
{
    return FindValueFrameFrom(this, owner);
}

} // namespace kiv
