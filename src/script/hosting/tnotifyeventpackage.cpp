/*
 * Publishes MNotifyEvent by name and forwards its sender through FireFrom, with a single Variant
 * slot whose index, 0, goes along.
 */
#include "script/hosting/tnotifyeventpackage.h"

#include "platform/core/variant.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TNotifyEventPackage::describe(ClassBuilder<TNotifyEventPackage> &c)
{
    c.method<&TNotifyEventPackage::MNotifyEvent>(u"MNotifyEvent"_s);
}

void TNotifyEventPackage::MNotifyEvent(TObject *sender)
{
    Variant args[1];
    FireFrom(sender, args, 0);
}

} // namespace kiv
