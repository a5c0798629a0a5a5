#pragma once

#include "foundation/kivdbintf.h"
#include "foundation/tcocollectionitem.h"
#include "platform/classes/weakref.h"

#include <QStringList>

namespace kiv {

class TDataSet;
class TLinkedListDesc;
class TLinkedPropDesc;
class TLinkList;

// How a property of one list points at another list. The property owns the link; the link sits
// in the Links of the list it points at (in no collection without one).
class TLinkDesc : public TCoCollectionItem, public IrLinkDesc
{
    KIV_CLASS(TLinkDesc, TCoCollectionItem)

public:
    static void describe(ClassBuilder<TLinkDesc> &c);

    const QStringList &KeyFieldList() const { return m_keyFieldList; }
    const QString &KeyParam() const { return m_keyParam; }
    const QString &KeyField() const { return m_keyField; }
    // The own key fields, else the prior link's, then ";" + the source property's name. A chain
    // that leads back into itself stops there, with one log record.
    QString GetKeyFields() const;
    // The stored key fields, upper-cased.
    QString KeyFields() const;
    // Upper-cased; the list and the parameter text keep the case as written.
    void SetKeyFields(const QString &text);
    const QString &LinkID() const { return m_linkID; }
    void SetLinkID(const QString &id) { m_linkID = id; }
    const QString &LinkIDChain() const { return m_linkIDChain; }
    void SetLinkIDChain(const QString &chain) { m_linkIDChain = chain; }
    const QStringList &ListFields() const { return m_listFields; }
    const QString &ListIDChain() const { return m_listIDChain; }
    const QString &ListIDFieldName() const { return m_listIDFieldName; }
    // Empty: from the source property's name ("GOODSID" and "GOODS" give "GOODSLISTID"); "A.B"
    // also shows the field B.
    void SetListIDFieldName(const QString &text);
    const QString &LookupKeyParam() const { return m_lookupKeyParam; }
    const QString &LookupKeyField() const { return m_lookupKeyField; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &text);
    // The target's primary fields when it has properties, none of them named `text`.
    void SetLookupKeyFieldsOrPrimary(const QString &text);
    const QString &NextFieldName() const { return m_nextFieldName; }
    void SetNextFieldName(const QString &name) { m_nextFieldName = name; }
    TLinkedPropDesc *NextPropDesc() const { return m_nextPropDesc.get(); }
    // The next property's link learns this link's property as its prior one.
    void SetNextPropDesc(TLinkedPropDesc *prop);
    const QString &PriorFieldName() const { return m_priorFieldName; }
    void SetPriorFieldName(const QString &name) { m_priorFieldName = name; }
    TLinkedPropDesc *PriorPropDesc() const { return m_priorPropDesc.get(); }
    void SetPriorPropDesc(TLinkedPropDesc *prop);
    TLinkedPropDesc *SourcePropDesc() const { return m_sourcePropDesc; }
    // Set by the property whose Link this is (or nil); held without a weak reference.
    void SetSourcePropDesc(TLinkedPropDesc *prop);
    const QString &DisplayFieldNames() const { return m_displayFieldNames; }
    void SetDisplayFieldNames(const QString &names) { m_displayFieldNames = names; }

    // The target list's name; empty without one.
    QString ListID() const;
    QString LinkListID() const { return ListID(); }
    // The first element of the chain names the target list, found or made in DBDescList; the
    // link moves into its Links. An empty chain takes the link out of any collection.
    void SetLinkListID(const QString &chain);
    TLinkList *LinkList() const;
    TLinkedListDesc *ListDesc() const;
    TDataSet *LookupDataSet() const;
    QString GetSourceFieldName() const;
    TLinkedListDesc *GetSourceListDesc() const;

    void Setup(const QString &listIDChain, const QString &lookupKeyFields, const QString &keyFields,
        const QString &listIDFieldName, const QString &nextFieldName, const QString &linkID);

    QString GetDisplayFieldNames() override;
    QString GetLinkListID() override { return ListID(); }
    QString GetDisplayName() const override;
    // From another link: the target, LinkID, LinkIDChain, lookup keys, NextFieldName and
    // ListIDFieldName; not the key fields.
    void Assign(TPersistent *source) override;

protected:
    explicit TLinkDesc(TCollection *collection)
        : TCoCollectionItem(collection)
    { }

    void runDestruction() override;
    // A link made outside any Links makes its component only when asked.
    bool DefersOwnerlessComponent() const override { return true; }

private:
    QStringList m_keyFieldList;
    QString m_keyParam;
    QString m_keyField;
    QString m_keyFields;
    QString m_linkID;
    QString m_linkIDChain;
    QStringList m_listFields;
    QString m_listIDChain;
    QString m_listIDFieldName;
    QString m_lookupKeyParam;
    QString m_lookupKeyField;
    QString m_lookupKeyFields;
    QString m_nextFieldName;
    WeakRef<TLinkedPropDesc> m_nextPropDesc;
    QString m_priorFieldName;
    WeakRef<TLinkedPropDesc> m_priorPropDesc;
    // The property that made this link. It frees the link before it goes and clears this when
    // destroyed otherwise, so no life token is taken for each property.
    TLinkedPropDesc *m_sourcePropDesc = nullptr;
    QString m_displayFieldNames;
};

} // namespace kiv
