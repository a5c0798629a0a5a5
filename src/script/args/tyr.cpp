/*
 * Gives the value holders their default behaviour: GetValue answers the holder itself, and each
 * conversion, assignment or comparison a descendant does not override raises a text naming its
 * class. Comparison and assignment with a field are routed to the virtual IsEqualField and
 * AssignToField, and a dying holder takes itself out of its array.
 */
#include "script/args/tyr.h"

#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/db/tfield.h"
#include "script/args/tya.h"
#include "script/scriptmessages.h"

namespace kiv {

using namespace Qt::StringLiterals;

QString TYRClassNameOf(const TObject *object)
{
    return object ? object->ClassName() : u"nil"_s;
}

TYR *TYR::GetValue()
{
    return this;
}

double TYR::AsFloat()
{
    throw Exception(QString::fromUtf16(scriptmsg::kNotFloat).arg(ClassName()));
}

void TYR::AsVariant(Variant &)
{
    throw Exception(QString::fromUtf16(scriptmsg::kNotVariant).arg(ClassName()));
}

void TYR::AssignToField(TField *field)
{
    throw Exception(QString::fromUtf16(scriptmsg::kCannotAssignToField)
                        .arg(ClassName(), field ? field->FieldName() : QString()));
}

bool TYR::IsEqual(TObject *object)
{
    if (auto *field = AsClassOrNil<TField>(object))
        return IsEqualField(field);
    throw Exception(
        QString::fromUtf16(scriptmsg::kNotEqual).arg(ClassName(), TYRClassNameOf(object)));
}

bool TYR::IsEqualField(TField *field)
{
    throw Exception(QString::fromUtf16(scriptmsg::kNotEqualField)
                        .arg(ClassName(), field ? field->FieldName() : QString()));
}

void TYR::AssignTo(TPersistent *dest)
{
    if (auto *field = AsClassOrNil<TField>(dest)) {
        // Edit mode has to come before the write below.
        EnsureEditMode(field->DataSet());
        AssignToField(field);
        return;
    }
    TCoPersistent::AssignTo(dest);
}

void TYR::runDestruction()
{
    if (TYA *array = m_array) {
        // Cleared before forget, so Notify finds no link to this holder while the entry is
        // removed. A holder the array popped itself arrives here with m_array already nil.
        m_array = nullptr;
        array->forget(this);
    }
    TCoPersistent::runDestruction();
}

} // namespace kiv
