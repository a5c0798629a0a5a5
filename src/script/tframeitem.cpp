#include "script/tframeitem.h"

#include "platform/core/exceptions.h"

namespace kiv {

// No value frames exist until the interpreter supplies them, so every object handed in is
// refused as not being one.
TObject *TFrameItem::FindValueFrame(TObject *frame) const
{
    if (!frame)
        throw Exception(Name() + QStringLiteral("! TFrameItem.FindValueFrame(Slf = nil)"));
    throw Exception(Name() + QStringLiteral("! TFrameItem.FindValueFrame(Slf is not TValueFrame)"));
}

void TFrameItem::GetValue(Variant &, TObject *frame)
{
    FindValueFrame(frame);
}

void TFrameItem::SetValue(TObject *frame, const Variant &)
{
    FindValueFrame(frame);
}

} // namespace kiv
