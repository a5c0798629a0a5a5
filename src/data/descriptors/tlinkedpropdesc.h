#pragma once

#include "data/descriptors/tdbpropdesc.h"
#include "data/descriptors/tlinkdesc.h"
#include "env/kivclsintf.h"

#include <cstdint>
#include <type_traits>

namespace kiv {

class TLinkedListDesc;
class TViewedListDesc;
class TMovesListDesc;
class TListDesc;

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
    const QString &ParentFieldName() const { return m_linkTexts[ParentFieldNameText]; }
    // Each leading "." is one level more: ".PARENT" is level 2.
    void SetParentFieldName(const QString &name);
    const QString &PropertyName() const { return m_propertyName; }
    void SetPropertyName(const QString &name);
    const QString &SelfFieldName() const { return m_linkTexts[SelfFieldNameText]; }
    void SetSelfFieldName(const QString &name) { m_linkTexts.set(SelfFieldNameText, name); }
    // Not owned: the script class owns it. Nil until declared.
    ICompItem *DeclaredProperty() const { return m_declared; }

    TLinkedListDesc *GetListDesc() const;
    // The list the property is in when it is a List (a linked list or a descendant, or any
    // class of list). Asked several times a property while it loads: the list's class is learnt
    // once for the collection the property is in.
    template<class List> List *ListDescAs() const
    {
        const TCollection *collection = Collection();
        if (!collection)
            return nullptr;
        if (m_listFor != collection)
            learnList();
        if constexpr (kListDepth<List> != 0)
            return m_listDepth >= kListDepth<List> ? static_cast<List *>(m_listObject) : nullptr;
        else
            return m_listObject && m_listObject->InheritsFrom(List::classInfo())
                ? static_cast<List *>(m_listObject)
                : nullptr;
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

public:
    // Leaving or joining a collection forgets what was learnt of the list.
    void SetCollection(TCollection *collection) override;

private:
    // How far down the line of linked lists a list class is (as TFieldDescList::ListDepth).
    template<class List>
    static constexpr std::uint8_t kListDepth = std::is_same_v<List, TLinkedListDesc> ? 1
        : std::is_same_v<List, TViewedListDesc>                                      ? 2
        : std::is_same_v<List, TMovesListDesc>                                       ? 3
        : std::is_same_v<List, TListDesc>                                            ? 4
                                                                                     : 0;
    // Keeps the list of the field-description collection the property is in (nil outside one)
    // and the list's depth, for that collection.
    void learnList() const;
    friend class TLinkDesc;

    TLinkDesc *makeLink() const;
    void linkFreed(TLinkDesc *link);
    TField *fieldOf(TObject *instance) const;

    enum { ParentFieldNameText, SelfFieldNameText, LinkTextCount };

    TObject *m_reserved = nullptr;
    mutable TLinkDesc *m_link = nullptr;
    // The ID the link takes when it is made.
    mutable QString m_unmadeLinkID;
    QString m_propertyName;
    ICompItem *m_declared = nullptr;
    // Most properties have neither.
    TSparseTexts<LinkTextCount> m_linkTexts;
    // What learnList found, valid while the property is in m_listFor. A collection lives at one
    // address with one list of one class; joining another goes through SetCollection, which
    // forgets, so a new collection at a freed one's address is never taken for it.
    mutable const TCollection *m_listFor = nullptr;
    mutable TObject *m_listObject = nullptr;
    int m_parentFieldLevel = 1;
    mutable std::uint8_t m_listDepth = 0;
    bool m_freeing = false;
};

class TLinkedPropDescList : public TFieldDescList
{
    KIV_CLASS(TLinkedPropDescList, TFieldDescList)

protected:
    using TFieldDescList::TFieldDescList;
};

} // namespace kiv
