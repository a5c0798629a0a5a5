#include "data/datasets/kivdshelpers.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/splistfixture.h"
#include "platform/db/tfield.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeossplist_lookup_test {

// The calls the lists' procedures get on PostgreSQL.
const QString kUnits = u"SELECT * FROM units()"_s;

// A units list over a recording driver, bound to a list of a fresh registry on the program's
// alias "KIV"; its modify statement decides whether lookups are cached.
class SPListLookups : public splisttest::RecordedSPListTest
{
protected:
    SPListLookups() { rows({{1, u"шт"_s}, {2, u"кг"_s}, {3, QString()}}); }

    // Open, on a list whose modify statement is the one given.
    TKIVZeosSPList *units(const QString &modifySQL)
    {
        TListDesc *list = DescLists()->AddListDesc(u"units"_s);
        list->SetupFromSpec(
            u"units"_s, u"EXEC units_ins :ID, :CODE"_s, modifySQL, u"EXEC units_del :OLD_ID"_s, {});
        list->SetAliasID(u"KIV"_s);
        list->SetPrimaryFields(u"ID"_s);
        TKIVZeosSPList *made = spList(u"Units"_s);
        made->SetListID(list->GetName());
        made->Open();
        // Preparing it (the first edit does) empties the caches; done, it leaves them alone.
        made->PrepareUpdateObject();
        return made;
    }
    void rows(const std::vector<std::pair<int, QString>> &values)
    {
        RecordedSPListTest::rows(kUnits, values);
    }
    // The row's code typed and left unposted: what the rows say now, and what was saved.
    static void typeCode(TKIVZeosSPList *data, int id, const QString &code)
    {
        ASSERT_TRUE(data->Locate(u"ID"_s, id, {}));
        data->Edit();
        data->FieldByName(u"CODE"_s)->SetAsString(code);
    }
};

// A modify statement beginning with a blank keeps lookups in the caches from the open on, even
// for a list that is only read.
TEST_F(SPListLookups, TheLeadingBlankOfTheModifyStatementSwitchesTheCachesOnAtOpen)
{
    struct Case
    {
        const char *name;
        QString modifySQL;
        bool cached;
    };
    const std::vector<Case> cases = {
        {"leading blank", u" EXEC units_upd :OLD_ID, :ID, :CODE"_s, true},
        {"none", u"EXEC units_upd :OLD_ID, :ID, :CODE"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKIVZeosSPList *data = units(c.modifySQL);
        EXPECT_EQ(data->LookupCache() != nullptr, c.cached);
        EXPECT_EQ(data->LookupKeyCache() != nullptr, c.cached);
        EXPECT_EQ(data->Lookup(u"ID"_s, 2, u"CODE"_s), Variant(u"кг"_s));
        // The saved code, from the cache; the rows already hold the typed one.
        typeCode(data, 2, u"т"_s);
        EXPECT_EQ(data->Lookup(u"ID"_s, 2, u"CODE"_s), Variant(c.cached ? u"кг"_s : u"т"_s));
        data->Cancel();
        data->Free();
        DescLists()->Free();
    }
}

// Found answers, Null answers of a row and keys no row holds: each asked of the rows once.
TEST_F(SPListLookups, ARepeatedLookupSendsNothingAndReadsNoRow)
{
    TKIVZeosSPList *data = units(u" EXEC units_upd :OLD_ID, :ID, :CODE"_s);
    struct Case
    {
        const char *name;
        int id;
        Variant answer;
    };
    const std::vector<Case> cases = {
        {"a code", 1, Variant(u"шт"_s)},
        {"a row without code", 3, Null()},
        {"no such row", 9, Null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data->Lookup(u"ID"_s, c.id, u"CODE"_s), c.answer);
    }
    EXPECT_EQ(data->LookupCache()->Count(), 2);
    EXPECT_EQ(data->LookupKeyCache()->Count(), 1) << "the key no row holds";
    driver().clearCalls();
    // Every row moved away from what was looked up: the answers come from the caches.
    typeCode(data, 1, u"т"_s);
    data->FieldByName(u"ID"_s)->SetAsInteger(9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data->Lookup(u"ID"_s, c.id, u"CODE"_s), c.answer);
    }
    data->Cancel();
    EXPECT_TRUE(driver().sqlLog().isEmpty()) << driver().sqlLog().join(u'|').toStdString();
    EXPECT_EQ(data->Lookup(u"id"_s, 1, u"CODE"_s), Variant(u"шт"_s)) << "names in any case";
    const Variant both = data->Lookup(u"ID"_s, 2, u"ID;CODE"_s);
    ASSERT_TRUE(both.isArray());
    EXPECT_EQ(VarArrayGet(both, 0), Variant(2));
    EXPECT_EQ(VarArrayGet(both, 1), Variant(u"кг"_s));
    EXPECT_EQ(data->Lookup(u"ID"_s, 2, u"CODE"_s), Variant(u"кг"_s));
    EXPECT_EQ(data->Lookup(u"CODE"_s, u"кг"_s, u"ID"_s), Variant(2)) << "other keys: the rows";

    // What the row being edited answers is not kept: cancelled, it is gone.
    typeCode(data, 2, u"т"_s);
    data->FieldByName(u"ID"_s)->SetAsInteger(7);
    EXPECT_EQ(data->Lookup(u"ID"_s, 7, u"CODE"_s), Variant(u"т"_s));
    data->Cancel();
    EXPECT_EQ(data->Lookup(u"ID"_s, 7, u"CODE"_s), Null());
}

// The rows read again (refresh, a new open) or the caches cleared: the next lookup asks the rows.
TEST_F(SPListLookups, ClearedCachesMakeTheNextLookupAskAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(TKIVZeosSPList *)> clear;
        Variant answer;
    };
    const std::vector<Case> cases = {
        {"ClearDataSetCaches",
            [](TKIVZeosSPList *data) {
                ClearDataSetCaches(data);
                typeCode(data, 2, u"т"_s);
            },
            Variant(u"т"_s)},
        {"refresh", [](TKIVZeosSPList *data) { data->Refresh(); }, Variant(u"г"_s)},
        {"close and open",
            [](TKIVZeosSPList *data) {
                data->Close();
                EXPECT_EQ(data->LookupCache()->Count(), 0);
                data->Open();
            },
            Variant(u"г"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows({{1, u"шт"_s}, {2, u"кг"_s}});
        TKIVZeosSPList *data = units(u" EXEC units_upd :OLD_ID, :ID, :CODE"_s);
        EXPECT_EQ(data->Lookup(u"ID"_s, 2, u"CODE"_s), Variant(u"кг"_s));
        EXPECT_EQ(data->Lookup(u"ID"_s, 4, u"CODE"_s), Null());
        rows({{1, u"шт"_s}, {2, u"г"_s}, {4, u"м"_s}});
        c.clear(data);
        EXPECT_EQ(data->Lookup(u"ID"_s, 2, u"CODE"_s), c.answer);
        if (data->State() == dsBrowse) {
            EXPECT_EQ(data->Lookup(u"ID"_s, 4, u"CODE"_s), Variant(u"м"_s)) << "no longer absent";
        }
        data->Cancel();
        data->Free();
        DescLists()->Free();
    }
}

// Documents whose unit is shown through the units list, both read on one connection.
class SPListLinkLookups : public SPListLookups
{
protected:
    SPListLinkLookups()
    {
        factory->conn = conn;
        RootEnv()->SetDataSets(factory);
        TListDesc *units = DescLists()->AddListDesc(u"units"_s);
        units->SetupFromSpec(u"units :FILTER, :ORDER"_s, {}, {}, {}, {});
        units->SetAliasID(u"KIV"_s);
        units->SetPrimaryFields(u"ID"_s);
        TListDesc *docs = DescLists()->AddListDesc(u"docs"_s);
        docs->SetupFromSpec(u"docs"_s, {}, {}, {}, {});
        docs->SetAliasID(u"KIV"_s);
        docs->SetPrimaryFields(u"ID"_s);
        auto *unitId = static_cast<TPropDesc *>(docs->Props()->ForceItem(u"UNITID"_s));
        unitId->Link()->Setup(u"units"_s, u"ID"_s, {}, {}, {}, u"UNIT"_s);
        auto *unitCode = static_cast<TPropDesc *>(docs->Props()->ForceItem(u"UNITCODE"_s));
        unitCode->SetSelfFieldName(u"UNITID.CODE"_s);

        RecordingDriver::Result result;
        result.columns = {RecordingDriver::column(u"ID"_s, ftInteger),
            RecordingDriver::column(u"UNITID"_s, ftInteger)};
        result.addRow({Variant(10), Variant(2)});
        result.addRow({Variant(11), Null()});
        driver().setResult(kDocs, result);
        RecordedSPListTest::rows(kUnitsCall, {{1, u"шт"_s}, {2, u"кг"_s}});
    }

    TKIVZeosSPList *docs(const QString &name = u"Docs"_s)
    {
        TKIVZeosSPList *made = spList(name);
        made->SetListID(u"docs"_s);
        return made;
    }

    const QString kDocs = u"SELECT * FROM docs()"_s;
    const QString kUnitsCall = u"SELECT * FROM units($1, $2)"_s;
    std::shared_ptr<datatest::DirectDataSets> factory
        = std::make_shared<datatest::DirectDataSets>();
};

// The units are read whole before the documents' rows arrive: the connection carries one result
// at a time, and the lookup field needs the units' column to be made.
TEST_F(SPListLinkLookups, TheLinkedListIsReadBeforeTheListsOwnRows)
{
    TKIVZeosSPList *data = docs();
    driver().clearCalls();
    data->Open();
    EXPECT_EQ(driver().sqlLog(), (QStringList {kUnitsCall, kDocs}));
    TDataSet *units = DescLists()->FindList(u"units"_s)->Links()->GetLookupDataSet();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(GetDataSetListID(units), u"units"_s);
    EXPECT_EQ(GetSelectProcParams(units), u":FILTER, :ORDER"_s) << "the list's parameter text";
    EXPECT_TRUE(units->Name().startsWith(u"LU_"_s));
    TField *code = data->FindField(u"UNITCODE"_s);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->FieldKind(), fkLookup);
    ASSERT_TRUE(data->Locate(u"ID"_s, 10, {}));
    EXPECT_EQ(code->AsString(), u"кг"_s);
    ASSERT_TRUE(data->Locate(u"ID"_s, 11, {}));
    EXPECT_TRUE(code->IsNull());

    // Open already: the next list that shows it sends only its own statement.
    driver().clearCalls();
    docs(u"Docs2"_s)->Open();
    EXPECT_EQ(driver().sqlLog(), QStringList {kDocs});
}

// Two lists that look each other up: each one's lookup data set shows no lookups of its own, so
// opening one reads the other once and stops.
TEST_F(SPListLinkLookups, ListsLookingEachOtherUpOpenEachOtherOnce)
{
    TListDesc *units = DescLists()->FindList(u"units"_s);
    auto *lastDoc = static_cast<TPropDesc *>(units->Props()->ForceItem(u"LASTDOC"_s));
    lastDoc->Link()->Setup(u"docs"_s, u"ID"_s, {}, {}, {}, u"DOC"_s);
    auto *lastDocUnit = static_cast<TPropDesc *>(units->Props()->ForceItem(u"LASTDOCUNIT"_s));
    lastDocUnit->SetSelfFieldName(u"LASTDOC.UNITID"_s);
    TKIVZeosSPList *data = docs();
    driver().clearCalls();
    data->Open();
    EXPECT_EQ(driver().sqlLog(), (QStringList {kUnitsCall, kDocs}));
    EXPECT_EQ(data->FindField(u"UNITCODE"_s)->FieldKind(), fkLookup);
}

} // namespace zeossplist_lookup_test
} // namespace kiv
