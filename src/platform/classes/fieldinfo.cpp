/*
 * Reads and writes a published field through the stored getter and setter, checking the classes of
 * instance and value before either is called.
 */
#include "platform/classes/fieldinfo.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"

namespace kiv {

FieldInfo::FieldInfo(const QString &name, const ClassInfo *fieldClass, Getter getter, Setter setter)
    : m_name(name)
    , m_fieldClass(fieldClass)
    , m_getter(std::move(getter))
    , m_setter(std::move(setter))
{ }

namespace {

void checkClass(const TObject *object, const ClassInfo *cls)
{
    // A nil object passes, which lets a field be set to nil. A nil class switches the check off,
    // as for the instance while no declaring class is set.
    if (object && cls && !object->InheritsFrom(cls))
        throw EInvalidCast(
            classesmsg::text(classesmsg::kInvalidCast).arg(object->ClassName(), cls->name()));
}

} // namespace

TObject *FieldInfo::get(TObject *instance) const
{
    checkClass(instance, m_declaringClass);
    return m_getter(instance);
}

void FieldInfo::set(TObject *instance, TObject *value) const
{
    checkClass(instance, m_declaringClass);
    checkClass(value, m_fieldClass);
    m_setter(instance, value);
}

} // namespace kiv
