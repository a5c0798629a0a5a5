/*
 * Checks how a list control fills the fields of a record with defaults, both when a data set
 * appends a record and when AssignDefaults is called directly. The fixture loads the property rows
 * of one list, DOCS, where PARAMNAME, PARENTFIELDNAME and DEFAULTVALUE pick the source of a
 * field's value, and binds a data set to that list. Append then runs the control's NewRecordFill,
 * which draws on the work date, a frozen clock, parameters, a settings table, the master and the
 * connection's counter.
 */
#include "data/datasets/tkivcounter.h"
#include "data/listcontrolfixture.h"
#include "foundation/kivlib.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::messageOf;
using datatest::TProbeConnection;
using listctltest::KivListControls;
using listctltest::PropRow;
using listctltest::TListDataSet;

// The three days differ, so a value shows its source: the work date, the clock or the test's own
// entry.
const TDateTime kWorkDay = EncodeDate(2024, 3, 15);
// A TDateTime counts days, so the added 0.5 is noon, and TIME is expected to give just that half
// day.
const TDateTime kNow = EncodeDate(2024, 5, 20) + 0.5;
const TDateTime kOwnDay = EncodeDate(2024, 1, 9);

// Holds one open data set bound to DOCS and two counters that start far apart, at 100 and 500, so
// a number in a field shows which of them gave it.
class ListDefaults : public KivListControls
{
protected:
    // The order matters: the list is loaded before SetDescByName looks it up, and the control is
    // attached before Open, because CreateFields consults it.
    void SetUp() override
    {
        SetWorkDate(kWorkDay);
        loadLists({{u"DOCS"_s, u"Документы"_s}});
        // Keywords come in different cases, such as counter5 and Date, and must still be
        // recognised. NAME, DATE and PRICEMUL carry no values, so what DATE and PRICEMUL receive
        // follows from the fields themselves.
        loadProps({
            {u"DOCS"_s, u"NAME"_s, {}},
            {u"DOCS"_s, u"NUM"_s, {{u"PARAMNAME"_s, u"COUNTER"_s}}},
            {u"DOCS"_s, u"CODE"_s, {{u"PARAMNAME"_s, u"counter5"_s}}},
            {u"DOCS"_s, u"STAMP"_s, {{u"PARAMNAME"_s, u"NOW16"_s}}},
            {u"DOCS"_s, u"UKEY"_s, {{u"PARAMNAME"_s, u"NOW"_s}}},
            {u"DOCS"_s, u"UKEY0"_s, {{u"PARAMNAME"_s, u"NOW0"_s}}},
            {u"DOCS"_s, u"UKEY41"_s, {{u"PARAMNAME"_s, u"NOW41"_s}}},
            {u"DOCS"_s, u"MOMENT"_s, {{u"PARAMNAME"_s, u"NOW"_s}}},
            {u"DOCS"_s, u"DAYNUM"_s, {{u"PARAMNAME"_s, u"DATE"_s}}},
            {u"DOCS"_s, u"DDATE"_s, {{u"PARAMNAME"_s, u"Date"_s}}},
            {u"DOCS"_s, u"TTIME"_s, {{u"PARAMNAME"_s, u"TIME"_s}}},
            {u"DOCS"_s, u"TNAME"_s, {{u"PARAMNAME"_s, u"TIME"_s}}},
            {u"DOCS"_s, u"PDATE"_s, {{u"PARAMNAME"_s, u"PARENTDATE"_s}}},
            {u"DOCS"_s, u"NOTE"_s, {{u"PARAMNAME"_s, u"CLEAR"_s}}},
            {u"DOCS"_s, u"BLANK"_s, {{u"PARAMNAME"_s, u"SPACE"_s}}},
            {u"DOCS"_s, u"TYPED"_s, {{u"PARAMNAME"_s, u"SPACE"_s}, {u"DEFAULTVALUE"_s, u"x"_s}}},
            {u"DOCS"_s, u"QTY"_s, {{u"PARAMNAME"_s, u":qty"_s}}},
            {u"DOCS"_s, u"SETTING"_s, {{u"PARAMNAME"_s, u"@Key"_s}, {u"DEFAULTVALUE"_s, u"нет"_s}}},
            {u"DOCS"_s, u"NOSETTING"_s,
                {{u"PARAMNAME"_s, u"@Absent"_s}, {u"DEFAULTVALUE"_s, u"нет"_s}}},
            {u"DOCS"_s, u"ODD"_s, {{u"PARAMNAME"_s, u"ANYTHING"_s}}},
            {u"DOCS"_s, u"PARENT"_s, {{u"PARENTFIELDNAME"_s, u"TITLE"_s}}},
            {u"DOCS"_s, u"DEF"_s, {{u"DEFAULTVALUE"_s, u"abc"_s}}},
            {u"DOCS"_s, u"DATE"_s, {}},
            {u"DOCS"_s, u"PRICEMUL"_s, {}},
            {u"DOCS"_s, u"PRICEDIV"_s, {{u"DEFAULTVALUE"_s, u"5"_s}}},
        });
        root = listctltest::TStubRoot::Create(owner());
        RootEnv()->setService<IrApp>(app);
        // The row KEY answers the property @Key in spite of the different case. Absent has no row,
        // which sends NOSETTING to its DEFAULTVALUE.
        values = table(u"Values"_s, {{u"ROOTID"_s, ftString}, {u"VSTRING"_s, ftString}},
            {{u"KEY"_s, u"из настроек"_s}});
        root->values = values;
        // StubApp finds a component's root by walking up its owners, so the data set must be owned
        // by this root for the settings table to be reached.
        dataSet = TListDataSet::Create(root);
        dataSet->SetName(u"Lines"_s);
        // The type decides along with the keyword: NOW gives a date and time in MOMENT but a
        // 20-character key in UKEY, and DATE fills DDATE but leaves the integer DAYNUM null.
        const std::vector<listtest::Column> columns {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString},
            {u"NUM"_s, ftInteger}, {u"CODE"_s, ftString}, {u"STAMP"_s, ftString},
            {u"UKEY"_s, ftString}, {u"UKEY0"_s, ftString}, {u"UKEY41"_s, ftString},
            {u"MOMENT"_s, ftDateTime}, {u"DAYNUM"_s, ftInteger}, {u"DDATE"_s, ftDate},
            {u"TTIME"_s, ftTime}, {u"TNAME"_s, ftString}, {u"PDATE"_s, ftDate},
            {u"NOTE"_s, ftString}, {u"BLANK"_s, ftString}, {u"TYPED"_s, ftString},
            {u"QTY"_s, ftFloat}, {u"SETTING"_s, ftString}, {u"NOSETTING"_s, ftString},
            {u"ODD"_s, ftString}, {u"PARENT"_s, ftString}, {u"DEF"_s, ftString},
            {u"DATE"_s, ftDate}, {u"PRICEMUL"_s, ftFloat}, {u"PRICEDIV"_s, ftFloat}};
        for (const listtest::Column &column : columns)
            dataSet->FieldDefs()->Add(column.name, column.type, column.type == ftString ? 30 : 0);
        control = track(listctltest::TTestListControl::Create(dataSet));
        dataSet->listControl = control;
        control->SetDescByName(u"DOCS"_s);
        dataSet->params.items.push_back({});
        dataSet->params.items.back().name = u"QTY"_s;
        dataSet->params.items.back().value = 2.5;
        connection = TProbeConnection::Create(owner());
        dataSet->connection = connection;
        // Ownership by the connection is all that ties this counter to the data set.
        counter = datatest::TSequenceCounter::Create(connection);
        counter->next = 100;
        fallback = datatest::TSequenceCounter::Create(owner());
        fallback->next = 500;
        // A lookup that bypassed the connection would show up here, in fallback->asked or as a
        // number from 500 on.
        SetDefaultCounter(fallback);
        dataSet->Open();
        // The fields are created by Open, so the flag can only be set now. It makes PRICEDIV take
        // 1 instead of its DEFAULTVALUE 5.
        dataSet->FieldByName(u"PRICEDIV"_s)->SetReadOnly(true);
    }
    void TearDown() override
    {
        // The default counter and the work date live outside the fixture and would carry over into
        // the next test, the counter as a pointer to an object that goes with its owner.
        SetDefaultCounter(nullptr);
        SetWorkDate(0);
        RootEnv()->clearServiceIfHeld<IrApp>(app.get());
    }

    Variant value(const QString &name) { return dataSet->FieldByName(name)->GetAsVariant(); }

    FixedClock clock {kNow};
    // Must stay below clock: members are built in this order and destroyed in reverse, so the
    // clock outlives the object that refers to it.
    ScopedClock frozen {clock};
    std::shared_ptr<listctltest::StubApp> app = std::make_shared<listctltest::StubApp>();
    listctltest::TStubRoot *root = nullptr;
    TDataSet *values = nullptr;
    TListDataSet *dataSet = nullptr;
    TListControl *control = nullptr;
    TProbeConnection *connection = nullptr;
    datatest::TSequenceCounter *counter = nullptr;
    datatest::TSequenceCounter *fallback = nullptr;
};

// Append alone has to fill the record. A keyword that does not suit the field's type, such as TIME
// on the string TNAME, or an unknown one, such as ANYTHING, leaves a null and raises nothing.
TEST_F(ListDefaults, ANewRecordGetsTheDefaultOfEveryNullField)
{
    dataSet->Append();
    struct Case
    {
        QString field;
        Variant expected;
    };
    // NUM takes 100, then CODE takes 101 and pads it with zeros to ten characters. SPACE alone
    // leaves BLANK null, while TYPED has a default beside it and gets x.
    const std::vector<Case> cases {
        {u"NAME"_s, Variant::null()},
        {u"NUM"_s, 100},
        {u"CODE"_s, u"0000000101"_s},
        {u"MOMENT"_s, Variant::fromDateTime(kNow)},
        {u"DAYNUM"_s, Variant::null()},
        {u"DDATE"_s, Variant::fromDateTime(kWorkDay)},
        {u"TTIME"_s, Variant::fromDateTime(TimeOf(kNow))},
        {u"TNAME"_s, Variant::null()},
        {u"PDATE"_s, Variant::fromDateTime(kWorkDay)},
        {u"NOTE"_s, Variant::null()},
        {u"BLANK"_s, Variant::null()},
        {u"TYPED"_s, u"x"_s},
        {u"QTY"_s, 2.5},
        {u"SETTING"_s, u"из настроек"_s},
        {u"NOSETTING"_s, u"нет"_s},
        {u"ODD"_s, Variant::null()},
        {u"PARENT"_s, Variant::null()},
        {u"DEF"_s, u"abc"_s},
        {u"DATE"_s, Variant::fromDateTime(kWorkDay)},
        {u"PRICEMUL"_s, 1.0},
        {u"PRICEDIV"_s, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_TRUE(VarValuesEqual(value(c.field), c.expected))
            << value(c.field).toString().toStdString();
    }
    // COUNTER without a number asks with 0 and counter5 asks with 5, in the order of the fields.
    EXPECT_EQ(counter->asked, (std::vector<int> {0, 5}));
    EXPECT_TRUE(fallback->asked.empty()) << "the data set's own connection serves its keys";
    // The generated keys have no fixed text to compare, so only their form is checked.
    const QRegularExpression hex(u"^[0-9A-F]{16}$"_s);
    EXPECT_TRUE(hex.match(value(u"STAMP"_s).toString()).hasMatch());
    EXPECT_EQ(value(u"UKEY"_s).toString().size(), 20);
    EXPECT_EQ(value(u"UKEY0"_s).toString().size(), 20);
    EXPECT_EQ(value(u"UKEY41"_s).toString().size(), 12);
    // Saved before Post, because value() reads the current record and the next Append moves to
    // another.
    const QString firstStamp = value(u"STAMP"_s).toString();
    dataSet->Post();
    dataSet->Append();
    EXPECT_NE(value(u"STAMP"_s).toString(), firstStamp) << "one frozen tick, two keys";
    // The first record used up 100 for NUM and 101 for CODE.
    EXPECT_EQ(value(u"NUM"_s).toInt(), 102);
    dataSet->Cancel();
}

// The star fills only null fields, whereas a field listed by name is overwritten when it has a
// default. Names are separated by semicolons and match in any case.
TEST_F(ListDefaults, NamedPropertiesAreFilledEvenWhenTheyHoldAValue)
{
    dataSet->Append();
    dataSet->FieldByName(u"DEF"_s)->SetAsString(u"своё"_s);
    dataSet->FieldByName(u"NAME"_s)->SetAsString(u"своё"_s);
    dataSet->FieldByName(u"NOTE"_s)->SetAsString(u"заметка"_s);
    dataSet->FieldByName(u"DATE"_s)->SetAsDateTime(kOwnDay);
    struct Case
    {
        const char *name;
        QString names;
        QString def;
        QString note;
        Variant date;
    };
    // The cases share one record and build on each other: the second turns DEF into abc, and the
    // third, which does not name DEF, still expects abc. Reordering them changes the expected
    // values.
    const Case cases[] = {
        {"every null field only", u"*"_s, u"своё"_s, u"заметка"_s, Variant::fromDateTime(kOwnDay)},
        {"a name in other case", u"def"_s, u"abc"_s, u"заметка"_s, Variant::fromDateTime(kOwnDay)},
        {"a list of names", u"NAME;note;Date"_s, u"abc"_s, QString(),
            Variant::fromDateTime(kWorkDay)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control->AssignDefaults(c.names);
        EXPECT_EQ(value(u"DEF"_s).toString(), c.def);
        EXPECT_EQ(value(u"NOTE"_s).toString(), c.note);
        EXPECT_TRUE(VarValuesEqual(value(u"DATE"_s), c.date));
        EXPECT_EQ(value(u"NAME"_s).toString(), u"своё"_s) << "no default: left alone";
    }
    dataSet->Cancel();
}

TEST_F(ListDefaults, ClearLeavesARequiredField)
{
    dataSet->Append();
    TField *note = dataSet->FieldByName(u"NOTE"_s);
    struct Case
    {
        const char *name;
        bool required;
        bool null;
    };
    const Case cases[] = {{"required", true, false}, {"optional", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The value is written anew for each case, so a null afterwards can only come from
        // AssignDefaults. NOTE is named because the star would skip a filled field.
        note->SetAsString(u"заметка"_s);
        note->SetRequired(c.required);
        control->AssignDefaults(u"NOTE"_s);
        EXPECT_EQ(note->IsNull(), c.null);
    }
    dataSet->Cancel();
}

// Even for named fields, a default equal to the present value must cause no field change event.
TEST_F(ListDefaults, AnEqualValueIsWrittenNowhere)
{
    datatest::RecordingLink &link = listen(dataSet);
    dataSet->Append();
    dataSet->FieldByName(u"DEF"_s)->Clear();
    dataSet->FieldByName(u"PRICEMUL"_s)->Clear();
    dataSet->FieldByName(u"DATE"_s)->Clear();
    // Drops the events of the preparation, so the count covers AssignDefaults alone: one change
    // for each of the three null fields.
    link.events.clear();
    control->AssignDefaults(u"DEF;PRICEMUL;DATE"_s);
    EXPECT_EQ(link.count(deFieldChange), 3);
    link.events.clear();
    control->AssignDefaults(u"DEF;PRICEMUL;DATE"_s);
    EXPECT_EQ(link.count(deFieldChange), 0);
    dataSet->Cancel();
}

// A writable PRICEDIV converts its text default to 5.0. A read-only one gets 1, so the flag
// changes the choice of value but does not stop the control from writing.
TEST_F(ListDefaults, PriceFactorsTakeOneWhatEverTheirDefault)
{
    dataSet->Append();
    struct Case
    {
        const char *name;
        bool readOnly;
        double expected;
    };
    // PRICEDIV has the default "5": only a read-only field falls through to 1.
    const Case cases[] = {{"writable", false, 5.0}, {"read-only", true, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TField *div = dataSet->FieldByName(u"PRICEDIV"_s);
        // SetUp left the field read-only, so the flag is lifted for Clear and set for the case
        // only afterwards.
        div->SetReadOnly(false);
        div->Clear();
        div->SetReadOnly(c.readOnly);
        control->AssignDefaults(u"PRICEDIV"_s);
        EXPECT_DOUBLE_EQ(div->AsFloat(), c.expected);
    }
    dataSet->Cancel();
}

// PARENTDATE falls back to the work date both without a master and with a master that has no date
// field.
TEST_F(ListDefaults, ParentDateComesFromTheMastersFirstDateField)
{
    struct Case
    {
        const char *name;
        std::vector<listtest::Column> masterColumns;
        Variant expected;
    };
    const TDateTime docDay = EncodeDate(2023, 12, 1);
    const Case cases[] = {
        {"no master", {}, Variant::fromDateTime(kWorkDay)},
        {"master with DATE", {{u"ADATE"_s, ftDate}, {u"DATE"_s, ftDate}},
            Variant::fromDateTime(docDay)},
        {"master with only DOCDATE", {{u"DOCDATE"_s, ftDate}}, Variant::fromDateTime(docDay)},
        {"master without a date", {{u"ID"_s, ftInteger}}, Variant::fromDateTime(kWorkDay)},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The data set is still open from SetUp or the previous case; it is closed and loses its
        // old master before the next one is attached.
        dataSet->Close();
        dataSet->SetMasterSource(nullptr);
        if (!c.masterColumns.empty()) {
            // Each date column holds 2023-12-01, which differs from the work date. The master with
            // only an integer ID gets the number 1 instead.
            std::vector<Variant> row(c.masterColumns.size(), Variant::fromDateTime(docDay));
            if (c.masterColumns.front().type == ftInteger)
                row = {1};
            TDataSource *source = TDataSource::Create(owner());
            source->SetDataSet(table(u"Master%1"_s.arg(++made), c.masterColumns, {row}));
            dataSet->SetMasterSource(source);
        }
        dataSet->Open();
        dataSet->Append();
        EXPECT_TRUE(VarValuesEqual(value(u"PDATE"_s), c.expected));
        dataSet->Cancel();
    }
}

// PARENTFIELDNAME names a column of the master, here TITLE. Without a master the same field stays
// null, as the new record test expects.
TEST_F(ListDefaults, AParentFieldCopiesTheMastersFieldWhenThereIsOne)
{
    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(table(u"Titles"_s, {{u"TITLE"_s, ftString}}, {{u"Заголовок"_s}}));
    dataSet->Close();
    dataSet->SetMasterSource(source);
    dataSet->Open();
    dataSet->Append();
    EXPECT_EQ(value(u"PARENT"_s).toString(), u"Заголовок"_s);
    dataSet->Cancel();
}

// Both data sets are bound to DOCS, so only the connection tells their counters apart. Taking 200
// and 201 for one must not move the other, which still starts at 100.
TEST_F(ListDefaults, EachConnectionsCounterServesItsOwnDataSets)
{
    TListDataSet *other = listDataSet(u"Other"_s, {{u"NUM"_s, ftInteger}, {u"CODE"_s, ftString}});
    TProbeConnection *otherConnection = TProbeConnection::Create(owner());
    other->connection = otherConnection;
    datatest::TSequenceCounter *otherCounter = datatest::TSequenceCounter::Create(otherConnection);
    otherCounter->next = 200;
    controlOf(other)->SetDescByName(u"DOCS"_s);
    other->Open();
    other->Append();
    dataSet->Append();
    EXPECT_EQ(other->FieldByName(u"NUM"_s)->AsInteger(), 200);
    EXPECT_EQ(other->FieldByName(u"CODE"_s)->AsString(), u"0000000201"_s);
    EXPECT_EQ(value(u"NUM"_s).toInt(), 100);
    EXPECT_EQ(otherCounter->asked, (std::vector<int> {0, 5}));
    EXPECT_TRUE(fallback->asked.empty());
    other->Cancel();
    dataSet->Cancel();
}

// The counter's failure reaches the caller only after every other field got its default.
TEST_F(ListDefaults, ACounterThatCannotAnswerCostsTheOtherDefaultsNothing)
{
    // Append still has a working counter and fills these fields. They are cleared because the star
    // passes over fields that hold a value.
    dataSet->Append();
    for (const QString &name : {u"NUM"_s, u"CODE"_s, u"DEF"_s, u"DATE"_s})
        dataSet->FieldByName(name)->Clear();
    counter->Free();
    // This plain counter takes the place of the freed one under the same connection, and asking it
    // for a number raises the error expected below.
    TKIVCounter::Create(connection);
    EXPECT_EQ(messageOf([&] { control->AssignDefaults(u"*"_s); }), u"Счетчик не определен"_s);
    EXPECT_TRUE(value(u"NUM"_s).isNull());
    EXPECT_TRUE(value(u"CODE"_s).isNull());
    EXPECT_EQ(value(u"DEF"_s).toString(), u"abc"_s) << "a default after the failing keys";
    EXPECT_TRUE(VarValuesEqual(value(u"DATE"_s), Variant::fromDateTime(kWorkDay)));
    dataSet->Cancel();
}

// The text after COUNTER is read as a number, so X fails in the conversion before the counter is
// asked.
TEST_F(ListDefaults, CounterFollowedByNoNumberRaisesTheConversionError)
{
    dataSet->Append();
    TField *num = dataSet->FieldByName(u"NUM"_s);
    num->Clear();
    EXPECT_THROW(control->AssignDefaultKeyword(num, u"COUNTERX"_s), EConvertError);
    EXPECT_TRUE(num->IsNull());
    // Append already asked twice, for NUM and CODE, so a third entry would mean a number lost to
    // the failed call.
    EXPECT_TRUE(counter->asked.size() == 2) << "no value taken for the bad keyword";
    dataSet->Cancel();
}

} // namespace
} // namespace kiv
