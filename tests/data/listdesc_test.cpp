/*
 * Checks how a list descriptor turns the text columns of a metadata row into a table name,
 * parameters, an order, a default search and its insert, modify and delete statements. The fixture
 * holds one alias list and one descriptor list; makeList adds a bare descriptor, while setUp adds
 * one and feeds it through SetupFromSpec. Expected results depend on two pieces of shared state,
 * the server kind and the clock, so a test that needs a certain value sets it before setting up
 * its descriptor. The larger tests walk a table of cases and use SCOPED_TRACE to name the failing
 * row.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivcounter.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "env/databasekind.h"
#include "foundation/kivsys.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/core/clock.h"
#include "platform/core/datetime.h"
#include "platform/db/tparams.h"
#include "support/datafixture.h"

#include <deque>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::messageOf;
using datatest::TProbeConnection;
using datatest::TProbeDataSet;

// List descriptors resolve their aliases in the program's alias list ("  SETUP  ", "KIV").
class KivListDesc : public DataLayerTest
{
protected:
    // The server kind outlives a single test, so it is reset both here and in the destructor; a
    // kind left at Oracle would change how the next test's statements come out.
    KivListDesc() { ResetDatabaseKind(); }
    ~KivListDesc() override
    {
        // Descriptors refer to aliases, so they go before the alias lists are cleared. Without
        // this explicit reset the member would be destroyed after the destructor body, and so
        // after ClearAliasLists.
        descs.reset();
        ClearAliasLists();
        ResetDatabaseKind();
    }

    TDBListDesc *makeList(const QString &name)
    {
        // The cast is unchecked: it holds as long as the descriptor list makes its items as
        // TDBListDesc.
        return static_cast<TDBListDesc *>(descs->ForceItem(name));
    }

    // A fresh list set up from the columns of a metadata row.
    TDBListDesc *setUp(const QString &spec, const QString &paramText, const QString &insert = {},
        const QString &modify = {}, const QString &remove = {})
    {
        // The current count makes the name: L0 in an empty list, then L1. Descriptors stay in the
        // list, so a loop of cases gets a fresh one each time instead of ForceItem returning the
        // previous one.
        TDBListDesc *desc = makeList(u"L%1"_s.arg(descs->Count()));
        // SetupFromSpec takes the parameter text last, while this helper takes it second so that
        // tests can omit the statements.
        desc->SetupFromSpec(spec, insert, modify, remove, paramText);
        return desc;
    }

    // Declared before descs because members are destroyed in reverse order: the alias list has to
    // outlive the descriptors.
    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
    OwnedPtr<TDBDescList> descs {TDBDescList::Create()};
};

TEST_F(KivListDesc, ANewListReadsTheMainAliasAndInputParameters)
{
    TDBListDesc *desc = makeList(u"GOODS"_s);
    EXPECT_EQ(desc->AliasID(), u"KIV"_s);
    // Index 1 is the alias KIV; index 0 is the setup alias, whose name is padded with blanks.
    EXPECT_EQ(desc->AliasDesc(), aliasList->AliasAt(1));
    EXPECT_EQ(desc->FilterParamType(), ptInput);
    EXPECT_EQ(desc->OrderParamType(), ptInput);
    EXPECT_EQ(desc->ListKind(), lkTable);
    ASSERT_NE(desc->SearchObjects(), nullptr);
    EXPECT_EQ(desc->SearchObjects()->ListDesc(), desc);
    EXPECT_EQ(
        QueryObjectInterface<ISearchObjects>(desc)->GetSearchObjects(), desc->SearchObjects());
    EXPECT_EQ(desc->Props()->ClassType(), TDBPropDescList::classInfo());
    EXPECT_EQ(desc->Props()->ForceItem(u"ID"_s)->ClassType(), TDBPropDesc::classInfo());
    EXPECT_EQ(DBDescList(), descs.get());
}

TEST_F(KivListDesc, TheFirstDescriptorListIsTheProgramsUntilFreed)
{
    // The second list is still alive when descs is reset, so the null answer below shows that it
    // is not promoted, rather than that no list is left.
    OwnedPtr<TDBDescList> second(TDBDescList::Create());
    EXPECT_EQ(DBDescList(), descs.get());
    descs.reset();
    EXPECT_EQ(DBDescList(), nullptr) << "a later list does not take over";
}

TEST_F(KivListDesc, AliasesAreChosenByNameAndCarryTheTable)
{
    TDBListDesc *desc = makeList(u"GOODS"_s);
    desc->SetTableName(u"GOODS_T"_s);
    TTableDesc *mainTable = desc->TableDesc();
    ASSERT_NE(mainTable, nullptr);
    EXPECT_EQ(mainTable->GetAliasDesc(), aliasList->AliasAt(1));

    // An empty ID and the padded name both select the alias at index 0. The blanks are part of the
    // name.
    for (const QString &setup : {QString(), u"  SETUP  "_s}) {
        SCOPED_TRACE(setup.toStdString());
        desc->SetAliasID(setup);
        EXPECT_EQ(desc->AliasDesc(), aliasList->AliasAt(0));
        ASSERT_NE(desc->TableDesc(), nullptr);
        // Switching the alias keeps the table name but moves to a table descriptor belonging to
        // the new alias.
        EXPECT_EQ(desc->TableName(), u"GOODS_T"_s);
        EXPECT_EQ(desc->TableDesc()->GetAliasDesc(), aliasList->AliasAt(0));
    }
    desc->SetAliasID(u"KIV"_s);
    // This compares pointers, so going back to KIV must yield the very descriptor seen before, not
    // another one with an equal name.
    EXPECT_EQ(desc->TableDesc(), mainTable) << "the same table of the main alias again";
    desc->SetAlias(nullptr);
    EXPECT_EQ(desc->TableDesc(), nullptr);
    EXPECT_EQ(desc->AliasID(), u""_s);
    desc->SetTableName(u"X"_s);
    EXPECT_EQ(desc->TableDesc(), nullptr) << "no alias, no table";

    // Starting from no alias, assigning a table descriptor also brings back the alias it belongs
    // to.
    desc->SetTableDesc(mainTable);
    EXPECT_EQ(desc->AliasID(), u"KIV"_s);
    desc->SetPrimaryFields(u"ID"_s);
    // The empty text must not wipe ID, because the primary index and the index list checked below
    // are expected to carry that name.
    desc->SetPrimaryFields(u""_s);
    EXPECT_EQ(desc->PrimaryFields(), u"ID"_s) << "an empty text keeps the fields";
    ASSERT_NE(desc->PrimaryIndex(), nullptr);
    EXPECT_EQ(desc->PrimaryIndex()->GetName(), u"ID"_s);
    EXPECT_EQ(desc->Indexes(), QStringList {u"ID"_s});
}

TEST_F(KivListDesc, AnAliasMissingFromTheLoadedListRaisesTheNamedListError)
{
    TMemDataSet *rows = TMemDataSet::Create(owner());
    rows->FieldDefs()->Add(u"ROOTID"_s, ftString, 20);
    // The data set has its ROOTID column but no rows, so loading it cannot supply an alias called
    // NOWHERE.
    rows->Open();
    aliasList->LoadFromDataSet(rows, false);
    TDBListDesc *desc = makeList(u"GOODS"_s);
    EXPECT_NE(messageOf([&] { desc->SetAliasID(u"NOWHERE"_s); }), u"<no exception>"_s);
    EXPECT_EQ(desc->AliasID(), u"KIV"_s) << "the alias stays";
}

// The inputs are spec, which holds the table name and optionally its parameters, and paramText,
// which holds the settings. The other members are the expected parts; extraParams is what remains
// of paramText once the order setting and a lone star are taken out.
struct SpecCase
{
    const char *name;
    QString spec;
    QString paramText;
    QString table;
    QString params;
    QString orderBy;
    TParamType orderType;
    QString extraParams;
    bool allRows;
};

TEST_F(KivListDesc, SetupFromSpecSplitsTheTableAndTheOrderSetting)
{
    // An order setting ends at its matching parenthesis, so ORD=(f(a, (b)), c)Z gives "f(a, (b)),
    // c" and leaves Z. If it is never closed, it runs to the end of the text. Cutting it out keeps
    // the blanks on both sides, hence the two blanks in "X  Y". A star in front of the order is
    // dropped and makes the order parameter ptInputOutput, while a star that is all that remains
    // sets the all-rows marker.
    const SpecCase cases[] = {
        {"no parameters", u"GOODS"_s, u""_s, u"GOODS"_s, u""_s, u""_s, ptInput, u""_s, false},
        {"parameters trimmed", u"GOODS  :A, :B "_s, u""_s, u"GOODS"_s, u":A, :B"_s, u""_s, ptInput,
            u""_s, false},
        {"order", u"G"_s, u"X ORD=(NAME) Y"_s, u"G"_s, u""_s, u"NAME"_s, ptInput, u"X  Y"_s, false},
        {"order nested", u"G"_s, u"ORD=(f(a, (b)), c)Z"_s, u"G"_s, u""_s, u"f(a, (b)), c"_s,
            ptInput, u"Z"_s, false},
        {"order starred", u"G"_s, u"ORD=(*NAME DESC)"_s, u"G"_s, u""_s, u"NAME DESC"_s,
            ptInputOutput, u""_s, false},
        {"order unclosed", u"G"_s, u"A ORD=(NAME, (ID"_s, u"G"_s, u""_s, u"NAME, (ID"_s, ptInput,
            u"A "_s, false},
        {"a lone star", u"G"_s, u"*"_s, u"G"_s, u""_s, u""_s, ptInput, u""_s, true},
        {"order then star", u"G"_s, u"ORD=(ID)*"_s, u"G"_s, u""_s, u"ID"_s, ptInput, u""_s, true},
        {"procedure setting untouched", u"G"_s, u"ORAPROC=(S/T1)"_s, u"G"_s, u""_s, u""_s, ptInput,
            u"ORAPROC=(S/T1)"_s, false},
    };
    for (const SpecCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDBListDesc *desc = setUp(c.spec, c.paramText, u"I"_s, u"M"_s, u"D"_s);
        EXPECT_EQ(desc->TableName(), c.table);
        EXPECT_EQ(desc->Params(), c.params);
        EXPECT_EQ(desc->OrderBy(), c.orderBy);
        EXPECT_EQ(desc->OrderParamType(), c.orderType);
        EXPECT_EQ(desc->ExtraParams(), c.extraParams);
        EXPECT_EQ(desc->AllRowsMarker(), c.allRows);
        // Three different letters, so that statements swapped between columns would show.
        EXPECT_EQ(desc->InsertSQL(), u"I"_s);
        EXPECT_EQ(desc->ModifySQL(), u"M"_s);
        EXPECT_EQ(desc->DeleteSQL(), u"D"_s);
        EXPECT_EQ(desc->ExecName(), u""_s);
        EXPECT_EQ(desc->SearchObjects()->Count(), 0);
    }
}

TEST_F(KivListDesc, ATableNamedLikeTheListWithoutAliasTakesTheMainAlias)
{
    TDBListDesc *desc = makeList(u"GOODS"_s);
    desc->SetAlias(nullptr);
    desc->SetupFromSpec(u"GOODS"_s, {}, {}, {}, {});
    // The table name needs an alias, so it reads empty and the fallback does not fire.
    EXPECT_EQ(desc->AliasID(), u""_s);
    EXPECT_EQ(desc->TableName(), u""_s);
    // The alias has to be in place before the setup: the same spec now gives the table GOODS under
    // KIV.
    desc->SetAliasID(u"KIV"_s);
    desc->SetupFromSpec(u"GOODS"_s, {}, {}, {}, {});
    EXPECT_EQ(desc->TableName(), u"GOODS"_s);
    EXPECT_EQ(desc->AliasID(), u"KIV"_s);
}

// The date is what the frozen clock shows, filter is the text with macros, and expected is the
// text after expansion.
struct MacroCase
{
    const char *name;
    int year, month, day;
    QString filter;
    QString expected;
};

TEST_F(KivListDesc, TheDefaultSearchExpandsDateMacrosFromTheClock)
{
    // @n becomes the quoted date n days back, with no digits meaning 0, and the character after it
    // is swallowed, even a parenthesis. A following capital M, Q or Y gives the earlier of that
    // date and the start of the current month, quarter or year: on 20 May, @10M gives 1 May
    // because 10 May is later, but @30M gives 20 April. A lower-case m is just the swallowed
    // character, so the blank after it stays. A count reaching before the calendar stops at
    // 0001-01-01.
    const MacroCase cases[] = {
        {"days", 2024, 5, 20, u"D>@30 AND 1=1"_s, u"D>'2024-04-20'AND 1=1"_s},
        {"no digits", 2024, 5, 20, u"D=@ "_s, u"D='2024-05-20'"_s},
        {"month, earlier start", 2024, 5, 20, u"D>=@0M X"_s, u"D>='2024-05-01'X"_s},
        {"month, days reach further", 2024, 5, 20, u"D>=@30M X"_s, u"D>='2024-04-20'X"_s},
        {"month on its first day", 2024, 5, 1, u"@0M "_s, u"'2024-05-01'"_s},
        {"month the day before", 2024, 4, 30, u"@0M "_s, u"'2024-04-01'"_s},
        {"quarter", 2024, 5, 20, u"@0Q "_s, u"'2024-04-01'"_s},
        {"quarter on its first day", 2024, 7, 1, u"@0Q "_s, u"'2024-07-01'"_s},
        {"quarter the day before", 2024, 6, 30, u"@1Q "_s, u"'2024-04-01'"_s},
        {"year", 2024, 5, 20, u"@0Y "_s, u"'2024-01-01'"_s},
        {"year on its first day", 2024, 1, 1, u"@0Y "_s, u"'2024-01-01'"_s},
        {"year, days reach back into the last", 2024, 1, 1, u"@1Y "_s, u"'2023-12-31'"_s},
        {"lower-case letter is a separator", 2024, 5, 20, u"@0m "_s, u"'2024-05-20' "_s},
        {"parenthesis consumed", 2024, 5, 20, u"(D>@1)"_s, u"(D>'2024-05-19'"_s},
        {"two macros", 2024, 5, 20, u"D BETWEEN @10M AND @0 "_s,
            u"D BETWEEN '2024-05-01'AND '2024-05-20'"_s},
        {"at the very end", 2024, 5, 20, u"D>@5"_s, u"D>'2024-05-15'"_s},
        {"a lone @ at the end", 2024, 5, 20, u"D>@"_s, u"D>'2024-05-20'"_s},
        {"unit at the end", 2024, 5, 20, u"D>@0Y"_s, u"D>'2024-01-01'"_s},
        {"a count beyond the calendar", 2024, 5, 20, u"@999999999999 "_s, u"'0001-01-01'"_s},
    };
    for (const MacroCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The fraction puts the clock at 18:00, so a time of day that leaked into the day count or
        // the text would show. The guard is declared after the clock and therefore ends before it.
        FixedClock clock(EncodeDate(c.year, c.month, c.day) + 0.75);
        ScopedClock frozen(clock);
        // The part between the tildes is the default search, split at the semicolon into filter
        // and display text. What stands outside them is joined, here A and B into AB.
        TDBListDesc *desc = setUp(u"G"_s, u"A~"_s + c.filter + u";за период~B"_s);
        EXPECT_EQ(desc->ExtraParams(), u"AB"_s);
        // The descriptor keeps the macro as written; the expanded date appears in the search
        // object's FilterText.
        EXPECT_EQ(desc->DefaultFilter(), c.filter) << "kept as written";
        EXPECT_EQ(desc->DefaultFilterExtra(), u"за период"_s);
        TKIVSearchObjects *searches = desc->SearchObjects();
        EXPECT_EQ(searches->DefaultSearchCount(), 1);
        ASSERT_EQ(searches->Count(), 1);
        TKIVSearchObject *search = searches->Search(0);
        EXPECT_EQ(search->FilterText(), c.expected);
        EXPECT_EQ(search->DisplayText(), u"за период"_s);
        EXPECT_TRUE(search->Current());
        EXPECT_TRUE(search->Fixed());
        EXPECT_EQ(searches->CurrentSearch(), search);
    }
}

TEST_F(KivListDesc, ADefaultSearchWithoutClosingMarkOrReadableText)
{
    // With no closing tilde the search runs to the end of the text, and with no semicolon the
    // display part is empty.
    TDBListDesc *desc = setUp(u"G"_s, u"X~ID>0"_s);
    EXPECT_EQ(desc->ExtraParams(), u"X"_s);
    EXPECT_EQ(desc->DefaultFilter(), u"ID>0"_s);
    EXPECT_EQ(desc->DefaultFilterExtra(), u""_s);
    ASSERT_EQ(desc->SearchObjects()->Count(), 1);
    EXPECT_EQ(desc->SearchObjects()->Search(0)->FilterText(), u"ID>0"_s);
}

// Inputs are the settings text and the three statements; the rest is expected. Where a row's
// ORAPROC value has commas, its first slot belongs to the table and the next three to insert,
// modify and delete, in that order.
struct OracleCase
{
    const char *name;
    QString paramText;
    QString insert, modify, remove;
    QString table;
    QString tempTables;
    QString expInsert, expModify, expDelete;
    QString extraParams;
};

TEST_F(KivListDesc, AnOracleTypeServerTurnsProcedureCallsIntoCalls)
{
    // Set ahead of every setUp call in this test; the fixture's destructor puts the kind back.
    SetServerKind(TDatabaseKind::Oracle);
    // In S/T1/T2, S prefixes the table and the procedures, and T1/T2 become the temporary tables.
    // A single dotted value replaces the table name and leaves EXEC statements alone. A comma slot
    // without a dot is a schema, so A turns INS into A.INS, whereas a dotted slot replaces the
    // whole procedure name: B.X turns EXEC DEL into CALL B.X. A leading dot is dropped. Text from
    // a semicolon on is cut, and parentheses appear when there are arguments. A statement without
    // EXEC stays as it is yet still uses up its slot.
    const OracleCase cases[] = {
        {"schema with result tables", u"ORAPROC=(S/T1/T2) X"_s, u"EXEC P_INS :A, :B"_s,
            u"EXEC P_UPD :A; EXEC other"_s, u"EXEC P_DEL :ID"_s, u"S.GOODS"_s, u"T1/T2"_s,
            u"CALL S.P_INS (:A, :B)"_s, u"CALL S.P_UPD (:A)"_s, u"CALL S.P_DEL (:ID)"_s, u" X"_s},
        {"dotted name", u"ORAPROC=(OTHER.VIEW)"_s, u"EXEC P :A"_s, u""_s, u""_s, u"OTHER.VIEW"_s,
            u""_s, u"EXEC P :A"_s, u""_s, u""_s, u""_s},
        {"name starting with a dot", u"ORAPROC=(.VIEW)"_s, u"EXEC P :A"_s, u""_s, u""_s, u"VIEW"_s,
            u""_s, u"EXEC P :A"_s, u""_s, u""_s, u""_s},
        {"schemas per statement", u"ORAPROC=(,A,.PKG.UPD,B.X)"_s, u"EXEC  INS :A"_s,
            u"EXEC UPD :A"_s, u"EXEC DEL"_s, u"GOODS"_s, u""_s, u"CALL A.INS (:A)"_s,
            u"CALL PKG.UPD (:A)"_s, u"CALL B.X"_s, u""_s},
        {"statement without EXEC keeps its schema slot", u"ORAPROC=(,A,B,C)"_s,
            u"INSERT INTO G VALUES (:A)"_s, u"EXEC UPD :A"_s, u"EXEC DEL :A"_s, u"GOODS"_s, u""_s,
            u"INSERT INTO G VALUES (:A)"_s, u"CALL B.UPD (:A)"_s, u"CALL C.DEL (:A)"_s, u""_s},
        {"item delete", u"ORAPROC=(,A,B,C)"_s, u"EXEC INS"_s, u"EXEC UPD"_s,
            u"EXEC FP_DEL :ID, FP_ITEM_D :X"_s, u"GOODS"_s, u""_s, u"CALL A.INS"_s, u"CALL B.UPD"_s,
            u"CALL C.FP_DEL (:ID, ITEM.FP_D :X)"_s, u""_s},
        // The item delete takes only the listed schemas, never the table's schema.
        {"item delete under a plain schema", u"ORAPROC=(S)"_s, u"EXEC INS :A"_s, u""_s,
            u"EXEC P_DEL :ID, FP_ITEM_D :X"_s, u"S.GOODS"_s, u""_s, u"CALL S.INS (:A)"_s, u""_s,
            u"CALL P_DEL (:ID, ITEM.FP_D :X)"_s, u""_s},
    };
    for (const OracleCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDBListDesc *desc = setUp(u"GOODS"_s, c.paramText, c.insert, c.modify, c.remove);
        EXPECT_EQ(desc->TableName(), c.table);
        EXPECT_EQ(desc->TempTableNames(), c.tempTables);
        EXPECT_EQ(desc->InsertSQL(), c.expInsert);
        EXPECT_EQ(desc->ModifySQL(), c.expModify);
        EXPECT_EQ(desc->DeleteSQL(), c.expDelete);
        EXPECT_EQ(desc->ExtraParams(), c.extraParams);
    }
    TDBListDesc *desc = setUp(u"GOODS"_s, u"ORAPROC=(S/T1/T2)"_s);
    EXPECT_EQ(desc->GetTempTableName(0), u"T1"_s);
    EXPECT_EQ(desc->GetTempTableName(1), u"T2"_s);
    // An index outside the names, on either side, gives an empty text instead of an error.
    EXPECT_EQ(desc->GetTempTableName(2), u""_s);
    EXPECT_EQ(desc->GetTempTableName(-1), u""_s);
}

TEST_F(KivListDesc, OtherServersLeaveTheProcedureSettingAlone)
{
    // A kind that is still unknown counts as not Oracle: the setting stays whole in ExtraParams
    // and EXEC is left in place.
    for (TDatabaseKind kind :
        {TDatabaseKind::Unknown, TDatabaseKind::Other, TDatabaseKind::PostgreSQL}) {
        SCOPED_TRACE(int(kind));
        SetServerKind(kind);
        TDBListDesc *desc = setUp(u"GOODS"_s, u"ORAPROC=(S/T1/T2)"_s, u"EXEC P :A"_s);
        EXPECT_EQ(desc->TableName(), u"GOODS"_s);
        EXPECT_EQ(desc->ExtraParams(), u"ORAPROC=(S/T1/T2)"_s);
        EXPECT_EQ(desc->InsertSQL(), u"EXEC P :A"_s);
        EXPECT_EQ(desc->TempTableNames(), u""_s);
    }
}

TEST_F(KivListDesc, PrepareStatementsNamesTaggedReferencesOnce)
{
    TDBListDesc *desc = makeList(u"GOODS"_s);
    // A reference counts when a blank, comma, semicolon, closing parenthesis or the end of the
    // text follows its number. So :10, which has no property, must stay and not be read as :1
    // followed by 0.
    desc->SetInsertSQL(u"INSERT (:1, :10) VALUES (:1,:2 :1;:1"_s);
    // A negative number refers to the old value: :-1 becomes :OLD_NAME for the property with tag
    // 1.
    desc->SetModifySQL(u"UPDATE SET A=:1 WHERE A=:-1)"_s);
    desc->SetDeleteSQL(u"DELETE WHERE A=:-1 AND B=:-10;"_s);
    auto prop = [&](const QString &name, int tag) {
        auto *p = static_cast<TDBPropDesc *>(desc->Props()->ForceItem(name));
        // For zero the tag is not set at all, so UNTAGGED keeps the state it was created with.
        if (tag)
            p->ItemComponent()->SetTag(tag);
    };
    prop(u"NAME"_s, 1);
    prop(u"CODE"_s, 2);
    prop(u"UNTAGGED"_s, 0);
    desc->PrepareStatements();
    EXPECT_TRUE(desc->StatementsPrepared());
    EXPECT_EQ(desc->InsertSQL(), u"INSERT (:NAME, :10) VALUES (:NAME,:CODE :NAME;:NAME"_s);
    EXPECT_EQ(desc->ModifySQL(), u"UPDATE SET A=:NAME WHERE A=:OLD_NAME)"_s);
    EXPECT_EQ(desc->DeleteSQL(), u"DELETE WHERE A=:OLD_NAME AND B=:-10;"_s);

    // Preparation happens once, so a statement assigned afterwards keeps its numbers even though
    // tag 1 still has a property.
    desc->SetInsertSQL(u":1 "_s);
    desc->PrepareStatements();
    EXPECT_EQ(desc->InsertSQL(), u":1 "_s) << "once per list";
}

TEST_F(KivListDesc, AssignToGivesTheNameOrTheKey)
{
    TDBListDesc *desc = makeList(u"GOODS"_s);
    desc->SetListKey(42);
    OwnedPtr<TParams> params(TParams::Create());
    TParam *text = params->CreateParam(ftString, u"T"_s, ptInput);
    TParam *number = params->CreateParam(ftInteger, u"N"_s, ptInput);
    TParam *other = params->CreateParam(ftFloat, u"F"_s, ptInput);
    // The target's type decides what it receives: a string takes the list's name, an integer takes
    // its key, and a float fits neither and raises.
    text->Assign(desc);
    number->Assign(desc);
    EXPECT_EQ(text->AsString(), u"GOODS"_s);
    EXPECT_EQ(number->AsInteger(), 42);
    EXPECT_THROW(other->Assign(desc), Exception);

    TProbeDataSet *record = makeDataSet(u"R"_s);
    // Fields can be written only while the data set is editing or inserting, so a record is
    // appended first.
    record->Append();
    record->FieldByName(u"ID"_s)->Assign(desc);
    record->FieldByName(u"NAME"_s)->Assign(desc);
    EXPECT_EQ(record->FieldByName(u"ID"_s)->AsInteger(), 42);
    EXPECT_EQ(record->FieldByName(u"NAME"_s)->AsString(), u"GOODS"_s);
}

} // namespace
} // namespace kiv
