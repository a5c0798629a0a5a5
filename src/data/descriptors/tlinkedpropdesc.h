#pragma once

#include "data/descriptors/tdbpropdesc.h"
#include "data/descriptors/tlinkdesc.h"
#include "env/kivclsintf.h"

namespace kiv {

class TLinkedListDesc;

// A property that may point at another list, with its script property.
class TLinkedPropDesc : public TDBPropDesc
{
    KIV_CLASS(TLinkedPropDesc, TDBPropDesc)

public:
    static void describe(ClassBuilder<TLinkedPropDesc> &c);
    ~TLinkedPropDesc() override;

    // Never nil while the property lives: made on first use, as it stood when the property was
    // made (LookupKeyFields "ROOTID") with the link ID kept here so far. Most properties point
    // at no list and are never asked: they make none. A link freed elsewhere is made anew.
    TLinkDesc *Link() const { return m_link || m_freeing ? m_link : makeLink(); }
    // Nil while not made: the link then points nowhere and its ID is LinkID.
    TLinkDesc *LinkIfMade() const { return m_link; }
    // The link's ID, kept here until the link is made.
    const QString &LinkID() const { return m_link ? m_link->LinkID() : m_unmadeLinkID; }
    void SetLinkID(const QString &id);
    int ParentFieldLevel() const { return m_parentFieldLevel; }
    const QString &ParentFieldName() const { return m_parentFieldName; }
    // Each leading "." is one level more: ".PARENT" is level 2.
    void SetParentFieldName(const QString &name);
    const QString &PropertyName() const { return m_propertyName; }
    void SetPropertyName(const QString &name);
    const QString &SelfFieldName() const { return m_selfFieldName; }
    void SetSelfFieldName(const QString &name) { m_selfFieldName = name; }
    // Not owned: the script class owns it. Nil until declared.
    ICompItem *DeclaredProperty() const { return m_declared; }

    TLinkedListDesc *GetListDesc() const;
    // The list the property is in when it is a List (a linked list or a descendant): one class
    // test of the list, where GetListDesc and a test of its answer would make two.
    template<class List> List *ListDescAs() const
    {
        TObject *list = listObjectIfAny();
        return list && list->InheritsFrom(List::classInfo()) ? static_cast<List *>(list) : nullptr;
    }
    IrLinkDesc *GetLinkIntf() const { return Link(); }

    // Renames the property and its component; the property name and a link ID equal to the old
    // name follow.
    void Rename(const QString &name);
    // Declares on the list's script class a Variant property that reads and writes the field of
    // this name.
    void DeclareProperty(const QString &name, ICompItem *&item);
    // The field of the data set (or of the field's data set) named like this property.
    Variant ReadFieldValue(TObject *instance) const;
    void WriteFieldValue(TObject *instance, const Variant &value) const;

protected:
    explicit TLinkedPropDesc(TCollection *collection)
        : TDBPropDesc(collection)
    { }

    void runDestruction() override;

private:
    // The list of the field-description collection the property is in; nil outside one.
    TObject *listObjectIfAny() const;
    friend class TLinkDesc;

    TLinkDesc *makeLink() const;
    void linkFreed(TLinkDesc *link);
    TField *fieldOf(TObject *instance) const;

    TObject *m_reserved = nullptr;
    mutable TLinkDesc *m_link = nullptr;
    // The ID the link takes when it is made.
    mutable QString m_unmadeLinkID;
    int m_parentFieldLevel = 1;
    QString m_parentFieldName;
    QString m_propertyName;
    ICompItem *m_declared = nullptr;
    QString m_selfFieldName;
    bool m_freeing = false;
};

class TLinkedPropDescList : public TFieldDescList
{
    KIV_CLASS(TLinkedPropDescList, TFieldDescList)

protected:
    using TFieldDescList::TFieldDescList;
};

} // namespace kiv
