/*
 * Publishes MYNotifyEvent by name and packs its sender, args and res, in that order, into the
 * values for Fire, along with 2, the index of the last. The answer becomes the event's integer
 * result.
 */
#include "script/hosting/tyeventpackage.h"

#include "env/scriptvalues.h"
#include "platform/core/variant.h"
#include "script/args/tya.h"
#include "script/events/ty.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TYEventPackage::describe(ClassBuilder<TYEventPackage> &c)
{
    c.method<&TYEventPackage::MYNotifyEvent>(u"MYNotifyEvent"_s);
}

std::int32_t TYEventPackage::MYNotifyEvent(TY *sender, TYA *args, std::int32_t res)
{
    Variant values[] = {ObjectToVariant(sender), ObjectToVariant(args), Variant(res)};
    return Fire(values, 2).toInt();
}

} // namespace kiv
