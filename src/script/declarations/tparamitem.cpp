/*
 * Reads and writes a parameter through the value frame found for the object passed in. Both
 * accessors first decide whether the slot at Index() holds the value itself or an item standing
 * for the caller's variable. In the second case the access is passed on to that item, with the
 * outer frame as its instance.
 */
#include "script/declarations/tparamitem.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "script/code/tvalueframe.h"
#include "script/declarations/tvalueitem.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

bool TParamItem::isHeldByReference(const TValueFrame *frame) const
{
    // The flag alone is not enough: in other kinds of frame the slot of a pfVar parameter is
    // accessed directly.
    return m_flags.contains(pfVar) && frame->InheritsFrom(TInternalParamFrame::classInfo());
}

TConstItem *TParamItem::holderIn(const TValueFrame *frame) const
{
    auto *holder = AsClassOrNil<TConstItem>(VariantToObject(frame->GetValue(Index())));
    if (!holder) {
        throw Exception(
            QString::fromUtf16(scriptmsg::kNoParamHolder).arg(Name(), QString::number(Index())));
    }
    return holder;
}

void TParamItem::GetValue(Variant &result, TObject *frame)
{
    TValueFrame *valueFrame = FindValueFrame(frame);
    if (isHeldByReference(valueFrame))
        holderIn(valueFrame)->GetValue(result, valueFrame->Outer());
    else
        result = valueFrame->GetValue(Index());
}

void TParamItem::SetValue(TObject *frame, const Variant &value)
{
    TValueFrame *valueFrame = FindValueFrame(frame);
    if (!isHeldByReference(valueFrame)) {
        valueFrame->SetValue(Index(), value);
        return;
    }
    TConstItem *holder = holderIn(valueFrame);
    // Reading accepts any TConstItem, but writing needs a TValueItem, so other holders raise here.
    auto *writable = AsClassOrNil<TValueItem>(holder);
    if (!writable)
        RaiseArgsError({"SetValue", holder->Name(), "read-only"});
    writable->SetValue(valueFrame->Outer(), value);
}

} // namespace kiv
