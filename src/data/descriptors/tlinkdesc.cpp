/*
 * Ties a property to the list it points at and derives the field names used on both sides. Setting
 * the list chain finds the target and moves the link into that list's Links; the target, its
 * lookup data set and the fallback display names are then read back through this collection, not
 * from a separate pointer. Names left empty are derived from the source property, so the source
 * has to be set before they are. Prior properties join links into a chain, which is walked
 * backwards to build the full key fields.
 */
#include "data/descriptors/tlinkdesc.h"

#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "foundation/kivlog.h"

#include <set>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// One key text in its three forms: "A;b" gives the list "A" and "b", the last key "b" and the
// parameter text "A;b", with the case kept.
struct SplitKeys
{
    QStringList list;
    QString last;
    QString param;
};

SplitKeys splitKeys(const QString &text)
{
    SplitKeys keys;
    // Splitting an empty text would give one empty key, so the list is left empty instead.
    if (!text.isEmpty())
        keys.list = text.split(u';');
    keys.last = keys.list.isEmpty() ? QString() : keys.list.constLast();
    keys.param = keys.list.join(u';');
    return keys;
}

// Every link starts with these; shared copies of one split make that cost no allocation.
const SplitKeys &rootIDKeys()
{
    static const SplitKeys keys = splitKeys(u"ROOTID"_s);
    return keys;
}

// Puts the keys together from the far end of the chain. If this link has source B and no own keys,
// and its prior link has source A and own keys "X", the prior call returns "X;A" and this one
// "X;A;B". Own key fields end the walk, since the prior link is asked only when they are empty.
QString keyFieldsOf(const TLinkDesc *link, std::set<const TLinkDesc *> &visited)
{
    visited.insert(link);
    QString keys = link->KeyFields();
    if (keys.isEmpty()) {
        if (TLinkedPropDesc *prior = link->PriorPropDesc()) {
            // The prior link was already met on this walk. Following it again would recurse
            // without end, so the keys stay empty here and the result begins with this link's
            // source name.
            if (visited.count(prior->Link())) {
                TLinkedListDesc *list = prior->GetListDesc();
                WriteLogText(u"Цепочка связей замкнута: список %1, свойство %2"_s.arg(
                                 list ? list->GetName() : QString(), prior->GetName()),
                    u"Links"_s);
            } else {
                keys = keyFieldsOf(prior->Link(), visited);
            }
        }
    }
    const QString name = link->GetSourceFieldName();
    return keys.isEmpty() ? name : keys + u';' + name;
}

} // namespace

void TLinkDesc::describe(ClassBuilder<TLinkDesc> &c)
{
    c.implements<IrLinkDesc>();
    c.prop(u"KeyParam"_s, &TLinkDesc::KeyParam);
    c.prop(u"KeyField"_s, &TLinkDesc::KeyField);
    // Written only where it says more than the property's own names.
    c.prop(u"LinkID"_s, &TLinkDesc::LinkID, &TLinkDesc::SetLinkID).stored([](TLinkDesc &link) {
        TLinkedPropDesc *source = link.SourcePropDesc();
        return !source || link.LinkID() != source->PropertyName();
    });
    c.prop(u"LinkIDChain"_s, &TLinkDesc::LinkIDChain, &TLinkDesc::SetLinkIDChain);
    // ListID carries the target; the chain after it restores the rest.
    c.prop(u"LinkListID"_s, &TLinkDesc::LinkListID, &TLinkDesc::SetLinkListID).stored(false);
    c.prop(u"ListID"_s, &TLinkDesc::ListID, &TLinkDesc::SetLinkListID);
    c.prop(u"ListIDChain"_s, &TLinkDesc::ListIDChain, &TLinkDesc::SetLinkListID);
    c.prop(u"ListIDFieldName"_s, &TLinkDesc::ListIDFieldName, &TLinkDesc::SetListIDFieldName);
    c.prop(u"LookupKeyParam"_s, &TLinkDesc::LookupKeyParam);
    c.prop(u"LookupKeyField"_s, &TLinkDesc::LookupKeyField);
    c.prop(u"LookupKeyFields"_s, &TLinkDesc::LookupKeyFields, &TLinkDesc::SetLookupKeyFields)
        .stored([](TLinkDesc &link) { return link.LookupKeyField() != u"ROOTID"_s; });
    c.prop(u"NextFieldName"_s, &TLinkDesc::NextFieldName, &TLinkDesc::SetNextFieldName);
    c.prop(u"PriorFieldName"_s, &TLinkDesc::PriorFieldName, &TLinkDesc::SetPriorFieldName);
    c.prop(u"DisplayFieldNames"_s, &TLinkDesc::DisplayFieldNames, &TLinkDesc::SetDisplayFieldNames);
}

QString TLinkDesc::KeyFields() const
{
    return m_keyFields;
}

QString TLinkDesc::GetKeyFields() const
{
    std::set<const TLinkDesc *> visited;
    return keyFieldsOf(this, visited);
}

void TLinkDesc::SetKeyFields(const QString &text)
{
    const SplitKeys keys = splitKeys(text);
    m_keyFields = text.toUpper();
    m_keyFieldList = keys.list;
    m_keyField = keys.last;
    m_keyParam = keys.param;
}

void TLinkDesc::SetLookupKeyFields(const QString &text)
{
    // Each new link takes "ROOTID": its parts are shared, not split again.
    const SplitKeys &common = rootIDKeys();
    // The comparison is case-sensitive: "rootid" is split like any other text and keeps its case
    // in the list, while only the whole text is upper-cased.
    const bool rootID = text == common.last;
    const SplitKeys split = rootID ? SplitKeys() : splitKeys(text);
    const SplitKeys &keys = rootID ? common : split;
    m_lookupKeyFields = rootID ? common.last : text.toUpper();
    m_listFields = keys.list;
    m_lookupKeyField = keys.last;
    m_lookupKeyParam = keys.param;
}

void TLinkDesc::SetLookupKeyFieldsOrPrimary(const QString &text)
{
    QString keys = text;
    TLinkedListDesc *target = ListDesc();
    // A target without properties can't show that the name is wrong, so the text is then kept, as
    // it is without a target or primary fields.
    if (target && target->Props()->Count() > 0 && !target->Props()->FindDesc(text)
        && !target->PrimaryFields().isEmpty())
        keys = target->PrimaryFields();
    SetLookupKeyFields(keys);
}

void TLinkDesc::SetListIDFieldName(const QString &text)
{
    if (!text.isEmpty()) {
        m_listIDFieldName = text;
        // The whole text stays as the field name, and all that follows the first dot becomes the
        // display fields, replacing earlier ones. Without a dot they are left alone.
        if (const qsizetype dot = text.indexOf(u'.'); dot >= 0)
            m_displayFieldNames = text.mid(dot + 1);
        return;
    }
    const QString name = GetSourceFieldName();
    const qsizetype id = name.indexOf(u"ID"_s);
    // "ID" is cut only at the very end: in "GOODSID" it is found at 5, which is 7 - 2, so "GOODS"
    // remains and "LISTID" is added.
    m_listIDFieldName = (id >= 0 && id == name.size() - 2 ? name.left(id) : name) + u"LISTID"_s;
}

void TLinkDesc::SetNextPropDesc(TLinkedPropDesc *prop)
{
    // A property that is also the prior one keeps its link as it is. Making this link's source its
    // prior would leave the two links pointing back at each other, a loop for GetKeyFields. Nil
    // only clears the next property.
    if (prop && prop != PriorPropDesc()) {
        prop->Link()->SetPriorPropDesc(SourcePropDesc());
        prop->Link()->SetPriorFieldName(GetSourceFieldName());
    }
    m_nextPropDesc = prop;
}

void TLinkDesc::SetPriorPropDesc(TLinkedPropDesc *prop)
{
    m_priorPropDesc = prop;
}

void TLinkDesc::SetSourcePropDesc(TLinkedPropDesc *prop)
{
    m_sourcePropDesc = prop;
}

QString TLinkDesc::ListID() const
{
    TLinkedListDesc *target = ListDesc();
    return target ? target->GetName() : QString();
}

void TLinkDesc::SetLinkListID(const QString &chain)
{
    m_listIDChain = chain;
    TLinkedListDesc *target = nullptr;
    if (!chain.isEmpty()) {
        // For "GOODS;UNITS" only "GOODS" is looked up. Without a list registry, or when the item
        // found is no linked list, the target stays nil and the link leaves its collection, though
        // the chain text is kept.
        TDBDescList *lists = DBDescList();
        TNamedCollectionItem *found = lists ? lists->ForceItem(chain.section(u';', 0, 0)) : nullptr;
        if (found && found->InheritsFrom(TLinkedListDesc::classInfo()))
            target = static_cast<TLinkedListDesc *>(found);
    }
    SetCollection(target ? target->Links() : nullptr);
}

TLinkList *TLinkDesc::LinkList() const
{
    TCollection *collection = Collection();
    // The class is checked before the cast, so a link held by another kind of collection counts as
    // having no target.
    return collection && collection->InheritsFrom(TLinkList::classInfo())
        ? static_cast<TLinkList *>(collection)
        : nullptr;
}

TLinkedListDesc *TLinkDesc::ListDesc() const
{
    TLinkList *links = LinkList();
    return links ? links->ListDesc() : nullptr;
}

TDataSet *TLinkDesc::LookupDataSet() const
{
    TLinkList *links = LinkList();
    return links ? links->GetLookupDataSet() : nullptr;
}

QString TLinkDesc::GetSourceFieldName() const
{
    TLinkedPropDesc *source = SourcePropDesc();
    return source ? source->GetName() : QString();
}

TLinkedListDesc *TLinkDesc::GetSourceListDesc() const
{
    TLinkedPropDesc *source = SourcePropDesc();
    return source ? source->GetListDesc() : nullptr;
}

void TLinkDesc::Setup(const QString &listIDChain, const QString &lookupKeyFields,
    const QString &keyFields, const QString &listIDFieldName, const QString &nextFieldName,
    const QString &linkID)
{
    SetLinkListID(listIDChain);
    // The chain has to be set first, because this test depends on the collection it chose. Without
    // a target the key and field names keep their earlier values, and only the link ID is still
    // taken.
    if (LinkList()) {
        SetLookupKeyFields(lookupKeyFields);
        SetKeyFields(keyFields);
        // The last key is tested, not the whole text: "A;" splits into "A" and an empty key, so it
        // is replaced too.
        if (m_lookupKeyField.isEmpty())
            SetLookupKeyFields(u"ROOTID"_s);
        SetListIDFieldName(listIDFieldName);
        m_nextFieldName = nextFieldName;
    }
    m_linkID = linkID;
}

QString TLinkDesc::GetDisplayFieldNames()
{
    if (!m_displayFieldNames.isEmpty())
        return m_displayFieldNames;
    TLinkList *links = LinkList();
    return links ? links->DisplayFieldNames() : QString();
}

QString TLinkDesc::GetDisplayName() const
{
    // The arguments are filled in together, so a "%2" inside the link ID is not taken for a
    // marker.
    return u"%1 [%2] %3"_s.arg(m_linkID, m_linkIDChain, GetSourceFieldName());
}

void TLinkDesc::Assign(TPersistent *source)
{
    if (!source || !source->InheritsFrom(TLinkDesc::classInfo())) {
        TCoCollectionItem::Assign(source);
        return;
    }
    auto *other = static_cast<TLinkDesc *>(source);
    SetLinkListID(other->ListID());
    m_linkID = other->m_linkID;
    m_linkIDChain = other->m_linkIDChain;
    // The parameter text is passed because it keeps the case as written; the setter derives the
    // upper-cased text and the other forms from it again.
    SetLookupKeyFields(other->m_lookupKeyParam);
    m_nextFieldName = other->m_nextFieldName;
    SetListIDFieldName(other->m_listIDFieldName);
}

void TLinkDesc::runDestruction()
{
    // The source is kept in a local because the field is cleared before the base part goes. It is
    // told last and only compares the pointer. When the property itself frees the link, it has
    // already dropped its pointer, and the call changes nothing.
    TLinkedPropDesc *source = SourcePropDesc();
    m_sourcePropDesc = nullptr;
    TCoCollectionItem::runDestruction();
    if (source)
        source->linkFreed(this);
}

} // namespace kiv
