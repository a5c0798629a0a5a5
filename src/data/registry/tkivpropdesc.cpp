/*
 * Fills the descriptor of one list column, either from a LISTFLD row or from a component streamed
 * out of a stored form. For rows, the columns are looked up once into TKIVPropColumns, and
 * ReadPropRow applies them in a fixed order, because later steps read what earlier ones have set.
 * For forms, the published settings are forwarded to the attached property, and joining a list
 * component moves ownership to it. Loading then applies the list's custom fields and marks the
 * registry's links as unresolved. The forwarding setters do nothing while no property is attached.
 */
#include "data/registry/tkivpropdesc.h"

#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/treader.h"
#include "platform/core/strutils.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// MissingPropColumns reports these when absent. The other names of kPropColumns are optional; for
// them flag() and integer() fall back to false and 0.
constexpr const char16_t *kRequiredProps[] = {u"FIELDNAME", u"LINKLISTID", u"LINKID", u"SEARCH",
    u"DISPLAYFORMAT", u"EDITFORMAT", u"VISIBLE", u"PROPERTYVISIBLE", u"DISPLAYWIDTH", u"NAME",
    u"DISPLAYLABEL", u"HINT", u"SELFFIELDNAME", u"PARENTFIELDNAME", u"PARAMNAME", u"DEFAULTVALUE"};

// Every column a property row reads; kPropColumns holds their names in this order.
enum class Col {
    FIELDNAME,
    LINKLISTID,
    LISTFIELDNAME,
    LOOKUPKEYFIELDS,
    KEYFIELDS,
    LISTIDFIELDNAME,
    NEXTFIELDNAME,
    LINKID,
    SEARCH,
    DISPLAYFORMAT,
    EDITFORMAT,
    VISIBLE,
    PROPERTYVISIBLE,
    INDEX,
    AINDEX,
    FIELDINDEX,
    TAG,
    ATAG,
    DISPLAYWIDTH,
    NAME,
    DISPLAYLABEL,
    HINT,
    SELFFIELDNAME,
    PARENTFIELDNAME,
    PARAMNAME,
    DEFAULTVALUE,
    CUSTOMFIELD,
    PROPERTYNAME,
    REQUIRED,
    ISIMAGEINDEX,
    IMAGEDISPLAY,
    TITLESTYLE,
    STANDARDSTYLE,
    SELECTEDROWSTYLE,
    SELECTEDCELLSTYLE,
    ROLE,
    Count
};

// The position ties a name to its Col value: int(column) indexes the fields found by these names,
// so a new column must be inserted at the same place in both.
constexpr const char16_t *kPropColumns[] = {u"FIELDNAME", u"LINKLISTID", u"LISTFIELDNAME",
    u"LOOKUPKEYFIELDS", u"KEYFIELDS", u"LISTIDFIELDNAME", u"NEXTFIELDNAME", u"LINKID", u"SEARCH",
    u"DISPLAYFORMAT", u"EDITFORMAT", u"VISIBLE", u"PROPERTYVISIBLE", u"INDEX", u"AINDEX",
    u"FIELDINDEX", u"TAG", u"ATAG", u"DISPLAYWIDTH", u"NAME", u"DISPLAYLABEL", u"HINT",
    u"SELFFIELDNAME", u"PARENTFIELDNAME", u"PARAMNAME", u"DEFAULTVALUE", u"CUSTOMFIELD",
    u"PROPERTYNAME", u"REQUIRED", u"ISIMAGEINDEX", u"IMAGEDISPLAY", u"TITLESTYLE", u"STANDARDSTYLE",
    u"SELECTEDROWSTYLE", u"SELECTEDCELLSTYLE", u"ROLE"};
// Compares only the counts; the matching order has to be kept by hand.
static_assert(std::size(kPropColumns) == std::size_t(Col::Count));

// The columns of one LISTFLD row.
class TKIVPropDescRow
{
public:
    // Only a reference is kept, so the columns must outlive this object.
    explicit TKIVPropDescRow(const TKIVPropColumns &columns)
        : m_columns(columns)
    { }

    TField *field(Col column) const { return m_columns.field(int(column)); }
    bool has(Col column) const { return field(column) != nullptr; }
    // The first of the columns that exists and is not null; nil when none.
    TField *firstSet(std::initializer_list<Col> columns) const
    {
        for (const Col column : columns)
            if (TField *f = field(column); f && !f->IsNull())
                return f;
        return nullptr;
    }
    QString text(Col column) const { return m_columns.text(int(column)); }
    template<class Convert> QString text(Col column, Convert &&convert) const
    {
        return m_columns.text(int(column), std::forward<Convert>(convert));
    }
    QStringView view(Col column, QString &held) const { return m_columns.view(int(column), held); }
    bool flag(Col column) const
    {
        // A missing column and a null value both read as false.
        TField *f = field(column);
        return f && !f->IsNull() && f->AsBoolean();
    }
    int integer(Col column) const
    {
        TField *f = field(column);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    }

private:
    const TKIVPropColumns &m_columns;
};

// "~'" in metadata texts stands for a line break. Most texts have none: they are taken as read.
QString lineBreaksIn(const QString &text)
{
    // The first pass only counts, so a text without marks can be returned uncopied and any other
    // gets a buffer of the exact size.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'~' && text[i + 1] == u'\'') {
            ++breaks;
            // Steps over the quote, which belongs to the mark just counted.
            ++i;
        }
    }
    if (breaks == 0)
        return text;
    // Two characters become one, so each mark shortens the text by one: "a~'b" has 4 characters
    // and one mark, which leaves 3.
    QString result(text.size() - breaks, Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // This pass runs to the last character, so the bound is tested here and a lone "~" at the
        // end is copied. It must recognise exactly the marks counted above, or the writes would
        // not fit the uninitialized buffer.
        if (text[i] == u'~' && i + 1 < text.size() && text[i + 1] == u'\'') {
            *out++ = QChar(u'\r');
            ++i;
        } else {
            *out++ = text[i];
        }
    }
    return result;
}

// The row's text with its line breaks, converted once per distinct text.
QString withLineBreaks(const TKIVPropDescRow &row, Col column)
{
    return row.text(column, lineBreaksIn);
}

// The row's name in upper case (ASCII only); the property's own name when it is that already.
QString upperName(const TKIVPropDescRow &row, const QString &current)
{
    // May hold the characters that the view points to, so it has to live as long as the view.
    QString held;
    const QStringView name = row.view(Col::FIELDNAME, held);
    // One small ASCII letter is enough to convert the whole name; small letters outside ASCII do
    // not trigger it.
    for (const QChar c : name)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            return UpperCase(name.toString());
    if (name == current)
        return current;
    return held.isNull() ? name.toString() : held;
}

// Upper case in ASCII only; a text with no small ASCII letter is shared as it is.
QString asciiUpperCase(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            return UpperCase(text);
    return text;
}

bool ownedByListComponent(TComponent *component)
{
    // Climbs through nested property components until a list component is found. An owner of
    // another class, such as a form, ends the search with false.
    for (TComponent *owner = component->Owner(); owner; owner = owner->Owner()) {
        if (owner->InheritsFrom(TKIVDataListDesc::classInfo()))
            return true;
        if (!owner->InheritsFrom(TKIVPropDesc::classInfo()))
            return false;
    }
    return false;
}

} // namespace

TKIVPropColumns::TKIVPropColumns(TDataSet *dataSet)
{
    m_fields.reserve(std::size(kPropColumns));
    // Absent columns keep their place as nil, so the positions still match Col.
    for (const char16_t *name : kPropColumns)
        m_fields.emplace_back(dataSet->FindField(QString::fromUtf16(name)));
    m_shared.resize(m_fields.size());
}

QString TKIVPropColumns::name() const
{
    // The name as the row has it, before the upper-casing that ReadPropRow applies.
    return text(int(Col::FIELDNAME));
}

QString MissingPropColumns(TDataSet *dataSet)
{
    // The result is empty when nothing is missing; without HINT and PARAMNAME it is
    // "HINT;PARAMNAME".
    QStringList missing;
    for (const char16_t *name : kRequiredProps)
        if (!dataSet->FindField(QString::fromUtf16(name)))
            missing << QString::fromUtf16(name);
    return missing.join(u';');
}

void TKIVPropDesc::describe(ClassBuilder<TKIVPropDesc> &c)
{
    c.prop(u"ObjectDesc"_s, &TKIVPropDesc::ObjectDesc);
    c.prop(u"Link"_s, &TKIVPropDesc::GetLink, &TKIVPropDesc::SetLink);
    // Settings for stored forms only: the property's own streaming writes them, so they read
    // back its values and are never written here.
    const auto forward = [&c](const QString &name, auto read, auto write) {
        using Value = decltype(read(std::declval<TPropDesc &>()));
        // With no property attached, a default value is read instead: 0, false or an empty text.
        c.prop(
             name,
             [read](TKIVPropDesc &self) {
                 TPropDesc *prop = self.ObjectDesc();
                 return prop ? read(*prop) : Value {};
             },
             write)
            .stored(false);
    };
    // Width and the two visibility settings belong to the property's field view; the captions,
    // formats and names below belong to the property itself.
    forward(
        u"DisplayWidth"_s, [](TPropDesc &p) { return p.GetField()->DisplayWidth(); },
        &TKIVPropDesc::SetDisplayWidth);
    forward(
        u"Visible"_s, [](TPropDesc &p) { return p.GetField()->Visible(); },
        &TKIVPropDesc::SetVisible);
    forward(
        u"PropertyVisible"_s, [](TPropDesc &p) { return p.GetField()->PropertyVisible(); },
        &TKIVPropDesc::SetPropertyVisible);
    forward(
        u"FieldCaption"_s, [](TPropDesc &p) { return p.GetDisplayName(); },
        &TKIVPropDesc::SetFieldCaption);
    forward(
        u"DisplayLabel"_s, [](TPropDesc &p) { return p.DisplayLabel(); },
        &TKIVPropDesc::SetDisplayLabel);
    forward(
        u"DisplayFormat"_s, [](TPropDesc &p) { return p.DisplayFormat(); },
        &TKIVPropDesc::SetDisplayFormat);
    forward(
        u"EditFormat"_s, [](TPropDesc &p) { return p.EditFormat(); }, &TKIVPropDesc::SetEditFormat);
    forward(
        u"CustomField"_s, [](TPropDesc &p) { return p.CustomField(); },
        &TKIVPropDesc::SetCustomField);
    forward(
        u"SelfFieldName"_s, [](TPropDesc &p) { return p.SelfFieldName(); },
        &TKIVPropDesc::SetSelfFieldName);
}

TPropDesc *TKIVPropDesc::ObjectDesc() const
{
    // The cast is unchecked. It relies on the item coming from a list's property collection, which
    // is what GetParentCollection hands out.
    return static_cast<TPropDesc *>(Item());
}

TLinkDesc *TKIVPropDesc::GetLink() const
{
    // Link() makes a link when there is none, so merely reading this setting can create one.
    // ReadPropRow uses LinkIfMade where that is not wanted.
    TPropDesc *prop = ObjectDesc();
    return prop ? prop->Link() : nullptr;
}

void TKIVPropDesc::SetLink(TLinkDesc *link)
{
    // The contents are copied into the property's own link; the link passed in is not taken over.
    // Nil or the own link changes nothing.
    if (TLinkDesc *own = GetLink(); own && link && link != own)
        own->Assign(link);
}

void TKIVPropDesc::SetDisplayWidth(int width)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->GetField()->SetDisplayWidth(width);
}

void TKIVPropDesc::SetVisible(bool visible)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->GetField()->SetVisible(visible);
}

void TKIVPropDesc::SetPropertyVisible(bool visible)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->GetField()->SetPropertyVisible(visible);
}

void TKIVPropDesc::SetFieldCaption(const QString &caption)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetDisplayName(caption);
}

void TKIVPropDesc::SetDisplayLabel(const QString &label)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetDisplayLabel(label);
}

void TKIVPropDesc::SetDisplayFormat(const QString &format)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetDisplayFormat(format);
}

void TKIVPropDesc::SetEditFormat(const QString &format)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetEditFormat(format);
}

void TKIVPropDesc::SetCustomField(bool custom)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetCustomField(custom);
}

void TKIVPropDesc::SetSelfFieldName(const QString &name)
{
    if (TPropDesc *prop = ObjectDesc())
        prop->SetSelfFieldName(name);
}

void TKIVPropDesc::ReadPropRow(TDataSet *dataSet)
{
    // The temporary columns last until the call returns, as long as the row reader refers to them.
    // Every call looks up all columns again, so for many rows build TKIVPropColumns once and use
    // the other overload.
    ReadPropRow(TKIVPropColumns(dataSet));
}

void TKIVPropDesc::ReadPropRow(const TKIVPropColumns &columns)
{
    TPropDesc *prop = ObjectDesc();
    if (!prop)
        return;
    const TKIVPropDescRow row(columns);
    // 1. The name, upper-cased in ASCII only.
    prop->Rename(upperName(row, prop->GetName()));
    // 2. The link; a row that names no list leaves an unmade one unmade.
    const QString linkListID = row.text(Col::LINKLISTID);
    // A link made earlier is fetched even when the row names no list, so that its old list id is
    // overwritten with the empty one.
    TLinkDesc *link = linkListID.isEmpty() ? prop->LinkIfMade() : prop->Link();
    if (link)
        link->SetLinkListID(linkListID);
    if (link && link->Collection()) {
        // The presence of LISTFIELDNAME decides, not its value: when the column exists but is
        // empty, LOOKUPKEYFIELDS is not consulted.
        link->SetLookupKeyFields(row.has(Col::LISTFIELDNAME) ? row.text(Col::LISTFIELDNAME)
                                                             : row.text(Col::LOOKUPKEYFIELDS));
        link->SetKeyFields(row.text(Col::KEYFIELDS));
        if (link->LookupKeyField().isEmpty())
            link->SetLookupKeyFields(u"ROOTID"_s);
        link->SetListIDFieldName(row.text(Col::LISTIDFIELDNAME));
        link->SetNextFieldName(row.text(Col::NEXTFIELDNAME));
    }
    prop->SetLinkID(row.text(Col::LINKID));
    // 3.
    prop->SetSearch(row.flag(Col::SEARCH));
    prop->SetDisplayFormat(row.text(Col::DISPLAYFORMAT));
    prop->SetEditFormat(row.text(Col::EDITFORMAT));
    // 4. The default view's settings (held while it waits).
    const bool visible = row.flag(Col::VISIBLE);
    prop->SetDefaultVisible(visible);
    prop->SetHidden(false);
    TField *propertyVisible = row.field(Col::PROPERTYVISIBLE);
    // A null or missing PROPERTYVISIBLE follows VISIBLE; a value of its own wins, so a column can
    // be invisible and still have its property shown.
    prop->SetDefaultPropertyVisible(
        propertyVisible && !propertyVisible->IsNull() ? propertyVisible->AsBoolean() : visible);
    // 5.
    TField *index = row.firstSet({Col::INDEX, Col::AINDEX, Col::FIELDINDEX});
    // A null passes the choice on: with INDEX null and AINDEX 4 the index is 4, and FIELDINDEX is
    // not looked at.
    prop->SetDefaultIndex(index ? index->AsInteger() : 0);
    TField *tag = row.firstSet({Col::TAG, Col::ATAG});
    // The tag is set on this component, not on the property.
    SetTag(tag ? tag->AsInteger() : 0);
    // 6., 7.
    prop->SetDefaultDisplayWidth(row.integer(Col::DISPLAYWIDTH));
    // Only the first two texts have their line-break marks converted; the hint goes in as read.
    prop->SetTexts(withLineBreaks(row, Col::NAME), withLineBreaks(row, Col::DISPLAYLABEL),
        row.text(Col::HINT));
    // 8.
    prop->SetSelfFieldName(row.text(Col::SELFFIELDNAME));
    prop->SetParentFieldName(row.text(Col::PARENTFIELDNAME));
    prop->SetParamName(row.text(Col::PARAMNAME));
    prop->SetDefaultValue(row.text(Col::DEFAULTVALUE));
    // 9. ROOTID and ID are custom fields unless the row says otherwise.
    TField *custom = row.field(Col::CUSTOMFIELD);
    // The fallback below tests the name set in step 1, so the renaming has to come first.
    if (custom && !custom->IsNull())
        prop->SetCustomField(custom->AsBoolean());
    else
        prop->SetCustomField(InList(prop->GetName().toUpper(), u"ROOTID;ID"_s));
    // 10.
    const QString propertyName = row.text(Col::PROPERTYNAME);
    // Two fallbacks build on each other, so their order matters. With FIELDNAME "CITY" and both
    // PROPERTYNAME and LINKID empty, the property name becomes "CITY" and the link id then takes
    // it from there.
    prop->SetPropertyName(propertyName.isEmpty() ? prop->GetName() : propertyName);
    if (prop->LinkID().isEmpty())
        prop->SetLinkID(prop->PropertyName());
    // 11.
    prop->SetRequired(row.flag(Col::REQUIRED));
    // Here too the presence of the column decides: a null ISIMAGEINDEX gives false even where
    // IMAGEDISPLAY is true.
    prop->SetImageDisplay(
        row.has(Col::ISIMAGEINDEX) ? row.flag(Col::ISIMAGEINDEX) : row.flag(Col::IMAGEDISPLAY));
    prop->SetTitleStyleName(row.text(Col::TITLESTYLE));
    prop->SetStandardStyleName(row.text(Col::STANDARDSTYLE));
    prop->SetSelectedRowStyleName(row.text(Col::SELECTEDROWSTYLE));
    prop->SetSelectedCellStyleName(row.text(Col::SELECTEDCELLSTYLE));
    prop->SetRole(std::uint16_t(row.integer(Col::ROLE)));
    // 12.
    prop->SetSelfFieldName(asciiUpperCase(prop->SelfFieldName()));
    // 13. In a sum-title list every ordinary column is followed by a title with its texts.
    TListDesc *list = ListDescOfProp(prop);
    // Outside a sum-title list the index stays as step 5 read it.
    if (!list || !list->HasSumTitle())
        return;
    // Doubling frees the odd position after each column for its title: index 3 becomes 6 with the
    // title "-6C" at 7, and index 4 becomes 8.
    const int doubled = 2 * prop->DefaultIndex();
    // A name that starts with "-" is itself a title and gets no title of its own, but its index is
    // doubled like the others so that the order holds.
    if (!prop->GetName().startsWith(u'-')) {
        const QString name = QString::number(-doubled) + u"C"_s;
        // Reading the same row again finds the title made the first time, so no second one is
        // added.
        TPropDesc *title = list->Props()->PropByName(name);
        if (!title)
            title = list->Props()->AddProp(name);
        // Needs the texts already set in step 7; copied earlier, the title would get the old ones.
        title->CopyTexts(prop);
        title->SetDefaultIndex(doubled + 1);
    }
    // Reading a row twice does not double twice, because step 5 sets the index afresh from the
    // row.
    prop->SetDefaultIndex(doubled);
}

TCoCollection *TKIVPropDesc::GetParentCollection(TComponent *parent)
{
    // A parent of another class, or a list component without a list, gives nil: there is no
    // collection to join.
    auto *listComponent = AsClassOrNil<TKIVDataListDesc>(parent);
    TListDesc *list = listComponent ? listComponent->GetListDesc() : nullptr;
    return list ? list->Props() : nullptr;
}

void TKIVPropDesc::SetParentComponent(TComponent *parent)
{
    auto *listComponent = AsClassOrNil<TKIVDataListDesc>(parent);
    // Ownership moves before the base class handles the new parent. A component already under a
    // list component, directly or through other property components, stays where it is; otherwise
    // it leaves its old owner first, since it can have only one.
    if (listComponent && !ownedByListComponent(this)) {
        if (Owner())
            Owner()->RemoveComponent(this);
        listComponent->InsertComponent(this);
    }
    TCoItemComponent::SetParentComponent(parent);
    // Asked after the inherited call, which may have attached the property.
    TPropDesc *prop = ObjectDesc();
    TListDesc *list = listComponent ? listComponent->GetListDesc() : nullptr;
    if (!prop || !list)
        return;
    takeCustomFieldFrom(list);
    // An index of 0 counts as not set, so the property goes to the end: as the fifth of five it
    // gets 4. The first one gets 0 either way.
    if (prop->DefaultIndex() == 0 && list->Props()->Count() > 0)
        prop->SetDefaultIndex(list->Props()->Count() - 1);
}

void TKIVPropDesc::takeCustomFieldFrom(TListDesc *list)
{
    // The flag is only ever switched on here; a property that the list does not name keeps the
    // value it had.
    TPropDesc *prop = ObjectDesc();
    if (!prop || !list)
        return;
    // Most lists name no custom fields: then only a nameless property is in the list.
    if (list->CustomFields().isEmpty()) {
        if (prop->GetName().isEmpty())
            prop->SetCustomField(true);
        return;
    }
    // Both sides are upper-cased, so the list may spell the names in any letter case.
    if (InList(prop->GetName().toUpper(), list->CustomFields().toUpper()))
        prop->SetCustomField(true);
}

void TKIVPropDesc::SetName(const QString &name)
{
    TCoItemComponent::SetName(name);
    TPropDesc *prop = ObjectDesc();
    if (!prop)
        return;
    // The property follows the component's name, so the two stay equal when a form renames the
    // component.
    if (name != prop->GetName())
        prop->SetName(name);
    if (prop->DefaultIndex() == 0 && Owner())
        prop->SetDefaultIndex(prop->Collection()->Count() - 1);
}

void TKIVPropDesc::Notification(TComponent *component, TOperation operation)
{
    // Owning a component, it may hear its siblings join now.
    if (operation == opInsert && component && component->Owner() == this)
        if (auto *list = AsClassOrNil<TKIVDataListDesc>(Owner()))
            list->PropHears(this);
    // Only an insertion heard while the property is in a collection takes the short way below: it
    // skips TCoItemComponent and goes to TComponent and then to the property. Removals always take
    // the inherited path.
    TPropDesc *prop = ObjectDesc();
    if (operation != opInsert || !prop || !prop->Collection()) {
        TCoItemComponent::Notification(component, operation);
        return;
    }
    TComponent::Notification(component, operation);
    prop->Notification(component, operation);
}

void TKIVPropDesc::AssignTo(TPersistent *dest)
{
    // The destination is handed the property instead of this component, so it has to know how to
    // assign from a property descriptor.
    if (TPropDesc *prop = ObjectDesc()) {
        dest->Assign(prop);
        return;
    }
    TCoItemComponent::AssignTo(dest);
}

void TKIVPropDesc::Loaded()
{
    TCoItemComponent::Loaded();
    // The list's CustomFields win over the component's own text, which is read after joining.
    takeCustomFieldFrom(ListDescOfProp(ObjectDesc()));
    // Asks for the registry without making one. Clearing the mark lets the next UpdateLinks bind
    // the links again, now with this property.
    if (TKIVDescList *registry = DescListsIfAny())
        registry->ClearLinksUpdated();
}

void TKIVPropDesc::DefineProperties(TFiler *filer)
{
    TCoItemComponent::DefineProperties(filer);
    // Delegation is for reading only; with a writer nothing is defined beyond the inherited part.
    auto *reader = dynamic_cast<TReader *>(filer);
    TPropDesc *prop = ObjectDesc();
    if (!reader || !prop)
        return;
    // The property is tried first, then its link, then its field view, and the first to accept
    // ends the search. A name known to several of them therefore goes to the earliest. Once the
    // property declines, Link() is called and makes a link if there was none.
    if (!ReadDelegatedProperty(reader, prop) && !ReadDelegatedProperty(reader, prop->Link()))
        ReadDelegatedProperty(reader, prop->GetField());
}

} // namespace kiv
