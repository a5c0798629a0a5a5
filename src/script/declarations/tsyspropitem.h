#pragma once

#include "platform/classes/propinfo.h"
#include "script/declarations/tpropitem.h"

namespace kiv {

// A published property of a native class, read and written on the instance through its
// run-time type information: ordinal and 64-bit values as numbers (Booleans too), floats as
// numbers, strings as strings, variants as they are, objects and methods through the script
// value hooks, interfaces as interface values. One subclass per property type kind (ItemClassOf).
class TSysPropItem : public TPropItem
{
    KIV_CLASS(TSysPropItem, TPropItem)

public:
    const PropInfo *Info() const { return m_info; }
    void SetInfo(const PropInfo *info) { m_info = info; }

    void GetValue(Variant &result, TObject *instance) override;
    void SetValue(TObject *instance, const Variant &value) override;
    bool IsStored(TObject *instance) override;
    // The value class of a property type: the script class of a class type (registered when
    // missing), the signature class of an event type, else the class named like the type (a
    // placeholder under the root class when unknown).
    virtual TCls *ValueClassOf(const TypeInfo *type);

    // The item class for a property type kind; nil for kinds scripts do not see (arrays,
    // records, procedure variables and the like).
    static const ClassInfo *ItemClassOf(TTypeKind kind);

protected:
    using TPropItem::TPropItem;

private:
    const PropInfo *checkedInfo() const;
    const PropInfo *infoFor(const TObject *instance) const;

    const PropInfo *m_info = nullptr;
};

#define KIV_SYS_PROP_ITEM(Name)                                                                    \
    class Name : public TSysPropItem                                                               \
    {                                                                                              \
        KIV_CLASS(Name, TSysPropItem)                                                              \
                                                                                                   \
    protected:                                                                                     \
        using TSysPropItem::TSysPropItem;                                                          \
    };

KIV_SYS_PROP_ITEM(TOrdSysPropItem)
KIV_SYS_PROP_ITEM(TFloatSysPropItem)
KIV_SYS_PROP_ITEM(TStrSysPropItem)
KIV_SYS_PROP_ITEM(TVariantSysPropItem)
KIV_SYS_PROP_ITEM(TMethodSysPropItem)
KIV_SYS_PROP_ITEM(TClassSysPropItem)
KIV_SYS_PROP_ITEM(TInt64SysPropItem)
KIV_SYS_PROP_ITEM(TIntfSysPropItem)

#undef KIV_SYS_PROP_ITEM

} // namespace kiv
