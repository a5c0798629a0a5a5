/*
 * Exercises the list control that ties a data set to a list description, from binding through to
 * teardown. The list's properties make extra fields when the data set opens, format the existing
 * ones, and give fields property controls that pass values from one field to another. The fixtures
 * follow the order this needs: load the lists, then the properties that refer to them, create the
 * data set with its control, bind the control, open, and only then wire the property controls. The
 * last tests free lists, controls, data sets and fields in varying order and check that the
 * surviving objects hold no reference to a freed one.
 */
#include "data/bindings/tlistcontrols.h"
#include "data/bindings/tpropcontrol.h"
#include "data/connections/appservermode.h"
#include "data/connections/tconncontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tfieldview.h"
#include "data/listcontrolfixture.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivpropdesc.h"
#include "platform/classes/rtti.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using listctltest::KivListControls;
using listctltest::PropRow;
using listctltest::TListDataSet;

// ---- Binding ------------------------------------------------------------------------------------

class ListBinding : public KivListControls
{
protected:
    void SetUp() override
    {
        // The keys 7 and 9 differ from each other and from 0, the key an unbound control reports,
        // so a wrong match cannot pass for the right one.
        loadLists({{u"GOODS"_s, u"Товары"_s}, {u"DOCS"_s, u"Документы"_s}});
        listNamed(u"GOODS"_s)->SetListKey(7);
        listNamed(u"DOCS"_s)->SetListKey(9);
        dataSet = listDataSet(u"Goods"_s, {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString}});
        control = controlOf(dataSet);
        // One row of every key type the binding by field meets.
        keys = TMemDataSet::Create(owner());
        // Only the two text types get a length, 20; the others pass 0. The definitions must be in
        // place before Open, which makes the fields from them.
        for (const auto &[name, type] : std::vector<std::pair<QString, TFieldType>> {
                 {u"S"_s, ftString}, {u"I"_s, ftInteger}, {u"MISS"_s, ftInteger}, {u"F"_s, ftFloat},
                 {u"L"_s, ftLargeint}, {u"M"_s, ftSmallint}, {u"W"_s, ftWideString}})
            keys->FieldDefs()->Add(name, type, type == ftString || type == ftWideString ? 20 : 0);
        keys->Open();
        // Except for MISS, each column holds a value that points at DOCS: its name, padded and in
        // lower case in S, or its key 9. A float, large or small integer or wide string field that
        // unbinds therefore does so because of its type, not its value. MISS holds 5, a key that
        // no loaded list has.
        addRow(keys, {u"  docs "_s, 9, 5, 9.0, 9, 9, u"DOCS"_s});
    }

    TListDataSet *dataSet = nullptr;
    // Left unbound by SetUp; the tests bind it themselves.
    TListControl *control = nullptr;
    // Stays on its single row, so FieldByName gives a field that already has a value to bind by.
    TMemDataSet *keys = nullptr;
};

TEST_F(ListBinding, BindsByNameKeyAndObject)
{
    TListDesc *goods = listNamed(u"GOODS"_s);
    TListDesc *docs = listNamed(u"DOCS"_s);
    TComponent *stranger = TComponent::Create(owner());
    struct Case
    {
        const char *name;
        std::function<void()> bind;
        TListDesc *expected;
    };
    // The lambdas capture locals by reference and run inside this test body. For the string field,
    // "  docs " is trimmed to "docs" and then matches DOCS regardless of letter case.
    const std::vector<Case> cases {
        {"name in other letter case", [&] { control->SetDescByName(u"docs"_s); }, docs},
        {"unknown name unbinds", [&] { control->SetDescByName(u"NOWHERE"_s); }, nullptr},
        {"key", [&] { control->SetDescByIndex(9); }, docs},
        {"unknown key unbinds", [&] { control->SetDescByIndex(99); }, nullptr},
        {"the list itself", [&] { control->SetDescObject(docs); }, docs},
        {"the list's component", [&] { control->SetDescObject(docs->ItemComponent()); }, docs},
        {"string field by trimmed text", [&] { control->SetDescObject(keys->FieldByName(u"S"_s)); },
            docs},
        {"integer field by key", [&] { control->SetDescObject(keys->FieldByName(u"I"_s)); }, docs},
        {"integer field without list",
            [&] { control->SetDescObject(keys->FieldByName(u"MISS"_s)); }, nullptr},
        {"float field unbinds", [&] { control->SetDescObject(keys->FieldByName(u"F"_s)); },
            nullptr},
        {"large integer field unbinds", [&] { control->SetDescObject(keys->FieldByName(u"L"_s)); },
            nullptr},
        {"small integer field unbinds", [&] { control->SetDescObject(keys->FieldByName(u"M"_s)); },
            nullptr},
        {"wide string field unbinds", [&] { control->SetDescObject(keys->FieldByName(u"W"_s)); },
            nullptr},
        {"another object changes nothing", [&] { control->SetDescObject(stranger); }, goods},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from GOODS separates the three outcomes: DOCS means rebound, null means
        // unbound, and GOODS still in place means that the call was ignored, as for the stranger.
        control->SetDesc(goods);
        c.bind();
        EXPECT_EQ(control->ListDesc(), c.expected);
        // A bound control also has to sit in the control collection of its list, not merely point
        // to the list. An unbound case has no list to compare with.
        if (c.expected) {
            EXPECT_EQ(control->Collection(), c.expected->ObjectControls());
        }
    }
}

TEST_F(ListBinding, ListTextsOfBoundAndUnboundControls)
{
    struct Case
    {
        const char *name;
        QString bind;
        QString listID;
        QString listName;
        int listKey;
    };
    // Without a list both texts are a single space, not an empty string, and the key is 0.
    const Case cases[] = {
        {"bound", u"goods"_s, u"GOODS"_s, u"Товары"_s, 7},
        {"unbound", u"NOWHERE"_s, u" "_s, u" "_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetDescByName(c.bind);
        // The values are read by published property name through the runtime type information, so
        // the test also fails if one of these properties is no longer published under that name.
        EXPECT_EQ(GetStrProp(control, u"ListID"_s), c.listID);
        EXPECT_EQ(GetStrProp(control, u"ListName"_s), c.listName);
        EXPECT_EQ(GetOrdProp(control, u"ListKey"_s), c.listKey);
    }
}

TEST_F(ListBinding, AListsControlsAreListControls)
{
    TListDesc *goods = listNamed(u"GOODS"_s);
    auto *controls = AsClassOrNil<TListControls>(goods->ObjectControls());
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->ItemClass(), TListControl::classInfo());
    control->SetDesc(goods);
    // SetDesc is what enters the control into the list's collection. No other control in this test
    // binds to GOODS, so the count is 1 and index 0 is this control.
    ASSERT_EQ(controls->Count(), 1);
    EXPECT_EQ(controls->GetListControl(0), control);
}

// A form that brings its own registry.
class TFormWithLists : public TComponent, public IDescListRef
{
    KIV_CLASS(TFormWithLists, TComponent)

public:
    // Names the interface in the class's own runtime description, in addition to the C++ base
    // class.
    static void describe(ClassBuilder<TFormWithLists> &c) { c.implements<IDescListRef>(); }
    TKIVDescList *GetDescList() override { return lists; }

    // Null until the test fills it in, which it does before the form's control looks up its first
    // list.
    TKIVDescList *lists = nullptr;

protected:
    using TComponent::TComponent;
};

TEST_F(ListBinding, TheOwnersRegistryIsUsedBeforeTheProgramsOne)
{
    TFormWithLists *form = TFormWithLists::Create(owner());
    form->lists = TKIVDescList::Create(form);
    auto *local = static_cast<TListDesc *>(form->lists->Lists()->ForceItem(u"LOCAL"_s));
    TListDataSet *formData = TListDataSet::Create(form);
    // The control is created on a data set that is itself created on the form. That chain is how
    // it reaches the form's registry, while the fixture's control hangs below a plain owner.
    TListControl *formControl = track(listctltest::TTestListControl::Create(formData));

    struct Case
    {
        const char *name;
        TListControl *control;
        QString list;
        TListDesc *expected;
    };
    // Each control is tried with a list from either registry. GOODS gives null on the form
    // although the program's registry has it, so a form's registry replaces the program's one and
    // there is no falling back.
    const Case cases[] = {
        {"form: its own list", formControl, u"LOCAL"_s, local},
        {"form: not the program's", formControl, u"GOODS"_s, nullptr},
        {"plain owner: the program's", control, u"GOODS"_s, listNamed(u"GOODS"_s)},
        {"plain owner: not the form's", control, u"LOCAL"_s, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.control->SetDescByName(c.list);
        EXPECT_EQ(c.control->ListDesc(), c.expected);
    }
    EXPECT_EQ(formControl->Registry(), form->lists);
    EXPECT_EQ(control->Registry(), DescLists());
}

// ---- Custom fields ------------------------------------------------------------------------------

class ListCustomFields : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists({{u"GOODS"_s, u"Товары"_s}, {u"UNITS"_s, u"Единицы"_s}});
        // NAME and UNITID are real columns, while the other four exist as properties alone. "=A10"
        // asks for a string of 10 characters and "=N" for a float. "UNITID.CAPTION" means: take
        // the key in UNITID and show CAPTION from the linked list UNITS. UNITCODE has the same
        // form but names a result column that the lookup data does not have.
        loadProps({
            {u"GOODS"_s, u"NAME"_s, {{u"REQUIRED"_s, true}}},
            {u"GOODS"_s, u"KIND"_s, {{u"PARAMNAME"_s, u"=A10"_s}, {u"DEFAULTVALUE"_s, u"товар"_s}}},
            {u"GOODS"_s, u"QTY"_s, {{u"PARAMNAME"_s, u"=N"_s}}},
            {u"GOODS"_s, u"UNITID"_s,
                {{u"LINKLISTID"_s, u"UNITS"_s}, {u"LOOKUPKEYFIELDS"_s, u"ID"_s}}},
            {u"GOODS"_s, u"UNITNAME"_s, {{u"SELFFIELDNAME"_s, u"UNITID.CAPTION"_s}}},
            {u"GOODS"_s, u"UNITCODE"_s, {{u"SELFFIELDNAME"_s, u"UNITID.NOSUCH"_s}}},
        });
        // Supplies the rows behind the UNITS link, with key 1 for "штука" and 2 for "метр". It has
        // to be set before a test opens its data set, because the lookup fields are made at
        // opening.
        lookups->fill = [this](TMemDataSet *units, TObject *) {
            units->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
            units->FieldDefs()->Add(u"CAPTION"_s, ftString, 30);
            units->Open();
            addRow(units, {1, u"штука"_s});
            addRow(units, {2, u"метр"_s});
        };
    }

    // Returns the data set bound but still closed. The custom fields are made during Open, so a
    // list bound after it would come too late for them.
    TListDataSet *goods(const QString &name = u"Goods"_s)
    {
        TListDataSet *dataSet = listDataSet(
            name, {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString}, {u"UNITID"_s, ftInteger}});
        controlOf(dataSet)->SetDescByName(u"GOODS"_s);
        return dataSet;
    }
};

TEST_F(ListCustomFields, TypedPropertiesBecomeCalculatedFieldsShowingTheirDefault)
{
    TListDataSet *dataSet = goods();
    dataSet->Open();
    addRow(dataSet, {1, u"болт"_s, 1});
    addRow(dataSet, {2, u"трос"_s, 2});
    // Four properties have no column of their own, but UNITCODE yields no field, which leaves
    // three.
    EXPECT_EQ(dataSet->customFields, 3) << "KIND, QTY and the lookup UNITNAME";
    TField *kind = dataSet->FindField(u"KIND"_s);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->FieldKind(), fkCalculated);
    EXPECT_EQ(kind->DataType(), ftString);
    EXPECT_EQ(kind->Size(), 10);
    TField *qty = dataSet->FindField(u"QTY"_s);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->FieldKind(), fkCalculated);
    EXPECT_EQ(qty->DataType(), ftFloat);
    // Walks both rows, since the default has to show on any record. It must come from DisplayText
    // and Text alike, so display and editing agree.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        SCOPED_TRACE(dataSet->FieldByName(u"NAME"_s)->AsString().toStdString());
        EXPECT_EQ(kind->DisplayText(), u"товар"_s);
        EXPECT_EQ(kind->Text(), u"товар"_s);
        EXPECT_EQ(qty->DisplayText(), QString()) << "no default, no text";
    }
    EXPECT_TRUE(dataSet->FieldByName(u"NAME"_s)->Required());
    // The calculated field must not leave an entry among the field definitions, which describe the
    // columns of the data itself.
    EXPECT_EQ(dataSet->FieldDefs()->IndexOf(u"KIND"_s), -1) << "no definition left behind";
    // Closing and opening runs the making of fields a second time. The kind is checked again to
    // catch KIND coming back as an ordinary data field.
    dataSet->Close();
    dataSet->Open();
    EXPECT_EQ(dataSet->FieldByName(u"KIND"_s)->FieldKind(), fkCalculated) << "again at reopening";
}

TEST_F(ListCustomFields, KeyDotResultGivesALookupFieldThroughTheLinksLookupDataSet)
{
    TListDataSet *dataSet = goods();
    dataSet->Open();
    // UNITID is 2 here, so the lookup finds the second UNITS row and UNITNAME reads "метр".
    addRow(dataSet, {1, u"болт"_s, 2});
    TField *unit = dataSet->FindField(u"UNITNAME"_s);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->FieldKind(), fkLookup);
    EXPECT_EQ(unit->LookupResultField(), u"CAPTION"_s);
    EXPECT_EQ(unit->LookupKeyFields(), u"ID"_s);
    EXPECT_EQ(unit->KeyFields(), u"UNITID"_s);
    // The field uses the very data set that the link hands out, not a private copy, so the
    // pointers are compared.
    EXPECT_EQ(unit->LookupDataSet(), listNamed(u"UNITS"_s)->Links()->GetLookupDataSet());
    EXPECT_EQ(unit->AsString(), u"метр"_s);
    EXPECT_EQ(dataSet->FindField(u"UNITCODE"_s), nullptr) << "the lookup data set has no NOSUCH";
}

TEST_F(ListCustomFields, NoCalculatedFieldsInApplicationServerMode)
{
    SetAppServerMode(u"Database=kiv;APPSERVER=S"_s);
    // The mode is set for the whole program, not for one data set. The guard resets it even when
    // an ASSERT leaves the test early; otherwise later tests would run in server mode.
    const auto modeOff = qScopeGuard([] { ResetAppServerMode(); });
    ASSERT_TRUE(AppServerActive());
    TListDataSet *served = goods(u"Served"_s);
    served->Open();
    EXPECT_EQ(served->FindField(u"KIND"_s), nullptr);
    EXPECT_NE(served->FindField(u"UNITNAME"_s), nullptr) << "lookup fields are still made";
    // KIND and QTY drop out as calculated fields, which leaves UNITNAME as the one custom field.
    EXPECT_EQ(served->customFields, 1);
}

// A lookup data set that hides itself from the client's custom fields.
class THiddenListDataSet : public TListDataSet, public IHidenDataSet
{
    KIV_CLASS(THiddenListDataSet, TListDataSet)

public:
    static void describe(ClassBuilder<THiddenListDataSet> &c) { c.implements<IHidenDataSet>(); }
    // These four overrides do nothing and find nothing. What the test depends on is that the data
    // set implements the interface at all.
    bool LookupLocate(QString &, Variant &, TLocateOptions) override { return false; }
    Variant GetLookupValue(const Variant &) override { return {}; }
    void StoreLookupValue(const Variant &, const Variant &) override { }
    void SetLookupList(IrListDesc *) override { }

protected:
    using TListDataSet::TListDataSet;
};

TEST_F(ListCustomFields, NoneOnAHiddenLookupDataSetButRequiredStillApplies)
{
    // Built by hand because the fixture's helper returns a plain TListDataSet. The order is the
    // same as there: definitions, control, binding, then Open.
    THiddenListDataSet *hidden = THiddenListDataSet::Create(owner());
    hidden->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
    hidden->FieldDefs()->Add(u"NAME"_s, ftString, 20);
    hidden->FieldDefs()->Add(u"UNITID"_s, ftInteger, 0);
    hidden->listControl = track(listctltest::TTestListControl::Create(hidden));
    hidden->listControl->SetDescByName(u"GOODS"_s);
    hidden->Open();
    EXPECT_EQ(hidden->customFields, 0);
    // The three are the defined columns ID, NAME and UNITID. The list is bound and its properties
    // are read, as the required flag on NAME shows, yet no field is added.
    EXPECT_EQ(hidden->FieldCount(), 3);
    EXPECT_TRUE(hidden->FieldByName(u"NAME"_s)->Required());
}

TEST_F(ListCustomFields, WithoutAListNothingIsMade)
{
    // This data set has a control like the others, but no list is ever bound to it.
    TListDataSet *dataSet = listDataSet(u"Free"_s, {{u"ID"_s, ftInteger}});
    dataSet->Open();
    EXPECT_EQ(dataSet->customFields, 0);
    EXPECT_EQ(dataSet->FieldCount(), 1);
}

// ---- Applying the properties to the fields ------------------------------------------------------

class ListApplyProps : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists({{u"GOODS"_s, u"Товары"_s}});
        // The order of these entries matters as much as their INDEX values, because the fields are
        // moved one property after another. NOTE carries formats of a single space, and PRICE has
        // a NAME but no DISPLAYLABEL; both are special cases that the tests check.
        loadProps({
            {u"GOODS"_s, u"NAME"_s,
                {{u"INDEX"_s, 2}, {u"DISPLAYWIDTH"_s, 30}, {u"DISPLAYLABEL"_s, u"Название"_s},
                    {u"TAG"_s, 4}}},
            {u"GOODS"_s, u"PRICE"_s,
                {{u"INDEX"_s, 0}, {u"DISPLAYFORMAT"_s, u",0.00"_s}, {u"EDITFORMAT"_s, u"0.00"_s},
                    {u"REQUIRED"_s, true}, {u"DISPLAYWIDTH"_s, 12}, {u"NAME"_s, u"Цена"_s}}},
            {u"GOODS"_s, u"ACTIVE"_s,
                {{u"INDEX"_s, 1}, {u"DISPLAYFORMAT"_s, u"Да;Нет"_s}, {u"EDITFORMAT"_s, u"Д"_s}}},
            {u"GOODS"_s, u"MADE"_s,
                {{u"INDEX"_s, 3}, {u"DISPLAYFORMAT"_s, u"dd.mm.yyyy"_s},
                    {u"EDITFORMAT"_s, u"!99.99.9999"_s}}},
            {u"GOODS"_s, u"NOTE"_s,
                {{u"INDEX"_s, 4}, {u"DISPLAYFORMAT"_s, u" "_s}, {u"EDITFORMAT"_s, u" "_s},
                    {u"VISIBLE"_s, false}}},
        });
        // ID has no property in the list, so it shows what happens to a field the list knows
        // nothing about.
        dataSet = listDataSet(u"Goods"_s,
            {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString}, {u"PRICE"_s, ftFloat},
                {u"ACTIVE"_s, ftBoolean}, {u"MADE"_s, ftDate}, {u"NOTE"_s, ftString}});
        control = controlOf(dataSet);
        control->SetDescByName(u"GOODS"_s);
        dataSet->Open();
    }

    QString prop(const char16_t *field, const char16_t *name)
    {
        TField *found = dataSet->FieldByName(QString::fromUtf16(field));
        return IsPublishedProp(found, QString::fromUtf16(name))
            ? GetStrProp(found, QString::fromUtf16(name))
            : u"<none>"_s;
    }
    // Reads the names in the current order of the field collection, which is what INDEX changes.
    QStringList order()
    {
        QStringList names;
        for (TField *field : *dataSet->Fields())
            names << field->FieldName();
        return names;
    }

    TListDataSet *dataSet = nullptr;
    TListControl *control = nullptr;
};

TEST_F(ListApplyProps, FormatsGoToThePublishedPropertiesTheFieldHas)
{
    // With titles off, the formats, the required flag and the tag must still arrive.
    control->SetAssignTitles(false);
    control->ApplyPropsToFields();
    struct Case
    {
        const char16_t *field;
        const char16_t *property;
        QString expected;
    };
    // One property value lands in different places depending on the field: DISPLAYFORMAT becomes
    // DisplayValues on the boolean field, and EDITFORMAT becomes EditMask there but EditFormat on
    // the float. The single space given for NOTE ends up as an empty mask, and the date field's
    // EditMask stays empty as well.
    const Case cases[] = {
        {u"PRICE", u"DisplayFormat", u",0.00"_s},
        {u"PRICE", u"EditFormat", u"0.00"_s},
        {u"ACTIVE", u"DisplayValues", u"Да;Нет"_s},
        {u"ACTIVE", u"EditMask", u"Д"_s},
        {u"MADE", u"DisplayFormat", u"dd.mm.yyyy"_s},
        {u"MADE", u"EditMask", u""_s},
        {u"NOTE", u"EditMask", u""_s},
        {u"ID", u"EditMask", u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            (QString::fromUtf16(c.field) + u'.' + QString::fromUtf16(c.property)).toStdString());
        EXPECT_EQ(prop(c.field, c.property), c.expected);
    }
    EXPECT_TRUE(dataSet->FieldByName(u"PRICE"_s)->Required());
    EXPECT_FALSE(dataSet->FieldByName(u"NAME"_s)->Required());
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->Tag(), 4);
}

TEST_F(ListApplyProps, TitlesWidthsVisibilityAndOrderOnlyWithAssignTitles)
{
    struct Case
    {
        const char *name;
        bool assignTitles;
        QStringList order;
        std::vector<bool> visible;
        QString nameLabel;
        int priceWidth;
    };
    // The full trace from ID, NAME, PRICE, ACTIVE, MADE, NOTE: after NAME, PRICE and ACTIVE have
    // moved, the order is PRICE, ACTIVE, ID, NAME, MADE, NOTE. MADE to 3 and NOTE to 4 then each
    // push NAME back one place, so it ends last despite its INDEX of 2. ID is hidden because it
    // has no property, NOTE because its VISIBLE is false.
    const Case cases[] = {
        {"titles kept", false, {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"ACTIVE"_s, u"MADE"_s, u"NOTE"_s},
            {true, true, true, true, true, true}, u"NAME"_s, 10},
        // Each property moves its field in list order: NAME to 2, PRICE to 0, ACTIVE to 1, ...
        {"titles assigned", true,
            {u"PRICE"_s, u"ACTIVE"_s, u"ID"_s, u"MADE"_s, u"NOTE"_s, u"NAME"_s},
            {true, true, false, true, false, true}, u"Название"_s, 12},
    };
    // The case with titles off must run first: both cases share one data set, and the second
    // changes the order, labels and widths for good.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->SetAssignTitles(c.assignTitles);
        control->ApplyPropsToFields();
        EXPECT_EQ(order(), c.order);
        std::vector<bool> visible;
        for (TField *field : *dataSet->Fields())
            visible.push_back(field->Visible());
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->DisplayLabel(), c.nameLabel);
        EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->DisplayWidth(), c.priceWidth);
    }
    // PRICE has no DISPLAYLABEL, so its label comes from the property's NAME.
    EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->DisplayLabel(), u"Цена"_s);
}

TEST_F(ListApplyProps, EndsWithALayoutChangeAndBindsEveryFieldsControl)
{
    // The link must be listening before the properties are applied, or it would not record the
    // events.
    datatest::RecordingLink &link = listen(dataSet);
    control->ApplyPropsToFields();
    ASSERT_FALSE(link.events.empty());
    EXPECT_EQ(link.events.back().first, deLayoutChange);
    // Any disabling of the controls during the work has to be undone by its end, or attached views
    // would stay frozen.
    EXPECT_FALSE(dataSet->ControlsDisabled());
    for (TField *field : *dataSet->Fields()) {
        SCOPED_TRACE(field->FieldName().toStdString());
        TPropControl *propControl = PropControlOf(field);
        ASSERT_NE(propControl, nullptr);
        EXPECT_EQ(propControl->GetField(), field);
        // PropByName gives null for ID, so this comparison holds for the field without a property
        // too: it gets a control, but one bound to nothing.
        EXPECT_EQ(
            propControl->PropDesc(), control->ListDesc()->Props()->PropByName(field->FieldName()));
    }
    EXPECT_EQ(PropControlOf(dataSet->FieldByName(u"ID"_s))->PropDesc(), nullptr);
}

TEST_F(ListApplyProps, APropertyChangeOfTheDataSetOrItsListReappliesUnderTheFormatFlag)
{
    struct Case
    {
        const char *name;
        TObject *argument;
        bool applied;
    };
    TComponent *other = TComponent::Create(owner());
    const Case cases[] = {
        {"the data set", dataSet, true},
        {"the bound list", control->ListDesc(), true},
        {"anything else", other, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Width 1 matches neither the default 10 nor the 12 from the list. Finding 12 after the
        // event therefore proves that the properties were applied again.
        dataSet->FieldByName(u"PRICE"_s)->SetDisplayWidth(1);
        SendDataEvent(dataSet, dePropertyChange, datatest::infoOf(c.argument));
        // Compares two truth values, so the same line covers both outcomes: for the unrelated
        // component the width has to remain other than 12.
        EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->DisplayWidth() == 12, c.applied);
        EXPECT_FALSE(control->TestStateFlag(dfFormatEvent));
    }
    // While the flag is up the event is ignored.
    control->SetStateFlag(dfFormatEvent);
    // With the flag already set from outside, the event must leave the width at 1. A handler that
    // applied the properties regardless would bring back 12.
    dataSet->FieldByName(u"PRICE"_s)->SetDisplayWidth(1);
    SendDataEvent(dataSet, dePropertyChange, datatest::infoOf(dataSet));
    EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->DisplayWidth(), 1);
    EXPECT_TRUE(control->TestStateFlag(dfFormatEvent)) << "not this handler's flag to clear";
}

// ---- Property controls --------------------------------------------------------------------------

class ListPropControls : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists({{u"GOODS"_s, u"Товары"_s}});
        // These entries form a chain. FULLNAME names NAME as its parent, which makes FULLNAME the
        // source of NAME; COPYNAME names NAME as its own field without a dot, which makes NAME the
        // source of COPYNAME. "-LISTID-" marks the column that the control keeps as its sub list
        // field.
        loadProps({
            {u"GOODS"_s, u"-LISTID-"_s, {}},
            {u"GOODS"_s, u"NAME"_s, {{u"NAME"_s, u"Наименование"_s}, {u"SEARCH"_s, true}}},
            {u"GOODS"_s, u"FULLNAME"_s,
                {{u"SELFFIELDNAME"_s, u"GOODSID.NAME"_s}, {u"PARENTFIELDNAME"_s, u"NAME"_s}}},
            {u"GOODS"_s, u"COPYNAME"_s, {{u"SELFFIELDNAME"_s, u"NAME"_s}}},
        });
        dataSet = listDataSet(u"Goods"_s,
            {{u"-LISTID-"_s, ftString}, {u"NAME"_s, ftString}, {u"FULLNAME"_s, ftString},
                {u"COPYNAME"_s, ftString}, {u"ID"_s, ftInteger}});
        control = controlOf(dataSet);
        control->SetDescByName(u"GOODS"_s);
        dataSet->Open();
        // Wiring works on the fields, and these exist only once the data set is open.
        control->BindPropControls();
    }

    // Looks the control up afresh on each call, because freeing a control or reopening the data
    // set makes earlier pointers stale.
    TPropControl *of(const char16_t *name)
    {
        return PropControlOf(dataSet->FieldByName(QString::fromUtf16(name)));
    }

    TListDataSet *dataSet = nullptr;
    TListControl *control = nullptr;
};

TEST_F(ListPropControls, BindingWiresTheListFieldParentsAndSources)
{
    EXPECT_EQ(control->SubListField(), dataSet->FieldByName(u"-LISTID-"_s));
    // The parent link and the source link are the two ends of one relation: FULLNAME has NAME as
    // parent, and NAME has FULLNAME as source. DependentControls lists the opposite direction of
    // the source link.
    EXPECT_EQ(of(u"FULLNAME")->ParentControl(), of(u"NAME"));
    EXPECT_EQ(of(u"NAME")->SourceControl(), of(u"FULLNAME"));
    EXPECT_EQ(of(u"COPYNAME")->SourceControl(), of(u"NAME"));
    EXPECT_EQ(of(u"FULLNAME")->DependentControls(), std::vector<TPropControl *> {of(u"NAME")});
    EXPECT_EQ(of(u"NAME")->DependentControls(), std::vector<TPropControl *> {of(u"COPYNAME")});
    EXPECT_EQ(of(u"ID")->PropDesc(), nullptr);
    EXPECT_EQ(of(u"ID")->SourceControl(), nullptr);
}

TEST_F(ListPropControls, ASourceChangeIsCopiedIntoItsDependants)
{
    // Field values can be set only while a record is being inserted or edited. Cancel at the end
    // drops the record again.
    dataSet->Append();
    dataSet->FieldByName(u"FULLNAME"_s)->SetAsString(u"Болт М8"_s);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Болт М8"_s);
    // Changes the middle of the chain: the new text goes down to COPYNAME while FULLNAME keeps the
    // longer one.
    dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Болт"_s);
    EXPECT_EQ(dataSet->FieldByName(u"COPYNAME"_s)->AsString(), u"Болт"_s);
    EXPECT_EQ(dataSet->FieldByName(u"FULLNAME"_s)->AsString(), u"Болт М8"_s)
        << "a dependant is not copied back into its source";
    dataSet->Cancel();
}

// A "FILEPATH..." text loads its file, compressed, into the blob its property names as parent;
// an empty text clears that blob; a path that names no file leaves it as it was.
TEST_F(KivListControls, AFilePathLoadsItsFileIntoTheParentBlob)
{
    loadLists({{u"DOCS"_s, u"Документы"_s}});
    // FILEPATH has both the name prefix and a parent blob. Each of the other two lacks one of
    // these conditions: FILEPATHNOTE has no parent, and NOTE has a parent but not the prefix.
    loadProps({
        {u"DOCS"_s, u"FILEPATH"_s, {{u"PARENTFIELDNAME"_s, u"BODY"_s}}},
        {u"DOCS"_s, u"FILEPATHNOTE"_s, {}},
        {u"DOCS"_s, u"NOTE"_s, {{u"PARENTFIELDNAME"_s, u"SPARE"_s}}},
    });
    TListDataSet *docs = listDataSet(u"Docs"_s,
        {{u"FILEPATH"_s, ftString}, {u"FILEPATHNOTE"_s, ftString}, {u"NOTE"_s, ftString},
            {u"BODY"_s, ftBlob}, {u"SPARE"_s, ftBlob}});
    controlOf(docs)->SetDescByName(u"DOCS"_s);
    docs->Open();
    controlOf(docs)->BindPropControls();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"счёт.txt"_s);
    // Fifty equal lines compress well, so the stored size is certain to be below the original and
    // the later size check means something.
    const QByteArray content = QByteArray("Счёт № 17\n").repeated(50);
    {
        // The inner block closes the file, and so flushes it, before the path is put into the
        // field and the content is read back.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    auto *body = static_cast<TBlobField *>(docs->FieldByName(u"BODY"_s));
    auto *spare = static_cast<TBlobField *>(docs->FieldByName(u"SPARE"_s));

    docs->Append();
    docs->FieldByName(u"FILEPATH"_s)->SetAsString(path);
    EXPECT_EQ(CompressedBlobToString(body), content);
    EXPECT_LT(body->DataSize(), content.size()) << "stored compressed";

    // The path lies in the same folder but was never created. BODY must still unpack to the first
    // file's content.
    docs->FieldByName(u"FILEPATH"_s)->SetAsString(dir.filePath(u"нет.txt"_s));
    EXPECT_EQ(CompressedBlobToString(body), content) << "a missing file changes nothing";

    docs->FieldByName(u"FILEPATHNOTE"_s)->SetAsString(path);
    docs->FieldByName(u"NOTE"_s)->SetAsString(path);
    EXPECT_TRUE(spare->IsNull()) << "only a FILEPATH field loads, and only into its parent";

    docs->FieldByName(u"FILEPATH"_s)->SetAsString(QString());
    EXPECT_TRUE(body->IsNull()) << "an empty path clears the blob";
    docs->Cancel();
}

TEST_F(ListPropControls, TextsAndViewsOfAControl)
{
    TPropControl *name = of(u"NAME");
    EXPECT_EQ(name->Caption(), u"Наименование"_s);
    EXPECT_TRUE(name->Search());
    EXPECT_EQ(of(u"FULLNAME")->ParentFieldName(), u"NAME"_s);
    EXPECT_TRUE(name->HasOwnerDesc());
    EXPECT_EQ(name->GetPropDesc(), static_cast<IrPropDesc *>(name->PropDesc()));
    TPropControl *id = of(u"ID");
    dataSet->FieldByName(u"ID"_s)->SetDisplayLabel(u"Код"_s);
    EXPECT_EQ(id->Caption(), u"Код"_s);
    EXPECT_FALSE(id->Search());
    EXPECT_EQ(id->ParentFieldName(), QString());
    EXPECT_EQ(id->GetPropDesc(), nullptr);
    EXPECT_EQ(id->GetDisplayWidth(nullptr), dataSet->FieldByName(u"ID"_s)->DisplayWidth());
    // A width of 0 in the property's description counts as not set, so the control falls back to
    // the field's own width. The 25 set next takes precedence over the field.
    name->PropDesc()->GetField()->SetDisplayWidth(0);
    EXPECT_EQ(name->GetDisplayWidth(nullptr), dataSet->FieldByName(u"NAME"_s)->DisplayWidth());
    name->PropDesc()->GetField()->SetDisplayWidth(25);
    EXPECT_EQ(name->GetDisplayWidth(nullptr), 25);
    name->PropDesc()->GetField()->SetVisible(false);
    EXPECT_FALSE(name->GetVisible(nullptr));
    // ID has no property to ask, so its visibility comes from the field itself.
    dataSet->FieldByName(u"ID"_s)->SetVisible(false);
    EXPECT_FALSE(id->GetPropertyVisible(nullptr));
}

TEST_F(ListPropControls, OnlyPropertyDescriptorsBindAndTheInterfacesStayApart)
{
    TPropControl *name = of(u"NAME");
    // Passing a list does not merely fail: it clears the binding to NAME that was there before.
    name->SetDesc(control->ListDesc());
    EXPECT_EQ(name->Desc(), nullptr) << "a list is no property";
    TField *field = dataSet->FieldByName(u"NAME"_s);
    auto *intf = QueryObjectInterface<IPropControl>(field);
    ASSERT_NE(intf, nullptr);
    // The interfaces are asked of the field, not of the control, so the field has to pass the
    // query on to its property control.
    EXPECT_EQ(intf->GetPropControl(), name);
    EXPECT_EQ(QueryObjectInterface<IrPropControl>(field), static_cast<IrPropControl *>(name));
    EXPECT_EQ(QueryObjectInterface<IConnControl>(field), nullptr)
        << "same GUID text, another interface";
}

TEST_F(ListPropControls, FreedControlsLeaveNoDanglingReference)
{
    TPropControl *name = of(u"NAME");
    of(u"FULLNAME")->Free();
    EXPECT_EQ(name->SourceControl(), nullptr) << "the source went first";
    // Losing its source must not disturb the other direction: COPYNAME is still listed as a
    // dependant.
    EXPECT_EQ(name->DependentControls(), std::vector<TPropControl *> {of(u"COPYNAME")});
    of(u"COPYNAME")->Free();
    EXPECT_TRUE(name->DependentControls().empty()) << "the dependant went first";
    // The earlier control of FULLNAME is already freed, so the list control has to provide a new
    // one here. Nothing has wired it, hence the parent is set by hand.
    TPropControl *full = control->PropControlOfField(dataSet->FieldByName(u"FULLNAME"_s));
    full->SetParentControl(name);
    name->Free();
    EXPECT_EQ(full->ParentControl(), nullptr) << "the parent went first";
}

// Every reopening makes the fields and their controls again: the control keeps track of the
// live ones only, not of every one made since the list was first opened.
TEST_F(ListPropControls, ReopeningKeepsTrackOfTheLiveControlsOnly)
{
    const std::size_t first = control->TrackedPropControlCount();
    // With a count of 0 the comparisons in the loop would hold without proving anything.
    ASSERT_GT(first, 0u);
    // Several rounds are used so that growth would show: if controls of closed fields stayed
    // counted, the number would rise with each reopening.
    for (int i = 0; i < 4; ++i) {
        dataSet->Close();
        dataSet->Open();
        control->BindPropControls();
        EXPECT_EQ(control->TrackedPropControlCount(), first) << "reopening " << i + 1;
    }
    EXPECT_NE(of(u"NAME"), nullptr);
}

TEST_F(ListPropControls, EveryOrderOfFreeingEndsClean)
{
    struct Case
    {
        const char *name;
        std::function<void(TListDataSet *, TListControl *)> free;
        std::function<void(TListDataSet *, TListControl *)> check;
    };
    // Each case pairs the freeing of one object with a check on what survives. The checks leave
    // unnamed the argument they must not touch: once the data set is freed, its pointer no longer
    // leads to a live object.
    const std::vector<Case> cases {
        {"the list control first", [](TListDataSet *, TListControl *c) { c->Free(); },
            [](TListDataSet *d, TListControl *) {
                EXPECT_EQ(PropControlOf(d->FieldByName(u"NAME"_s)), nullptr);
            }},
        {"the data set first", [](TListDataSet *d, TListControl *) { d->Free(); },
            [](TListDataSet *, TListControl *c) {
                // The control has to outlive its data set here, with both its data set and its sub
                // list field reset to null.
                EXPECT_EQ(c->GetDataSet(), nullptr);
                EXPECT_EQ(c->SubListField(), nullptr);
            }},
        {"an attached component first",
            [](TListDataSet *d, TListControl *c) {
                TComponent *attached = TComponent::Create(d->Owner());
                c->AttachComponent(attached);
                EXPECT_EQ(c->AttachedComponent(), attached);
                attached->Free();
            },
            [](TListDataSet *, TListControl *c) { EXPECT_EQ(c->AttachedComponent(), nullptr); }},
        {"the fields first", [](TListDataSet *d, TListControl *) { d->Close(); },
            [](TListDataSet *, TListControl *c) { EXPECT_EQ(c->SubListField(), nullptr); }},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own data set, Fresh1 to Fresh4, since the one before may already be
        // gone.
        TListDataSet *fresh = listDataSet(u"Fresh%1"_s.arg(++made),
            {{u"-LISTID-"_s, ftString}, {u"NAME"_s, ftString}, {u"FULLNAME"_s, ftString},
                {u"COPYNAME"_s, ftString}});
        // A weak reference, because the first case frees the control itself; get() then returns
        // null instead of a stale pointer.
        WeakRef<TListControl> freshControl = controlOf(fresh);
        freshControl->SetDescByName(u"GOODS"_s);
        fresh->Open();
        freshControl->BindPropControls();
        c.free(fresh, freshControl.get());
        if (TListControl *alive = freshControl.get())
            c.check(fresh, alive);
        else
            c.check(fresh, nullptr);
        // In the cases where the control survives, it is freed here, after the other object, which
        // adds the second half of each freeing order.
        if (TListControl *alive = freshControl.get())
            alive->Free();
    }
}

TEST_F(ListPropControls, AListFreedWhileBoundTakesItsControlsAlong)
{
    // Both references are taken while everything is alive, so that they can show afterwards that
    // freeing the list destroyed the list control and its property controls.
    WeakRef<TListControl> bound = control;
    WeakRef<TPropControl> name = of(u"NAME");
    listNamed(u"GOODS"_s)->Free();
    EXPECT_EQ(bound.get(), nullptr);
    EXPECT_EQ(name.get(), nullptr);
    // The fixture's own control pointer is stale from here on, so the test works with the data set
    // alone. It must stay usable, and a value set in FULLNAME must no longer reach NAME, since the
    // controls that did the copying are gone.
    dataSet->Append();
    dataSet->FieldByName(u"FULLNAME"_s)->SetAsString(u"x"_s);
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), QString());
    dataSet->Cancel();
}

} // namespace
} // namespace kiv
