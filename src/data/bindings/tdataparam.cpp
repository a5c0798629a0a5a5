/*
 * Presents one collection item as a data item by passing reads and writes to the data-set control
 * that knows how to handle it. Each operation first goes through the private control(), so a call
 * made after the control or the item has died raises a database error and reaches neither. Moving
 * and indexing are the exception in their target: they go to the item itself, after the same
 * check.
 */
#include "data/bindings/tdataparam.h"

#include "data/bindings/tdbcontrol.h"
#include "platform/classes/tcollection.h"
#include "platform/db/dbmessages.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDataParam::describe(ClassBuilder<TDataParam> &c)
{
    c.implements<IrDataItem>();
}

TDataParam::TDataParam(TDBControl *control, TCollectionItem *item)
    : m_control(control)
    , m_item(item)
{ }

TDBControl *TDataParam::control() const
{
    TDBControl *control = m_control.get();
    if (!control || !m_item.get())
        DatabaseError(u"Параметр набора данных больше не существует"_s);
    return control;
}

TCollectionItem *TDataParam::item() const
{
    // Called for its check alone: it raises when either weak reference is empty, so the pointer
    // returned below is not null.
    control();
    return m_item.get();
}

TFieldType TDataParam::GetDataType()
{
    return control()->GetParamDataType(item());
}

Variant TDataParam::GetValue()
{
    return control()->GetParamValue(item());
}

void TDataParam::SetDataType(TFieldType type)
{
    control()->SetParamDataType(item(), type);
}

void TDataParam::SetValue(const Variant &value)
{
    TDBControl *owner = control();
    owner->SetParamValue(item(), value);
    // Set after the value was taken, so a SetParamValue that throws leaves the flag as it was.
    owner->SetParamsModified(true);
}

int TDataParam::GetIndex()
{
    return item()->Index();
}

QString TDataParam::GetName()
{
    return control()->GetParamName(item());
}

TParamType TDataParam::GetParamType()
{
    return TParamType(control()->GetParamType(item()));
}

void TDataParam::LoadFromStream(TStream *stream)
{
    control()->LoadParamFromStream(item(), stream);
}

void TDataParam::SetIndex(int index)
{
    item()->SetIndex(index);
}

void TDataParam::SetName(const QString &name)
{
    control()->SetParamName(item(), name);
}

void TDataParam::SetParamType(TParamType type)
{
    control()->SetParamType(item(), type);
}

} // namespace kiv
