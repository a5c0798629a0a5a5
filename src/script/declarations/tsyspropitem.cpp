/*
 * Bridges script variants and the published properties of native objects. Reading and writing both
 * go through infoFor, which insists on property information and an instance, and then branch on
 * the C++ type that the property's accessor holds. Two static helpers start from type information
 * instead: one finds the script class of a property's value, the other the item class that
 * represents such a property.
 */
#include "script/declarations/tsyspropitem.h"

#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tcls.h"
#include "script/scriptmessages.h"

#include <limits>

namespace kiv {

namespace {

Variant ordinalValue(std::int64_t value, TTypeKind kind)
{
    // The kind counts before the size: 5 of kind tkInt64 stays 64-bit, while 5 of kind tkInteger
    // becomes an int. A value such as 3000000000 exceeds 2147483647 and is kept as 64-bit whatever
    // its kind, so it is not cut short.
    const bool fitsInteger = value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max();
    if (kind == tkInt64 || kind == tkQWord || !fitsInteger)
        return Variant(static_cast<long long>(value));
    return Variant(static_cast<int>(value));
}

} // namespace

const PropInfo *TSysPropItem::checkedInfo() const
{
    if (!m_info)
        RaiseArgsError({"TSysPropItem", Name(), "no property"});
    return m_info;
}

// A published property read or written through nil: the script writer's message, in the
// exception class the property layer raises for it.
const PropInfo *TSysPropItem::infoFor(const TObject *instance) const
{
    const PropInfo *info = checkedInfo();
    if (!instance) {
        // With no instance to ask, the class named in the message comes from the property, or is
        // "TObject" when no declaring class is known.
        const ClassInfo *cls = info->declaringClass();
        throw EInvalidCast(QString::fromUtf16(scriptmsg::kNilInstance)
                               .arg(cls ? cls->name() : QStringLiteral("TObject")));
    }
    return info;
}

void TSysPropItem::GetValue(Variant &result, TObject *instance)
{
    const PropInfo *info = infoFor(instance);
    // Ordinals of different widths share the 64-bit accessor, so the kind is passed along to
    // choose the width of the result.
    if (info->holds<std::int64_t>())
        result = ordinalValue(info->get<std::int64_t>(instance), info->kind());
    else if (info->holds<double>())
        result = info->get<double>(instance);
    else if (info->holds<Currency>())
        result = info->get<Currency>(instance);
    else if (info->holds<QString>())
        result = info->get<QString>(instance);
    else if (info->holds<TObject *>())
        result = ObjectToVariant(info->get<TObject *>(instance));
    else if (info->holds<TMethod>())
        result = MethodToVariant(info->get<TMethod>(instance));
    else if (info->holds<IInterfacePtr>())
        result = Variant::fromInterface(info->get<IInterfacePtr>(instance));
    else
        result = info->get<Variant>(instance);
}

void TSysPropItem::SetValue(TObject *instance, const Variant &value)
{
    // The branches mirror those of GetValue and end in the same Variant fallback; an accessor type
    // added to one method needs its counterpart in the other.
    const PropInfo *info = infoFor(instance);
    // A tkQWord value is converted as unsigned and then carried bit for bit in the signed
    // accessor: 18446744073709551615 travels as -1.
    if (info->holds<std::int64_t>())
        info->set<std::int64_t>(
            instance, info->kind() == tkQWord ? std::int64_t(value.toUInt64()) : value.toInt64());
    else if (info->holds<double>())
        info->set<double>(instance, value.toDouble());
    else if (info->holds<Currency>())
        info->set<Currency>(instance, value.toCurrency());
    else if (info->holds<QString>())
        info->set<QString>(instance, value.toString());
    else if (info->holds<TObject *>())
        info->set<TObject *>(instance, VariantToObject(value));
    else if (info->holds<TMethod>())
        info->set<TMethod>(instance, VariantToMethod(value));
    else if (info->holds<IInterfacePtr>())
        info->set<IInterfacePtr>(instance, value.toInterface());
    else
        info->set<Variant>(instance, value);
}

bool TSysPropItem::IsStored(TObject *instance)
{
    // Only the property information is checked here; the instance is passed on as it is, null
    // included.
    return checkedInfo()->isStored(instance);
}

TCls *TSysPropItem::ValueClassOf(const TypeInfo *type)
{
    if (!type)
        return nullptr;
    switch (type->kind()) {
    case tkClass:
        // A class type that names no class gives nil, as a missing type does.
        return type->classType() ? RegisterNativeClass(type->classType()) : nullptr;
    case tkMethod:
        return EventSignatureClass(type);
    default:
        // The remaining kinds, among them ordinals, strings and floats, are resolved by type name
        // alone.
        return ClsByNameOrPlaceholder(type->name());
    }
}

const ClassInfo *TSysPropItem::ItemClassOf(TTypeKind kind)
{
    switch (kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkUChar:
    case tkBool:
        return TOrdSysPropItem::classInfo();
    case tkFloat:
        return TFloatSysPropItem::classInfo();
    case tkMethod:
        return TMethodSysPropItem::classInfo();
    case tkSString:
    case tkLString:
    case tkAString:
    case tkWString:
    case tkUString:
        return TStrSysPropItem::classInfo();
    case tkVariant:
        return TVariantSysPropItem::classInfo();
    case tkInterface:
        return TIntfSysPropItem::classInfo();
    case tkClass:
        return TClassSysPropItem::classInfo();
    case tkInt64:
    case tkQWord:
        // The 64-bit kinds have an item class apart from the other ordinals, in line with
        // ordinalValue, which keeps their values 64-bit.
        return TInt64SysPropItem::classInfo();
    default:
        // Kinds not listed have no item class, so a caller must check for nil before creating an
        // item.
        return nullptr;
    }
}

} // namespace kiv
