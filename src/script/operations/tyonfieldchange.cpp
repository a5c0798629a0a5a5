/*
 * Installs itself as a data set's OnFieldChange handler and remembers the one it replaced. A
 * change runs the remembered handler first and then the target. Several of these can hook the same
 * data set: they form a chain through m_chained, with the one hooked last at its head. unhook
 * takes this one out again, and runs before a switch to another data set and before destruction.
 */
#include "script/operations/tyonfieldchange.h"

#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {
const QString &handlerName()
{
    static const QString name = u"OnFieldChange"_s;
    return name;
}

// A property of that name that is not a method counts as missing. The data set is then still kept,
// but nothing is hooked.
const PropInfo *handlerProp(TDataSet *dataSet)
{
    const PropInfo *prop = dataSet ? GetPropInfo(dataSet, handlerName()) : nullptr;
    return prop && prop->typeInfo()->kind() == tkMethod ? prop : nullptr;
}
} // namespace

void tyOnFieldChange::describe(ClassBuilder<tyOnFieldChange> &c)
{
    c.prop(u"DataSet"_s, &tyOnFieldChange::DataSet, &tyOnFieldChange::SetDataSet);
    c.prop(u"Event"_s, &tyOnFieldChange::Event, &tyOnFieldChange::SetEvent);
    c.method<&tyOnFieldChange::FieldChanged>(u"FieldChanged"_s);
}

TMethod tyOnFieldChange::ownHandler()
{
    return MakeMethod<&tyOnFieldChange::FieldChanged>(this);
}

void tyOnFieldChange::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Must come first: it needs the old m_dataSet and m_chained, which are overwritten below.
    unhook();
    m_dataSet = dataSet;
    if (!dataSet)
        return;
    dataSet->FreeNotification(this);
    if (const PropInfo *prop = handlerProp(dataSet)) {
        // Read before the own handler is installed; afterwards the property would yield that
        // handler, and FieldChanged would call itself without end.
        m_chained = GetMethodProp(dataSet, prop);
        SetMethodProp(dataSet, prop, ownHandler());
    }
}

// Gives the data set back what this one took: the handler itself when it is still installed,
// else the link of the handler that chained this one, so that others stay hooked.
void tyOnFieldChange::unhook()
{
    TDataSet *dataSet = m_dataSet;
    if (!dataSet)
        return;
    m_dataSet = nullptr;
    dataSet->RemoveFreeNotification(this);
    // Copied before it is cleared, because it still has to be put back below.
    const TMethod chained = m_chained;
    m_chained = {};
    const PropInfo *prop = handlerProp(dataSet);
    if (!prop)
        return;
    const TMethod mine = ownHandler();
    TMethod current = GetMethodProp(dataSet, prop);
    if (current == mine) {
        SetMethodProp(dataSet, prop, chained);
        return;
    }
    // Say one object hooks first and a second after it: the property holds the second, whose
    // m_chained is the first's handler. Unhooking the first starts at the second, finds that link
    // and replaces it with what the first had chained. Equal Code is what makes the cast valid,
    // since such a handler has a tyOnFieldChange as its Data.
    while (current.Code == mine.Code && current.Data) {
        auto *link = static_cast<tyOnFieldChange *>(static_cast<TObject *>(current.Data));
        if (link->m_chained == mine) {
            link->m_chained = chained;
            return;
        }
        current = link->m_chained;
    }
}

void tyOnFieldChange::SetEvent(TY *event)
{
    if (event == m_event)
        return;
    if (m_event)
        m_event->RemoveFreeNotification(this);
    m_event = event;
    if (event)
        event->FreeNotification(this);
}

void tyOnFieldChange::FieldChanged(TField *field)
{
    // The chained handler may free this object; its members must not be read after that.
    const WeakRef<tyOnFieldChange> self(this);
    if (m_chained.isAssigned())
        TFieldNotifyEvent {m_chained}(field);
    if (!self)
        return;
    TY *target = m_event ? m_event : AsClassOrNil<TY>(Owner());
    if (target)
        target->RunArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(field)}));
}

void tyOnFieldChange::SetParentComponent(TComponent *parent)
{
    // A data set as parent is only hooked and not passed on to the base.
    if (auto *dataSet = AsClassOrNil<TDataSet>(parent)) {
        SetDataSet(dataSet);
        return;
    }
    TY::SetParentComponent(parent);
}

void tyOnFieldChange::Notification(TComponent *component, TOperation operation)
{
    TY::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_dataSet) {
        // The data set is going away, so its handler is not restored, just forgotten.
        m_dataSet = nullptr;
        m_chained = {};
    }
    if (component == m_event)
        m_event = nullptr;
}

void tyOnFieldChange::BeforeDestruction()
{
    // Done while this object is still whole; otherwise the data set or another link would keep a
    // handler into freed memory.
    unhook();
    TY::BeforeDestruction();
}

} // namespace kiv
