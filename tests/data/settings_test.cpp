/*
 * Checks the settings store on in-memory tables, and the code that takes values from it or works
 * beside it. Settings are looked up by key through the registered tables in order, or in the
 * current root's values when none is registered. Parameter filling builds on this: the name of a
 * parameter tells whether its value comes from a master data set, a setting or a script formula.
 * Further cases cover delegated component properties and the completion of a connection text. The
 * registered tables and the root environment are program-wide, so the fixtures undo them.
 */
#include "data/connections/completeconnectiontext.h"
#include "data/datasets/paramfilling.h"
#include "data/services/settingsstore.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfields.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "support/datafixture.h"
#include "support/fakeclsroot.h"

#include <map>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using scripttest::FakeClsRoot;

// Two settings tables over in-memory data sets.
class Settings : public DataLayerTest
{
protected:
    // The key Both stands in the two tables with different case and different values, so a read
    // shows which table answered. Dated and Counted fill several columns at once to show which
    // column is preferred.
    void SetUp() override
    {
        first = settingsTable(u"First"_s);
        second = settingsTable(u"Second"_s);
        row(first, u"Name"_s, {{u"VSTRING"_s, u"Иван"_s}});
        row(first, u"Both"_s, {{u"VINTEGER"_s, 1}});
        row(second, u"BOTH"_s, {{u"VINTEGER"_s, 2}});
        row(second, u"Dated"_s,
            {{u"VDATE"_s, Variant::fromDateTime(45000)}, {u"VINTEGER"_s, 7},
                {u"VSTRING"_s, u"text"_s}});
        row(second, u"Counted"_s, {{u"VINTEGER"_s, -45001}, {u"VSTRING"_s, u"n"_s}});
        row(second, u"Flags"_s,
            {{u"VBOOLEAN"_s, true}, {u"VFLOAT"_s, 2.5}, {u"VTIME"_s, Variant::fromDateTime(0.5)}});
        row(second, u"Empty"_s, {});
        // The order of registration is the order of lookup, and new keys go to the table
        // registered last.
        AddSettingsDataSet(first);
        AddSettingsDataSet(second);
    }
    // The tables belong to the case's owner, so the store must let go of them before they are
    // freed.
    void TearDown() override { ClearSettingsDataSets(); }

    TMemDataSet *settingsTable(const QString &name)
    {
        TMemDataSet *data = TMemDataSet::Create(owner());
        data->SetName(name);
        data->FieldDefs()->Add(u"ROOTID"_s, ftString, 40);
        data->FieldDefs()->Add(u"VSTRING"_s, ftString, 100);
        data->FieldDefs()->Add(u"VFLOAT"_s, ftFloat, 0);
        data->FieldDefs()->Add(u"VINTEGER"_s, ftInteger, 0);
        data->FieldDefs()->Add(u"VDATE"_s, ftDate, 0);
        data->FieldDefs()->Add(u"VTIME"_s, ftTime, 0);
        data->FieldDefs()->Add(u"VBOOLEAN"_s, ftBoolean, 0);
        data->Open();
        return data;
    }

    // Columns that are not in the map stay null, which is how the row Empty is made.
    static void row(TDataSet *data, const QString &key, const std::map<QString, Variant> &values)
    {
        data->Append();
        data->FieldByName(u"ROOTID"_s)->SetAsString(key);
        for (const auto &[column, value] : values)
            data->FieldByName(column)->SetValue(value);
        data->Post();
    }

    TMemDataSet *first = nullptr;
    TMemDataSet *second = nullptr;
};

TEST_F(Settings, TypedReadsFindTheKeyIgnoringCaseInTableOrderWithTheirDefaults)
{
    EXPECT_EQ(GetSettingStr(u"NAME"_s), u"Иван"_s);
    EXPECT_EQ(GetSettingInt(u"both"_s), 1);
    EXPECT_EQ(GetSettingInt(u"Dated"_s), 7);
    EXPECT_EQ(GetSettingStr(u"Empty"_s), u""_s);
    EXPECT_EQ(GetSettingStrDef(u"Missing"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(GetSettingIntDef(u"Empty"_s, 5), 5);
    EXPECT_EQ(GetSettingFloat(u"Flags"_s), 2.5);
    EXPECT_EQ(GetSettingFloatDef(u"Missing"_s, 1.5), 1.5);
    EXPECT_TRUE(GetSettingBool(u"Flags"_s));
    EXPECT_TRUE(GetSettingBoolDef(u"Missing"_s, true));
    EXPECT_EQ(GetSettingDate(u"Dated"_s), 45000);
    // A date that is missing and has no default reads as today, while a missing integer reads as
    // 0.
    EXPECT_EQ(GetSettingDate(u"Missing"_s), Date());
    EXPECT_EQ(GetSettingDateDef(u"Missing"_s, 3), 3);
    EXPECT_EQ(GetSettingTime(u"Flags"_s), 0.5);
    EXPECT_EQ(GetSettingTimeDef(u"Empty"_s, 0.25), 0.25);
    EXPECT_EQ(FindSettingsDataSet(u"Missing"_s), nullptr);
    EXPECT_EQ(FindSettingsDataSet(u"dated"_s), second);
}

TEST_F(Settings, ValueAndTextTakeTheirColumnsInTheirOrders)
{
    // The value prefers the string column: Dated also holds a date and an integer. For Flags the
    // time wins over the float and the boolean.
    EXPECT_EQ(GetSettingValue(u"Dated"_s), Variant(u"text"_s));
    EXPECT_EQ(GetSettingValue(u"Both"_s), Variant(1));
    EXPECT_EQ(GetSettingValue(u"Flags"_s), Variant(0.5));
    EXPECT_TRUE(GetSettingValue(u"Empty"_s).isNull());
    EXPECT_TRUE(GetSettingValue(u"Missing"_s).isNull());
    // The text prefers the date, then the integer, then the string. Day 45000 is written as
    // 15.03.2023, and Counted gives its integer although it has a string. Flags has none of the
    // three, so the default is answered.
    EXPECT_EQ(GetSettingText(nullptr, u"Dated"_s, u"d"_s), u"15.03.2023"_s);
    EXPECT_EQ(GetSettingText(nullptr, u"Counted"_s, u"d"_s), u"-45001"_s);
    EXPECT_EQ(GetSettingText(nullptr, u"Name"_s, u"d"_s), u"Иван"_s);
    EXPECT_EQ(GetSettingText(nullptr, u"Flags"_s, u"d"_s), u"d"_s);
    // With a data set given, that table is read alone, so the answer is 2 and not the 1 of the
    // first table.
    EXPECT_EQ(GetSettingText(second, u"Both"_s, u"d"_s), u"2"_s);
}

TEST_F(Settings, WritesGoToTheFirstHolderOrANewRowOfTheLastTable)
{
    EXPECT_EQ(SetSettingInt(u"BOTH"_s, 10), 10);
    EXPECT_EQ(GetSettingInt(u"Both"_s), 10);
    // The second table is moved to its own row of that key, to show that the write stopped at the
    // first holder.
    second->Locate(u"ROOTID"_s, Variant(u"BOTH"_s), {});
    EXPECT_EQ(second->FieldByName(u"VINTEGER"_s)->AsInteger(), 2);

    const int before = second->RecordCount();
    SetSettingStr(u"NewKey"_s, u"v"_s);
    SetSettingBool(u"NewFlag"_s, true);
    // Both new keys became rows of the second table. The browse state below shows that they were
    // posted and not left in an open edit.
    EXPECT_EQ(second->RecordCount(), before + 2);
    EXPECT_EQ(FindSettingsDataSet(u"newkey"_s), second);
    EXPECT_EQ(GetSettingStr(u"NEWKEY"_s), u"v"_s);
    EXPECT_TRUE(GetSettingBool(u"NewFlag"_s));
    EXPECT_EQ(second->State(), dsBrowse);
}

TEST_F(Settings, MissingColumnRaisesInTypedReadsAndWritesButNotInValue)
{
    TMemDataSet *narrow = TMemDataSet::Create(owner());
    narrow->FieldDefs()->Add(u"ROOTID"_s, ftString, 40);
    narrow->FieldDefs()->Add(u"VSTRING"_s, ftString, 40);
    narrow->Open();
    row(narrow, u"Only"_s, {{u"VSTRING"_s, u"s"_s}});
    ClearSettingsDataSets();
    AddSettingsDataSet(narrow);
    // The row is found, and only then is the column missed, so this raises. A key without a row
    // answers 0 below, because no column is needed. GetSettingValue passes over columns that are
    // not there.
    EXPECT_THROW(GetSettingInt(u"Only"_s), Exception);
    EXPECT_THROW(SetSettingFloat(u"Only"_s, 1), Exception);
    EXPECT_EQ(GetSettingValue(u"Only"_s), Variant(u"s"_s));
    EXPECT_EQ(GetSettingInt(u"Missing"_s), 0);
}

TEST_F(Settings, WritingWithoutASettingsTableRaisesInsteadOfLosingTheValue)
{
    ClearSettingsDataSets();
    // With no table registered there is nowhere to add the row, and the caller has to learn that
    // the value was not kept.
    EXPECT_THROW(SetSettingStr(u"Lost"_s, u"v"_s), EDatabaseError);
}

// The application object and its current root, which answers the root's values data set.
class FakeApp : public IrApp, public IrAppRoot
{
public:
    // Answers no other interface and clears the result, so that a caller does not go on with an
    // old pointer.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    // One object plays both parts: it is its own current root, or has none when the case switches
    // hasRoot off.
    IrAppRoot *GetCurrentRoot() override { return hasRoot ? this : nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    TDataSet *GetValuesDataSet() override { return values; }
    QString GetMasterText(int) override { return {}; }
    TStrings *GetMasterLists() override { return nullptr; }
    bool GetMasterListActive() override { return true; }

    bool hasRoot = true;
    // Not owned; it points to a data set of the running case, or is null for a root without
    // values.
    TDataSet *values = nullptr;
};

TEST_F(Settings, WithoutRegisteredTablesTheCurrentRootsValuesAreRead)
{
    ClearSettingsDataSets();
    InitRootEnv();
    // The pointer is kept here as well as in the environment, so that the loop can change the root
    // between cases.
    auto app = std::make_shared<FakeApp>();
    RootEnv()->setService<IrApp>(app);
    TMemDataSet *values = settingsTable(u"Values"_s);
    row(values, u"RootOnly"_s, {{u"VINTEGER"_s, 9}});
    row(values, u"Later"_s, {{u"VSTRING"_s, u"l"_s}});
    struct Case
    {
        const char *name;
        bool hasRoot;
        TDataSet *values;
        bool registerFirst;
        int expected;
    };
    // In the last case the registered table has no RootOnly row, yet the answer is the default -1
    // and not 9: the root is asked when no table is registered, not when a key is missing.
    const Case cases[] = {
        {"the root's values", true, values, false, 9},
        {"no current root", false, values, false, -1},
        {"a root without values", true, nullptr, false, -1},
        {"a registered table hides the root's", true, values, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app->hasRoot = c.hasRoot;
        app->values = c.values;
        ClearSettingsDataSets();
        if (c.registerFirst)
            AddSettingsDataSet(first);
        // Leaves the cursor on the row Later, so a read that took the current row without
        // searching for the key would fail.
        values->Last();
        EXPECT_EQ(GetSettingIntDef(u"rootonly"_s, -1), c.expected);
    }
    DoneRootEnv();
}

// A component whose stored form also holds the properties of its delegate.
class TDelegate : public TComponent
{
    KIV_CLASS(TDelegate, TComponent)

public:
    // The two fields are published by name, which lets the reader find them on the delegate.
    static void describe(ClassBuilder<TDelegate> &c)
    {
        c.prop(u"Caption"_s, &TDelegate::caption);
        c.prop(u"Count"_s, &TDelegate::count);
    }

    QString caption;
    int count = 0;

protected:
    using TComponent::TComponent;
};

class TDelegatingHolder : public TComponent
{
    KIV_CLASS(TDelegatingHolder, TComponent)

public:
    // Created with the holder as its owner, so it is there before a stored form is read.
    TDelegate *delegate = TDelegate::Create(this);
    bool answered = false;

    // Reached for a property that the holder does not have itself. The base class goes first, and
    // filers that are not readers are left alone. The delegate is asked on the left of the "or",
    // so Count is still read after Caption has already set the flag.
    void DefineProperties(TFiler *filer) override
    {
        inherited::DefineProperties(filer);
        if (auto *reader = dynamic_cast<TReader *>(filer))
            answered = ReadDelegatedProperty(reader, delegate) || answered;
    }

protected:
    using TComponent::TComponent;
};

TEST(DelegatedProperties, ComponentTextSetsTheDelegatesPropertiesAndNothingElse)
{
    const OwnedPtr<TDelegatingHolder> holder(TDelegatingHolder::Create(nullptr));
    TStringStream text(u"object Holder: TDelegatingHolder\r\n  Tag = 4\r\n"
                       u"  Caption = 'Склад'\r\n  Count = 3\r\nend\r\n"_s);
    ReadComponent(&text, holder.get());
    // Tag is the holder's own property, while Caption and Count exist only on the delegate, so
    // both ways of reading are used in one text.
    EXPECT_EQ(holder->Tag(), 4);
    EXPECT_EQ(holder->delegate->caption, u"Склад"_s);
    EXPECT_EQ(holder->delegate->count, 3);
    EXPECT_TRUE(holder->answered);

    const OwnedPtr<TDelegatingHolder> other(TDelegatingHolder::Create(nullptr));
    TStringStream unknown(u"object Holder: TDelegatingHolder\r\n  Width = 3\r\nend\r\n"_s);
    // Width belongs to neither object. The delegate does not claim it, so reading fails as it
    // would for an unknown property of a plain component.
    EXPECT_THROW(ReadComponent(&unknown, other.get()), Exception);
    EXPECT_FALSE(other->answered);
}

// ---- Parameter filling ------------------------------------------------------------------------

class ParamFilling : public Settings
{
protected:
    // Builds a chain in which Detail has Middle as its master and Middle has Top. The IDs 1, 2 and
    // 3 are also part of the codes, so c2 can only come from Middle and c3 only from Top. The
    // settings tables are set up first, since names with an underscore read them.
    void SetUp() override
    {
        Settings::SetUp();
        InitRootEnv();
        RootEnv()->SetHost(host);
        top = level(u"Top"_s, nullptr, 3);
        middle = level(u"Middle"_s, top, 2);
        detail = level(u"Detail"_s, middle, 1);
        params.reset(TParams::Create());
    }
    // Undone in the reverse order of SetUp.
    void TearDown() override
    {
        DoneRootEnv();
        Settings::TearDown();
    }

    // A data set with the fields ID (tag 5), CODE and OLD_CODE (tag -7) on one row.
    TMemDataSet *level(const QString &name, TDataSet *master, int id)
    {
        TMemDataSet *data = TMemDataSet::Create(owner());
        data->SetName(name);
        data->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        data->FieldDefs()->Add(u"CODE"_s, ftString, 10);
        data->FieldDefs()->Add(u"OLD_CODE"_s, ftString, 10);
        data->Open();
        // Tags let a parameter name a field by number. OLD_CODE gets no tag of its own here; the
        // name "-7" reaches it through CODE, whose tag is 7.
        data->FieldByName(u"ID"_s)->SetTag(5);
        data->FieldByName(u"CODE"_s)->SetTag(7);
        data->AppendRecord({Variant(id), u"c"_s + QString::number(id), u"old"_s});
        // The top level has no master, which is where a search up the chain ends.
        if (master) {
            TDataSource *source = TDataSource::Create(owner());
            source->SetDataSet(master);
            data->SetMasterSource(source);
        }
        return data;
    }

    Variant fill(const QString &name, bool expectedResult = true)
    {
        TParam *param = params->CreateParam(ftUnknown, name, ptInput);
        // A value is put in beforehand, so that a parameter left alone can be told from one that
        // was filled with null.
        param->SetValue(u"old value"_s);
        EXPECT_EQ(FillParamValue(detail, param), expectedResult) << name.toStdString();
        return param->Value();
    }

    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
    TMemDataSet *top = nullptr;
    TMemDataSet *middle = nullptr;
    TMemDataSet *detail = nullptr;
    OwnedPtr<TParams> params;
};

TEST_F(ParamFilling, EachPrefixReadsItsSource)
{
    struct Case
    {
        const char *name;
        QString param;
        Variant value;
    };
    // The parameter "5" gives 2, the ID of Middle, and not the 1 of Detail: tags are looked up in
    // the master.
    const Case cases[] = {
        {"master field", u"+CODE"_s, u"c2"_s},
        {"dot reads the master of the master", u".CODE"_s, u"c3"_s},
        {"tag", u"5"_s, 2},
        {"negative tag names the old field", u"-7"_s, u"old"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.param), c.value);
    }
    // A name without a prefix, an unknown master field and a name with two dots are all refused:
    // the call answers false and the old value stays.
    EXPECT_EQ(fill(u"PLAIN"_s, false), Variant(u"old value"_s));
    EXPECT_EQ(fill(u"+NOSUCH"_s, false), Variant(u"old value"_s));
    EXPECT_EQ(fill(u"..CODE"_s, false), Variant(u"old value"_s));
    // Level 2 counted from Detail is Top, whose ID is 3. Level 3 lies beyond the end of the chain
    // and gives null instead of an error.
    EXPECT_EQ(FindMasterFieldAtLevel(detail, u"ID"_s, 2)->AsInteger(), 3);
    EXPECT_EQ(FindMasterFieldAtLevel(detail, u"ID"_s, 3), nullptr);
}

TEST_F(ParamFilling, UnderscoreTakesTheSettingElseTheScriptValue)
{
    EXPECT_EQ(fill(u"_Name"_s), Variant(u"Иван"_s));
    // The setting was found, so the script host must not have been called at all.
    EXPECT_TRUE(host->dispatch.calls.isEmpty());

    host->dispatch.answer = [](const QString &, std::span<const Variant>) { return Variant(42); };
    EXPECT_EQ(fill(u"_NoSetting"_s), Variant(42));
    // The name without its underscore becomes the formula, and the value it returns goes into the
    // parameter.
    EXPECT_EQ(host->dispatch.calls, QStringList {u"RunFormula Result := NoSetting;"_s});

    // An empty answer of the script fills the parameter with null and still counts as filled, so
    // the old value does not survive.
    host->dispatch.answer = [](const QString &, std::span<const Variant>) { return Variant(); };
    EXPECT_TRUE(fill(u"_Blank"_s).isNull());
    EXPECT_TRUE(fill(u"_Empty"_s).isNull());

    host->dispatch.answer = [](const QString &, std::span<const Variant>) -> Variant {
        throw Exception(u"formula failed"_s);
    };
    TParam *param = params->CreateParam(ftUnknown, u"_Failing"_s, ptInput);
    // An error in the formula is passed on to the caller and is not turned into an empty value.
    EXPECT_THROW(FillParamValue(detail, param), Exception);

    // While its owner is designed, a data set takes the script's value even where a setting is.
    host->dispatch.answer = [](const QString &, std::span<const Variant>) { return Variant(7); };
    owner()->SetDesigning(true, false);
    EXPECT_EQ(fill(u"_Name"_s), Variant(7));
    // The same name gives 7 while designing and the setting again afterwards, so the choice is
    // made at each fill and not remembered.
    owner()->SetDesigning(false, false);
    EXPECT_EQ(fill(u"_Name"_s), Variant(u"Иван"_s));
}

TEST_F(ParamFilling, ParameterTakesTypeSizeAndValueOfTheField)
{
    TMemDataSet *data = TMemDataSet::Create(owner());
    data->FieldDefs()->Add(u"CODE"_s, ftString, 10);
    data->FieldDefs()->Add(u"FIXED"_s, ftFixedChar, 4);
    data->FieldDefs()->Add(u"N"_s, ftInteger, 0);
    data->FieldDefs()->Add(u"SUM"_s, ftBCD, 2);
    data->FieldDefs()->Add(u"DATA"_s, ftBlob, 0);
    // No value is written to this field, so the case sees a null blob.
    data->FieldDefs()->Add(u"EMPTY"_s, ftBlob, 0);
    data->Open();
    data->Append();
    data->FieldByName(u"CODE"_s)->SetAsString(u"c2"_s);
    data->FieldByName(u"FIXED"_s)->SetAsString(u"ab"_s);
    data->FieldByName(u"N"_s)->SetAsInteger(2);
    data->FieldByName(u"SUM"_s)->SetAsFloat(12.5);
    data->FieldByName(u"DATA"_s)->SetAsString(u"bytes"_s);
    data->Post();
    struct Case
    {
        const char *field;
        TFieldType type;
        Variant value;
        int size; // the field's data size; blobs leave the parameter's own
        int scale;
    };
    // The string sizes are the declared ones, 10 and 4, and the integer takes 4. For the BCD field
    // the declared 2 is the scale, and the size is 8. A blob arrives as an array of bytes, and a
    // null blob as null.
    const Case cases[] = {
        {"CODE", ftString, u"c2"_s, 10, 0},
        {"FIXED", ftFixedChar, u"ab"_s, 4, 0},
        {"N", ftInteger, 2, 4, 0},
        {"SUM", ftBCD, 12.5, 8, 2},
        {"DATA", ftBlob, VarArrayFromBytes(QByteArray("bytes")), 0, 0},
        {"EMPTY", ftBlob, Null(), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // The parameter starts without a type and with an old text, so both must be replaced by
        // what the field gives.
        TParam *param = params->CreateParam(ftUnknown, u"p"_s, ptInput);
        param->SetValue(u"old"_s);
        TField *field = data->FieldByName(QString::fromLatin1(c.field));
        SetParamFromField(param, field);
        EXPECT_EQ(param->DataType(), c.type);
        EXPECT_EQ(param->Value(), c.value);
        EXPECT_EQ(param->Size(), c.size);
        EXPECT_EQ(param->NumericScale(), c.scale);
    }
}

TEST_F(ParamFilling, FieldIndexIsClampedToTheLastPosition)
{
    TField *id = detail->FieldByName(u"ID"_s);
    // The data set has three fields, so 10 is cut to the last position, 2. The -1 that follows
    // leaves the field there, and 1 is in range and taken as it is.
    SetFieldIndexClamped(id, 10);
    EXPECT_EQ(id->Index(), 2);
    SetFieldIndexClamped(id, -1);
    EXPECT_EQ(id->Index(), 2);
    SetFieldIndexClamped(id, 1);
    EXPECT_EQ(id->Index(), 1);
}

// ---- Completing the connection text -----------------------------------------------------------

class FakeSettingsFile : public IrParams
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // The map is keyed by section and key joined with a slash, such as "Connection/IgnoreCmdLine".
    // A key that is not there answers the caller's default, as a settings file without the line
    // would.
    QString ReadString(const QString &section, const QString &key, const QString &def) override
    {
        const auto it = values.find(section + u"/"_s + key);
        return it == values.end() ? def : it->second;
    }
    QString ParamValue(const QString &) override { return {}; }
    int ReadInteger(const QString &, const QString &, int def) override { return def; }

    std::map<QString, QString> values;
};

TEST(CompleteConnectionText, TakesCommandLineSettingsAndEarlierCompletions)
{
    // An earlier completion: it begins with the short text "Database=kiv" that the cases pass in,
    // and that beginning is what it is found by.
    const QString completed
        = u"Database=kiv;Persist Security Info=True;User ID=ivan;Password=\"x\""_s;
    struct Case
    {
        const char *name;
        QString text;
        QString commandLine;
        QString ignore;
        QString iniText;
        QString expected;
    };
    // An empty text is filled from the command line if the part after "@" names a provider, and
    // otherwise from the settings; IgnoreCmdLine skips the command line even with a provider. A
    // text that already has Persist Security Info stays as it is. A shorter one is replaced by a
    // matching earlier completion, or left unchanged when none matches.
    const Case cases[] = {
        {"settings text when the command line has none", {}, u"kivb"_s, {}, u"Database=ini"_s,
            u"Database=ini"_s},
        {"command line with a provider wins", {}, u"kivb @'Provider=SQLOLEDB;Database=cmd'"_s, {},
            u"Database=ini"_s, u"Provider=SQLOLEDB;Database=cmd"_s},
        {"command line without a provider is replaced", {}, u"kivb @'Database=cmd'"_s, {},
            u"Database=ini"_s, u"Database=ini"_s},
        {"ignoring the command line", {}, u"kivb @'Provider=X;Database=cmd'"_s, u"1"_s,
            u"Database=ini"_s, u"Database=ini"_s},
        {"complete text stays", u"A=1;Persist Security Info=False"_s, {}, {}, {},
            u"A=1;Persist Security Info=False"_s},
        {"earlier completion", u"Database=kiv"_s, {}, {}, {}, completed},
        {"earlier completion ignoring case", u"DATABASE=KIV"_s, {}, {}, {}, completed},
        {"unknown text unchanged", u"Database=other"_s, {}, {}, {}, u"Database=other"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSettingsFile settings;
        // Keys are stored only when the case gives a value, so the other cases go through the
        // default of ReadString.
        if (!c.ignore.isEmpty())
            settings.values[u"Connection/IgnoreCmdLine"_s] = c.ignore;
        if (!c.iniText.isEmpty())
            settings.values[u"Connection/ConnectionString"_s] = c.iniText;
        // The entry "X=1" stands before the matching one, so the search has to pass over a
        // completion that does not fit.
        const TConnectionTextSources sources {c.commandLine, &settings, {u"X=1"_s, completed}};
        EXPECT_EQ(CompleteConnectionText(c.text, sources), c.expected);
    }
}

} // namespace
} // namespace kiv
