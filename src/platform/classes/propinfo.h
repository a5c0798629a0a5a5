#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/core/currency.h"
#include "platform/core/interface.h"
#include "platform/core/objectref.h"
#include "platform/core/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace kiv {

class TObject;

// A published property: name, type, declaring class, accessors, default and stored test.
//
// Values travel in one storage type per category: every ordinal kind (integer, char, wide char,
// enumeration, Boolean, set, int64, qword) as std::int64_t, floats as double (Currency as
// Currency, exactly), strings as QString, objects as TObject*, events as TMethod, interfaces as
// IInterfacePtr, variants as Variant. The accessors convert to and from the C++ type the class
// declares.
class PropInfo
{
public:
    template<class Storage> struct Access
    {
        std::function<Storage(TObject *)> get;
        std::function<void(TObject *, const Storage &)> set;
    };
    using Accessors
        = std::variant<Access<std::int64_t>, Access<double>, Access<Currency>, Access<QString>,
            Access<TObject *>, Access<TMethod>, Access<IInterfacePtr>, Access<Variant>>;
    using StoredTest = std::function<bool(TObject *)>;

    PropInfo(const QString &name, const TypeInfo *type, Accessors access);

    const QString &name() const { return m_name; }
    const TypeInfo *typeInfo() const { return m_type; }
    TTypeKind kind() const { return m_type->kind(); }
    const ClassInfo *declaringClass() const { return m_declaringClass; }
    // The position in the declaring class's property list (ancestors first).
    int index() const { return m_index; }

    bool isReadable() const;
    bool isWritable() const;
    // The default of an ordinal property; none means the value is always written.
    const std::optional<std::int64_t> &defaultValue() const { return m_default; }
    bool isStored(TObject *instance) const;

    // Reads and writes in the property's storage category. A call in another category, to a
    // property without that accessor, or on an instance of a foreign class raises EPropertyError.
    template<class Storage> Storage get(TObject *instance) const
    {
        return checkedAccess<Storage>(instance, Direction::Read).get(instance);
    }
    template<class Storage> void set(TObject *instance, const Storage &value) const
    {
        checkedAccess<Storage>(instance, Direction::Write).set(instance, value);
    }
    template<class Storage> bool holds() const
    {
        return std::holds_alternative<Access<Storage>>(m_access);
    }

    void setTypeInfo(const TypeInfo *type) { m_type = type; }
    void setDefaultValue(std::optional<std::int64_t> value) { m_default = value; }
    void setStored(bool stored);
    void setStoredTest(StoredTest test);
    void setDeclaringClass(const ClassInfo *declaringClass) { m_declaringClass = declaringClass; }
    void setIndex(int index) { m_index = index; }

private:
    enum class Direction { Read, Write };

    template<class Storage>
    const Access<Storage> &checkedAccess(TObject *instance, Direction direction) const
    {
        const auto *access = std::get_if<Access<Storage>>(&m_access);
        checkAccess(instance, direction, access != nullptr,
            access && (direction == Direction::Read ? bool(access->get) : bool(access->set)));
        return *access;
    }
    void checkAccess(
        TObject *instance, Direction direction, bool rightCategory, bool hasAccessor) const;

    QString m_name;
    const TypeInfo *m_type;
    Accessors m_access;
    const ClassInfo *m_declaringClass = nullptr;
    int m_index = -1;
    std::optional<std::int64_t> m_default;
    bool m_stored = true;
    StoredTest m_storedTest;
};

} // namespace kiv
