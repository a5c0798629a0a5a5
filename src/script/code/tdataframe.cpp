/*
 * Raises errors labelled with a frame class's name, and walks outward through the enclosing frames
 * to find the values that belong to a given owner.
 */
#include "script/code/tdataframe.h"

#include "platform/core/exceptions.h"
#include "script/code/tvalueframe.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TDataFrame::RaiseFrameError(const QString &text) const
{
    RaiseFrameError(ClassType(), text);
}

void TDataFrame::RaiseFrameError(const ClassInfo *frameClass, const QString &text)
{
    throw Exception(QString::fromUtf16(scriptmsg::kFrameError).arg(frameClass->name(), text));
}

TValueFrame *FindValueFrameFrom(TDataFrame *frame, TObject *owner)
{
    if (!owner)
        throw Exception(QString::fromUtf16(scriptmsg::kNoFrameOwner));
    // A matching Item is not enough: a frame of another kind, such as a stack frame, is passed
    // over even when it has the same owner.
    for (; frame; frame = frame->Outer()) {
        if (frame->Item() == owner && frame->InheritsFrom(TValueFrame::classInfo()))
            return static_cast<TValueFrame *>(frame);
    }
    throw Exception(QString::fromUtf16(scriptmsg::kNoValueFrame));
}

} // namespace kiv
