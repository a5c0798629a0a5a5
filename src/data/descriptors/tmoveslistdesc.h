#pragma once

#include "data/descriptors/tpropdescgroup.h"
#include "data/descriptors/tviewedlistdesc.h"
#include "platform/classes/tstringlist.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TDisplayedFieldDesc;

// Groups of properties; nothing here adds any.
class TPropDescGroups : public TItemList
{
    KIV_CLASS(TPropDescGroups, TItemList)

public:
    TPropDescGroups() = default;

    TPropDescGroup *GroupAt(int index) const
    {
        return static_cast<TPropDescGroup *>(GetItem(index));
    }
    // The first group whose first property's link ID is the name; nil when none.
    TPropDescGroup *GroupByName(const QString &name) const;
};

// A list with the settings of document movements: the price column and the field groups.
class TMovesListDesc : public TViewedListDesc
{
    KIV_CLASS(TMovesListDesc, TViewedListDesc)

public:
    static void describe(ClassBuilder<TMovesListDesc> &c);

    const QString &PricePrefix() const { return m_pricePrefix; }
    void SetPricePrefix(const QString &text) { m_pricePrefix = text; }
    const QString &PriceSuffix() const { return m_priceSuffix; }
    void SetPriceSuffix(const QString &text) { m_priceSuffix = text; }
    // Nil unless set; forgotten when the property goes.
    TDisplayedFieldDesc *PricePropDesc() const { return m_pricePropDesc.get(); }
    void SetPricePropDesc(TDisplayedFieldDesc *prop);
    // ";"-separated field names of a movement's source, destination, group and sum.
    const QString &VCSSRCFieldNames() const { return m_srcFieldNames; }
    void SetVCSSRCFieldNames(const QString &names) { m_srcFieldNames = names; }
    const QString &VCSDSTFieldNames() const { return m_dstFieldNames; }
    void SetVCSDSTFieldNames(const QString &names) { m_dstFieldNames = names; }
    const QString &VCSGRPFieldNames() const { return m_grpFieldNames; }
    void SetVCSGRPFieldNames(const QString &names) { m_grpFieldNames = names; }
    const QString &VCSSUMFieldNames() const { return m_sumFieldNames; }
    void SetVCSSUMFieldNames(const QString &names) { m_sumFieldNames = names; }
    TStringList *Strings() const { return m_strings.get(); }
    TPropDescGroups *PropGroups() const { return m_propGroups.get(); }

protected:
    explicit TMovesListDesc(TCollection *collection)
        : TViewedListDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    QString m_pricePrefix;
    QString m_priceSuffix;
    WeakRef<TDisplayedFieldDesc> m_pricePropDesc;
    QString m_srcFieldNames;
    QString m_dstFieldNames;
    QString m_grpFieldNames;
    QString m_sumFieldNames;
    OwnedPtr<TStringList> m_strings;
    OwnedPtr<TPropDescGroups> m_propGroups;
};

} // namespace kiv
