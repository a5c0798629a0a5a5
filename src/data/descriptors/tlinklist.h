#pragma once

#include "data/descriptors/tlinkdesc.h"
#include "foundation/tcocollection.h"

namespace kiv {

// The links of other lists' properties that point at one list, with the data set that looks
// the list's values up.
class TLinkList : public TCoCollection
{
    KIV_CLASS(TLinkList, TCoCollection)

public:
    TLinkDesc *Link(int index) const { return static_cast<TLinkDesc *>(Items(index)); }
    TLinkedListDesc *ListDesc() const { return m_listDesc; }
    const QString &DisplayFieldNames() const { return m_displayFieldNames; }
    void SetDisplayFieldNames(const QString &names) { m_displayFieldNames = names; }

    // Made on first use by the root environment's data-set factory, owned by the list's item
    // component and bound to the list (its procedure and parameter text); nil without a factory.
    // Forgotten when freed elsewhere.
    TDataSet *GetLookupDataSet();
    bool HasLookupDataSet() const { return m_lookupDataSet.get() != nullptr; }

    // Over the links whose LinkIDChain starts with the prefix ("*": all).
    int LinkedPropCount(const QString &prefix) const;
    // The source property of the n-th such link; nil beyond them.
    TLinkedPropDesc *LinkedPropAt(const QString &prefix, int n) const;

protected:
    explicit TLinkList(TLinkedListDesc *listDesc)
        : TCoCollection(TLinkDesc::classInfo())
        , m_listDesc(listDesc)
    { }

    void runDestruction() override;

private:
    void bindToList(TDataSet *dataSet) const;

    WeakRef<TDataSet> m_lookupDataSet;
    TLinkedListDesc *m_listDesc;
    QString m_displayFieldNames;
};

// Whether a link chain matches a prefix; "*" matches any.
bool ChainMatches(const QString &chain, const QString &prefix);

} // namespace kiv
