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
    throw Exception(ClassName() + u" Is Not Float"_s);
}

void TYR::AsVariant(Variant &)
{
    throw Exception(ClassName() + u" Is Not Variant"_s);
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
    throw Exception(ClassName() + u" Is Not Equal "_s + TYRClassNameOf(object));
}

bool TYR::IsEqualField(TField *field)
{
    throw Exception(ClassName() + u" Is Not Equal Field ("_s
        + (field ? field->FieldName() : QString()) + u")"_s);
}

void TYR::AssignTo(TPersistent *dest)
{
    if (auto *field = AsClassOrNil<TField>(dest)) {
        EnsureEditMode(field->DataSet());
        AssignToField(field);
        return;
    }
    TCoPersistent::AssignTo(dest);
}

void TYR::runDestruction()
{
    if (TYA *array = m_array) {
        m_array = nullptr;
        array->forget(this);
    }
    TCoPersistent::runDestruction();
}

} // namespace kiv
