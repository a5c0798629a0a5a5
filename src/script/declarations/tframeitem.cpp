#include "script/declarations/tframeitem.h"

#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "script/code/tvalueframe.h"
#include "script/declarations/tcomp.h"

using namespace Qt::StringLiterals;

namespace kiv {

TValueFrame *TFrameItem::FindValueFrame(TObject *frame) const
{
    if (!frame)
        throw Exception(Name() + u"! TFrameItem.FindValueFrame(Slf = nil)"_s);
    auto *valueFrame = AsClassOrNil<TValueFrame>(frame);
    if (!valueFrame)
        throw Exception(Name() + u"! TFrameItem.FindValueFrame(Slf is not TValueFrame)"_s);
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
