/*
 * Implements the part of a property description that does not depend on the storage type. The
 * typed get and set of the header pass through checkAccess before they call an accessor, so a bad
 * call ends in an exception.
 */
#include "platform/classes/propinfo.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"

namespace kiv {

PropInfo::PropInfo(const QString &name, const TypeInfo *type, Accessors access)
    : m_name(name)
    , m_type(type)
    , m_access(std::move(access))
{ }

bool PropInfo::isReadable() const
{
    return std::visit([](const auto &access) { return bool(access.get); }, m_access);
}

bool PropInfo::isWritable() const
{
    return std::visit([](const auto &access) { return bool(access.set); }, m_access);
}

bool PropInfo::isStored(TObject *instance) const
{
    // A stored test, when set, overrides the fixed flag.
    return m_storedTest ? m_storedTest(instance) : m_stored;
}

void PropInfo::setStored(bool stored)
{
    m_stored = stored;
    // Without this reset, an earlier test would go on hiding the new flag.
    m_storedTest = nullptr;
}

void PropInfo::setStoredTest(StoredTest test)
{
    m_storedTest = std::move(test);
}

void PropInfo::checkAccess(
    TObject *instance, Direction direction, bool rightCategory, bool hasAccessor) const
{
    // The category comes first: checkedAccess has no accessor to look at when it is wrong, and it
    // dereferences its pointer as soon as this method returns.
    if (!rightCategory)
        throw EPropertyError(
            classesmsg::text(classesmsg::kPropertyKind).arg(m_name, m_type->name()));
    if (!hasAccessor)
        throw EPropertyError(
            classesmsg::text(direction == Direction::Read ? classesmsg::kWriteOnlyProperty
                                                          : classesmsg::kReadOnlyProperty)
                .arg(m_name));
    if (!instance)
        throw EInvalidCast(classesmsg::text(classesmsg::kInvalidCast)
                               .arg(QStringLiteral("nil"), m_declaringClass->name()));
    // A property with no declaring class yet accepts an instance of any class.
    if (m_declaringClass && !instance->InheritsFrom(m_declaringClass))
        throw EInvalidCast(classesmsg::text(classesmsg::kInvalidCast)
                               .arg(instance->ClassName(), m_declaringClass->name()));
}

} // namespace kiv
