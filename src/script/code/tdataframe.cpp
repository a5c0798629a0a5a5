#include "script/code/tdataframe.h"

#include "platform/core/exceptions.h"
#include "script/code/tvalueframe.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TDataFrame::RaiseFrameError(const QString &text) const
{
    RaiseFrameError(ClassType(), text);
}

void TDataFrame::RaiseFrameError(const ClassInfo *frameClass, const QString &text)
{
    throw Exception(frameClass->name() + u"! "_s + text);
}

TValueFrame *FindValueFrameFrom(TDataFrame *frame, TObject *owner)
{
    if (!owner)
        throw Exception(u"TValueFrame.FindValueFrame(AOwner = nil)"_s);
    for (; frame; frame = frame->Outer()) {
        if (frame->Item() == owner && frame->InheritsFrom(TValueFrame::classInfo()))
            return static_cast<TValueFrame *>(frame);
    }
    throw Exception(u"TValueFrame.FindValueFrame = nil"_s);
}

} // namespace kiv
