/*
 * Checks the keeper, which makes one lookup data set per list of the registry, and those data sets
 * themselves, with a recording driver in place of a server. A test registers a list, asks the
 * keeper for its data set and compares the answers with rows prepared under the exact statement
 * text. The data set's name, "LU_" plus the text of the list object, is the thread through the
 * first half: a data set created elsewhere finds its list by that name when it opens. The second
 * half turns to parameters and keys, where the driver's log shows whether a call sent a statement
 * or used the rows already read.
 */
#include "data/connections/appservermode.h"
#include "data/datalayer.h"
#include "data/datasets/kivlookup.h"
#include "data/descriptors/tlinklist.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/splistfixture.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace lookupkeeper_test {

// Lookup data sets over a recording driver and a fresh registry on the program's alias "KIV".
class Keeper : public splisttest::RecordedSPListTest
{
protected:
    // The mode is set for the whole process, so it is put back after each test, even one that
    // stopped at a failed assertion. The keeper is freed by hand because as a member it would go
    // only after this body, when the mode has already changed.
    ~Keeper() override
    {
        keeper.reset();
        ResetAppServerMode();
    }

    // Registers a new list on each call. The spec falls back to the name and decides the
    // statement: "units" is sent as "SELECT * FROM units()", and "units_of :KIND" as "SELECT *
    // FROM units_of($1)".
    TListDesc *unitsList(const QString &name = u"units"_s, const QString &spec = {})
    {
        TListDesc *list = DescLists()->AddListDesc(name);
        list->SetupFromSpec(spec.isEmpty() ? name : spec, {}, {}, {}, {});
        list->SetAliasID(u"KIV"_s);
        list->SetPrimaryFields(u"ID"_s);
        return list;
    }
    // Makes a data set without asking the keeper, so a test can give it a name the keeper never
    // gave.
    TKIVLookupZeos *lookupZeos(const QString &name)
    {
        TKIVLookupZeos *made = TKIVLookupZeos::Create(owner.get());
        made->SetName(name);
        made->SetConnection(conn);
        return made;
    }

    // The base class is built before this initializer runs, so its owner exists here. The keeper
    // needs one: CreateAll makes nothing on a keeper without an owner.
    OwnedPtr<TKIVLookup> keeper {TKIVLookup::Create(owner.get())};
};

TEST_F(Keeper, TheFirstKeeperIsTheProcesssUntilItIsFreed)
{
    EXPECT_EQ(LookupKeeper(), keeper.get());
    OwnedPtr<TKIVLookup> second(TKIVLookup::Create(nullptr));
    EXPECT_EQ(LookupKeeper(), keeper.get()) << "a later keeper does not take over";
    // The second keeper is still alive at this point, yet it does not move up: the process is left
    // with no keeper.
    keeper.reset();
    EXPECT_EQ(LookupKeeper(), nullptr);
}

TEST_F(Keeper, OneReadOnlyLookupDataSetPerListNamedByTheList)
{
    TListDesc *units = unitsList();
    TDataSet *made = keeper->GetLookupDataSet(units);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), TKIVLookupZeos::classInfo());
    EXPECT_EQ(made->Owner(), keeper.get());
    EXPECT_EQ(made->Name(), u"LU_"_s + ObjectToStr(units));
    auto *lookup = static_cast<TKIVLookupZeos *>(made);
    EXPECT_EQ(lookup->ListID(), u"units"_s);
    EXPECT_TRUE(lookup->ReadOnly());
    // The way back from name to list, which TakeListFromName depends on in the tests below.
    EXPECT_EQ(keeper->ListOfName(made->Name()), units);
    // Asked again, by the list or by its component: the same one.
    EXPECT_EQ(keeper->GetLookupDataSet(units), made);
    EXPECT_EQ(keeper->GetLookupDataSet(units->ItemComponent()), made);
    EXPECT_EQ(keeper->ComponentCount(), 1);
    // Null and a component that is no list are answered with null instead of an error.
    EXPECT_EQ(keeper->GetLookupDataSet(nullptr), nullptr);
    EXPECT_EQ(keeper->GetLookupDataSet(owner.get()), nullptr) << "no list";
}

TEST_F(Keeper, NothingInAnApplicationServerMode)
{
    // Set before the first request: with the mode on, the four kinds below have no lookup class,
    // so the keeper returns null and gains no component.
    SetAppServerMode(u"APPSERVER=Server"_s);
    for (TKIVListKind kind : {lkTable, lkSelectProc, lkStoredProc, lkSelectADOProc})
        EXPECT_EQ(LookupClassOf(kind), nullptr) << int(kind);
    EXPECT_EQ(keeper->GetLookupDataSet(unitsList()), nullptr);
    EXPECT_EQ(keeper->ComponentCount(), 0);
}

TEST_F(Keeper, CreateAllNeedsAnOwnerAndListsInTheRegistry)
{
    OwnedPtr<TKIVLookup> orphan(TKIVLookup::Create(nullptr));
    // The registry may already hold lists, so the counts below are relative. With 3 lists at the
    // start, the first CreateAll makes 3 and the second brings the total to 5; making them all
    // again would give 8.
    const int lists = DescLists()->Lists()->Count();
    orphan->CreateAll();
    EXPECT_EQ(orphan->ComponentCount(), 0) << "a keeper without an owner makes none";
    keeper->CreateAll();
    EXPECT_EQ(keeper->ComponentCount(), lists);
    unitsList(u"units"_s);
    unitsList(u"stores"_s);
    keeper->CreateAll();
    EXPECT_EQ(keeper->ComponentCount(), lists + 2) << "the made ones are not made again";
}

// A name that only looks like one the keeper gives must not be turned into an object: stored
// texts create lookup data sets by class name and may carry any number.
TEST_F(Keeper, ABlankListIsTakenOnlyFromANameTheKeeperGave)
{
    TListDesc *units = unitsList();
    const QString genuine = keeper->GetLookupDataSet(units)->Name();
    // GetClass finds a class by its registered name, so the registration has to come first.
    RegisterDataClasses();
    const ClassInfo *byName = GetClass(u"TKIVLookupZeos"_s);
    ASSERT_EQ(byName, TKIVLookupZeos::classInfo()) << "creatable by name from stored texts";
    // The name the keeper gave, on a data set a stored text made elsewhere: the list.
    OwnedPtr<TComponent> other(TComponent::Create(nullptr));
    auto *copy = static_cast<TKIVLookupZeos *>(byName->create(other.get()));
    copy->SetName(genuine);
    EXPECT_TRUE(copy->TakeListFromName());
    EXPECT_EQ(copy->ListID(), u"units"_s);
    struct Case
    {
        const char *name;
        QString dataSetName;
    };
    // Each name fails for another reason: an unknown number, an object that is alive but is no
    // list, the right list behind the wrong prefix, and text that does not parse. The second shows
    // that pointing at a live object is not enough.
    const std::vector<Case> cases = {
        {"a number the keeper never gave", u"LU_12345678"_s},
        {"another live object's text", u"LU_"_s + ObjectToStr(owner.get())},
        {"another prefix", u"LX_"_s + ObjectToStr(units)},
        {"not a number", u"LU_zz"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *made = static_cast<TKIVLookupZeos *>(byName->create(owner.get()));
        made->SetName(c.dataSetName);
        EXPECT_FALSE(made->TakeListFromName());
        // Trimmed first, so an identifier made only of spaces counts as blank too.
        EXPECT_TRUE(made->ListID().trimmed().isEmpty());
        made->Free();
    }
}

// Opening is where the name is read: the list's statement goes out; a name the keeper never
// gave opens nothing of any list.
TEST_F(Keeper, OpeningTakesTheListFromTheName)
{
    // The rows are tied to this exact text, which is what the spec "units" turns into.
    rows(u"SELECT * FROM units()"_s, {{1, u"шт"_s}});
    const QString genuine = keeper->GetLookupDataSet(unitsList())->Name();
    OwnedPtr<TComponent> other(TComponent::Create(nullptr));
    TKIVLookupZeos *stored = TKIVLookupZeos::Create(other.get());
    stored->SetName(genuine);
    stored->SetConnection(conn);
    // No list was selected on this data set; its name is all that Open has to find the statement
    // with.
    stored->Open();
    EXPECT_EQ(driver().sqlLog(), QStringList {u"SELECT * FROM units()"_s});
    EXPECT_EQ(stored->Lookup(u"ID"_s, 1, u"CODE"_s), Variant(u"шт"_s));
    // It has the same working connection as the data set above, so the failure to open comes from
    // the name.
    TKIVLookupZeos *forged = lookupZeos(u"LU_12345678"_s);
    driver().clearCalls();
    // An error, with no statement sent.
    EXPECT_ANY_THROW(forged->Open());
    EXPECT_FALSE(forged->Active());
    EXPECT_TRUE(driver().sqlLog().isEmpty()) << driver().sqlLog().join(u'|').toStdString();
}

TEST_F(Keeper, AListFreedBeforeItsLookupOpensLeavesTheIdentifierBlank)
{
    TListDesc *units = unitsList();
    const QString name = keeper->GetLookupDataSet(units)->Name();
    OwnedPtr<TComponent> other(TComponent::Create(nullptr));
    TKIVLookupZeos *pending = TKIVLookupZeos::Create(other.get());
    pending->SetName(name);
    // The name was set while the list was alive but is read only after this. It still spells the
    // old object, so the keeper must answer null from its own knowledge and not follow the text to
    // freed memory.
    DescLists()->Free();
    EXPECT_EQ(keeper->ListOfName(name), nullptr);
    EXPECT_FALSE(pending->TakeListFromName());
    EXPECT_TRUE(pending->ListID().trimmed().isEmpty());
}

TEST_F(Keeper, UnboundParametersAreTypedByTheirNames)
{
    TKIVLookupZeos *data = lookupZeos(u"L"_s);
    struct Case
    {
        QString name;
        bool bound;
        TFieldType expected;
    };
    // The prefix "A_" gives a string, "D_" a date and time, other names an integer, and case does
    // not matter. The bound A_X keeps the float type of its 1.5, although its name alone would
    // make it a string.
    const std::vector<Case> cases = {
        {u"A_NAME"_s, false, ftString},
        {u"D_FROM"_s, false, ftDateTime},
        {u"ID"_s, false, ftInteger},
        {u"a_lower"_s, false, ftString},
        {u"A_X"_s, true, ftFloat},
    };
    for (const Case &c : cases) {
        TParam *param = data->Params()->CreateParam(ftUnknown, c.name, ptUnknown);
        if (c.bound)
            param->SetAsFloat(1.5);
    }
    data->TypeUnboundParams();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TParam *param = data->Params()->ParamByName(c.name);
        EXPECT_EQ(param->DataType(), c.expected);
        // The direction is set for the bound parameter as well; only its data type is left alone.
        EXPECT_EQ(param->ParamType(), ptInput);
    }
}

TEST_F(Keeper, LookupAnswersNullForBlankKeysAndOneNullPerKnownField)
{
    const QString sent = u"SELECT * FROM units_of($1)"_s;
    rows(sent, {{1, u"шт"_s}, {2, u"кг"_s}});
    TListDesc *units = unitsList(u"units"_s, u"units_of :KIND"_s);
    auto *data = static_cast<TKIVLookupZeos *>(keeper->GetLookupDataSet(units));
    data->SetConnection(conn);
    driver().clearCalls();
    // Three forms of blank: Unassigned, Null, and an array whose elements are all blank.
    for (const Variant &blank : {Variant(), Null(), VarArrayOf({Null(), Variant()})})
        EXPECT_TRUE(data->Lookup(u"ID"_s, blank, u"CODE"_s).isNull());
    EXPECT_TRUE(driver().sqlLog().isEmpty()) << "blank keys ask nothing";

    // The key is split by name. KIND is a parameter of the statement, so 5 is sent to the server;
    // ID is no parameter, so 2 is searched for in the rows that come back and finds the second
    // one.
    EXPECT_EQ(data->Lookup(u"KIND;ID"_s, VarArrayOf({5, 2}), u"CODE"_s), Variant(u"кг"_s));
    EXPECT_EQ(driver().sqlLog().count(sent), 1);
    // KIND is 5 again, so the open rows still fit and only the search for ID 1 is new.
    EXPECT_EQ(data->Lookup(u"KIND;ID"_s, VarArrayOf({5, 1}), u"CODE"_s), Variant(u"шт"_s));
    EXPECT_EQ(driver().sqlLog().count(sent), 1) << "the same parameter reopens nothing";
    // Only the parameter left non-blank: the rest is blank.
    EXPECT_TRUE(data->Lookup(u"KIND;ID"_s, VarArrayOf({5, Null()}), u"CODE"_s).isNull());
    // Until now the list knew no fields and a blank answer was a single Null. With CODE and ID
    // known, asking for both gives an array of two Nulls, indexes 0 and 1.
    TKIVLookupList *known = units->LookupList(u"ID"_s);
    known->AddField(u"CODE"_s);
    known->AddField(u"ID"_s);
    const Variant nulls = data->Lookup(u"KIND;ID"_s, VarArrayOf({5, Null()}), u"CODE;ID"_s);
    ASSERT_TRUE(VarIsArray(nulls));
    EXPECT_EQ(VarArrayHighBound(nulls, 1), 1);
    EXPECT_TRUE(VarArrayGet(nulls, 0).isNull());
    EXPECT_TRUE(VarArrayGet(nulls, 1).isNull());
    // Every name a parameter: the rows it chose answer with the first.
    EXPECT_EQ(data->Lookup(u"KIND"_s, 5, u"CODE"_s), Variant(u"шт"_s));
    // Still the one statement since the log was cleared: each lookup with a key used KIND 5.
    EXPECT_EQ(driver().sqlLog().count(sent), 1) << driver().sqlLog().join(u'|').toStdString();
}

// A statement without parameters is sent once, by Open, and Requery adds nothing. One with a
// parameter is sent by both calls, so its count is 2.
TEST_F(Keeper, RequeryRunsOnlyWithParameters)
{
    const QString plain = u"select * from units"_s;
    const QString withKind = u"select * from units_of($1)"_s;
    rows(plain, {{1, u"шт"_s}});
    rows(withKind, {{1, u"шт"_s}});
    TKIVLookupZeos *data = lookupZeos(u"P"_s);
    data->SQL()->SetText(plain);
    data->Open();
    data->Requery();
    EXPECT_EQ(driver().sqlLog().count(plain), 1);
    TKIVLookupZeos *withParams = lookupZeos(u"Q"_s);
    withParams->SQL()->SetText(u"select * from units_of(:KIND)"_s);
    // The parameter comes from the :KIND in the text, so the value can be set only after the text.
    withParams->Params()->ParamByName(u"KIND"_s)->SetAsInteger(1);
    withParams->Open();
    withParams->Requery();
    EXPECT_EQ(driver().sqlLog().count(withKind), 2);
}

} // namespace lookupkeeper_test
} // namespace kiv
