/*
 * Gives a property its link to another list, finds the list it belongs to and exposes its field to
 * scripts. The link is made on first use; until then its ID is held here, and both sides clear
 * their pointers when one of them goes. The owning list is worked out from the collection and
 * remembered until the collection changes. Naming the property declares a script property on that
 * list's class, whose routines come back here to read or write the field of the data set at hand.
 */
#include "data/descriptors/tlinkedpropdesc.h"

#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "foundation/kivco.h"
#include "foundation/kivlib.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"
#include "platform/db/tstringfield.h"

#include <cmath>
#include <utility>

namespace kiv {

using namespace Qt::StringLiterals;

void TLinkedPropDesc::describe(ClassBuilder<TLinkedPropDesc> &c)
{
    c.prop(u"Link"_s, &TLinkedPropDesc::Link);
    c.prop(u"ParentFieldLevel"_s, &TLinkedPropDesc::ParentFieldLevel);
    c.prop(u"ParentFieldName"_s, &TLinkedPropDesc::ParentFieldName,
        &TLinkedPropDesc::SetParentFieldName);
    c.prop(u"PropertyName"_s, &TLinkedPropDesc::PropertyName, &TLinkedPropDesc::SetPropertyName)
        .stored([](TLinkedPropDesc &prop) { return prop.PropertyName() != prop.GetName(); });
    c.prop(u"SelfFieldName"_s, &TLinkedPropDesc::SelfFieldName, &TLinkedPropDesc::SetSelfFieldName);
}

// Destroyed without being freed (the link still its own), the link forgets its source.
TLinkedPropDesc::~TLinkedPropDesc()
{
    // The link holds its source as a plain pointer, which would dangle once this object is gone.
    if (m_link && m_link->SourcePropDesc() == this)
        m_link->SetSourcePropDesc(nullptr);
}

TLinkDesc *TLinkedPropDesc::makeLink() const
{
    // Getters reach this through a const property, but the link needs a source it can call back,
    // hence the cast.
    auto *self = const_cast<TLinkedPropDesc *>(this);
    TLinkDesc *link = TLinkDesc::Create(nullptr);
    link->SetSourcePropDesc(self);
    link->SetLookupKeyFields(u"ROOTID"_s);
    // The waiting ID is moved out and left empty, so it is used for one link only.
    link->SetLinkID(std::exchange(m_unmadeLinkID, QString()));
    m_link = link;
    return link;
}

void TLinkedPropDesc::SetLinkID(const QString &id)
{
    // Storing the ID does not make a link, so a property that only has an ID set costs no link
    // object.
    if (m_link)
        m_link->SetLinkID(id);
    else
        m_unmadeLinkID = id;
}

// A link freed elsewhere leaves a fresh one to be made on first use, with no ID.
void TLinkedPropDesc::linkFreed(TLinkDesc *link)
{
    if (link == m_link)
        m_link = nullptr;
}

void TLinkedPropDesc::runDestruction()
{
    m_freeing = true;
    if (TLinkDesc *link = m_link) {
        // Cleared before the free, so the linkFreed call that comes back from the link finds no
        // match and does nothing.
        m_link = nullptr;
        link->Free();
    }
    TDBPropDesc::runDestruction();
}

void TLinkedPropDesc::learnList() const
{
    TCollection *collection = Collection();
    // Nearly every property is in the properties of a TListDesc.
    const ClassInfo *kind = collection ? collection->ClassType() : nullptr;
    // The exact class is compared first, which spares the common case the inheritance test. Any
    // other kind of collection, or none, gives no list and depth 0.
    auto *descs = kind
            && (kind == TPropDescList::classInfo()
                || kind->inheritsFrom(TFieldDescList::classInfo()))
        ? static_cast<TFieldDescList *>(collection)
        : nullptr;
    // The collection is remembered with the answer, to tell which one the list and depth were
    // learnt for.
    m_listFor = collection;
    m_listObject = descs ? descs->DataSetDesc() : nullptr;
    m_listDepth = descs ? descs->ListDepth() : 0;
}

void TLinkedPropDesc::SetCollection(TCollection *collection)
{
    // Dropped before the move, so the list learnt for the old collection is not carried over to
    // the new one.
    m_listFor = nullptr;
    m_listObject = nullptr;
    m_listDepth = 0;
    TDBPropDesc::SetCollection(collection);
}

TLinkedListDesc *TLinkedPropDesc::GetListDesc() const
{
    return ListDescAs<TLinkedListDesc>();
}

void TLinkedPropDesc::SetParentFieldName(const QString &name)
{
    // Most properties name no parent field: nothing to cut or raise (null stays null).
    if (name.isEmpty()) {
        m_parentFieldLevel = 1;
        m_linkTexts.set(ParentFieldNameText, name);
        return;
    }
    m_parentFieldLevel = 1;
    qsizetype dots = 0;
    // Each leading dot raises the level by one and is cut from the name: "..code" gives level 3
    // and "CODE", "code" gives level 1.
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    m_parentFieldLevel += int(dots);
    m_linkTexts.set(ParentFieldNameText, name.mid(dots).toUpper());
}

void TLinkedPropDesc::SetPropertyName(const QString &name)
{
    if (name == m_propertyName)
        return;
    m_propertyName = name;
    // A property name equal to the field name needs no declaration of its own here, since Rename
    // declares that name; the remembered item is only forgotten.
    if (name != GetName())
        DeclareProperty(m_propertyName, m_declared);
    else
        m_declared = nullptr;
}

void TLinkedPropDesc::Rename(const QString &name)
{
    // Read before the name changes, because the comparisons below need the one being replaced. The
    // property name and the link ID follow a rename only while they still equal it: renaming "A"
    // to "B" turns a link ID "A" into "B" but leaves "X" alone.
    const QString old = GetName();
    // The same name again changes nothing, except for names that begin with "-" (titles,
    // "-LISTID-"), which act on the list each time they are set.
    if (name != old || name.startsWith(u'-'))
        SetName(name);
    ForceComponentName(ItemComponent(), name);
    DeclareProperty(name, m_declared);
    if (m_propertyName == old)
        SetPropertyName(name);
    if (LinkID() == old)
        SetLinkID(name);
}

void TLinkedPropDesc::DeclareProperty(const QString &name, ICompItem *&item)
{
    // Declared already (every later rename of a loaded property): the list is not asked.
    if (item || name.isEmpty())
        return;
    TLinkedListDesc *list = GetListDesc();
    ICls *cls = list ? list->Cls() : nullptr;
    // An item the class already has under this name is kept. The remembered item then stays nil,
    // so a later call asks the class again.
    if (!cls || cls->OwnItemExists(name))
        return;
    // The script may outlive the descriptor: the routines check that it is still there.
    const WeakRef<TLinkedPropDesc> self(this);
    item = cls->AddObjProp(
        name + u":Variant"_s,
        [self](Variant &result, TObject *instance, Variant *, int) {
            result = self ? self->ReadFieldValue(instance) : Variant(Null());
        },
        [self](Variant &, TObject *instance, Variant *args, int) {
            if (self)
                self->WriteFieldValue(instance, args[0]);
        });
}

TField *TLinkedPropDesc::fieldOf(TObject *instance) const
{
    TDataSet *dataSet = nullptr;
    if (instance && instance->InheritsFrom(TDataSet::classInfo()))
        dataSet = static_cast<TDataSet *>(instance);
    else if (instance && instance->InheritsFrom(TField::classInfo()))
        dataSet = static_cast<TField *>(instance)->DataSet();
    // Looked up by the current name at each access, so a routine declared under an earlier name
    // follows a rename.
    return dataSet ? dataSet->FindField(GetName()) : nullptr;
}

// The field's class decides the type a script receives, and a missing field reads as Null. A BCD
// value is rounded to a whole number: 12.6 reads as 13.
Variant TLinkedPropDesc::ReadFieldValue(TObject *instance) const
{
    TField *field = fieldOf(instance);
    if (!field)
        return Null();
    if (field->InheritsFrom(TStringField::classInfo()))
        return field->AsString();
    if (field->InheritsFrom(TIntegerField::classInfo()))
        return field->AsInteger();
    if (field->InheritsFrom(TLargeintField::classInfo()))
        return static_cast<long long>(field->AsLargeInt());
    if (field->InheritsFrom(TFloatField::classInfo()))
        return field->AsFloat();
    if (field->InheritsFrom(TBooleanField::classInfo()))
        return field->AsBoolean();
    if (field->InheritsFrom(TDateTimeField::classInfo()))
        return Variant::fromDateTime(field->AsDateTime());
    // Stored scripts take numeric key columns as integers.
    if (field->InheritsFrom(TBCDField::classInfo()))
        return static_cast<long long>(std::llrint(field->AsCurrency().toDouble()));
    // Other field classes choose the variant type themselves.
    return field->AsVariant();
}

void TLinkedPropDesc::WriteFieldValue(TObject *instance, const Variant &value) const
{
    TField *field = fieldOf(instance);
    if (!field)
        return;
    // Numeric fields take the value as a double whatever its variant type; other fields get the
    // variant as it is.
    if (field->InheritsFrom(TNumericField::classInfo()))
        SetFieldFloat(field, value.toDouble());
    else
        field->SetAsVariant(value);
}

} // namespace kiv
