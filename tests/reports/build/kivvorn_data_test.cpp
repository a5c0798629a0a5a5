/*
 * Checks the in-memory side of report data sets, with no database: records parsed from text,
 * navigation, the alias list, and the cache of typed values used for key lookups. Most tests fill
 * a small store of ID and NAME records, open it, move through it and read the current record
 * through the field descriptors, which hold copies of the values. Many expectations pin down edge
 * behaviour, such as what the flags and descriptors show on an empty store or past the last
 * record. The skip tests at the end also need the script engine, which their fixture starts and
 * shuts down around each test.
 */
#include "env/trootenv.h"
#include "reports/build/kivvorn_data.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornmain.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorndatatest {

// A store with the fields ID (integer) and NAME (string) and the given rows.
void fillStore(TVornData &data, const std::vector<const char *> &rows)
{
    // Kind and fields come before the rows, because a record's text is split and typed according
    // to the fields defined by then.
    data.SetKind(rdtHandle);
    data.Fields.AddHField("ID", ftInteger, 10);
    data.Fields.AddHField("NAME", ftString, 20);
    for (const char *row : rows)
        data.AddRecordText(row);
}

// Gives empty and null variants distinct texts, so a comparison can tell them apart from each
// other and from an empty string.
std::string shown(const Variant &v)
{
    if (v.isEmpty())
        return "<empty>";
    if (v.isNull())
        return "<null>";
    return v.toString().toStdString();
}

TEST(VornRecordStore, RecordTextGivesTypedValuesAndNullsForMissingItems)
{
    struct Case
    {
        const char *text;
        std::vector<std::string> values;
    };
    // Missing items become null and surplus ones are dropped: "5" fills one field of three, and
    // "7, a, b, dropped, too" keeps three of five. In the fourth text the blank item gives null,
    // the quoted pair gives an empty string, and the escaped comma stays in the value instead of
    // splitting it.
    const Case cases[] = {
        {"1, NULL, 'x'", {"1", "<null>", "x"}},
        {"5", {"5", "<null>", "<null>"}},
        {"7, a, b, dropped, too", {"7", "a", "b"}},
        {"  , '', \\,c", {"<null>", "", ",c"}},
        {"", {"<null>", "<null>", "<null>"}},
    };
    for (const Case &c : cases) {
        TVornData data;
        data.SetKind(rdtHandle);
        data.Fields.AddHField("I", ftInteger, 0);
        data.Fields.AddHField("S", ftString, 0);
        data.Fields.AddHField("T", ftString, 0);
        data.AddRecordText(c.text);
        ASSERT_EQ(data.StoredRecordCount(), 1);
        const auto &values = data.Records->Items[0].Values;
        // A record has one value per field however many items the text held; the loop below
        // indexes by that.
        ASSERT_EQ(values.size(), 3u) << c.text;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(shown(values[i]), c.values[i]) << c.text << " item " << i;
        // The text comparison above cannot tell the number 7 from the string "7", so the kind of
        // the value is checked separately.
        if (!values[0].isNull()) {
            EXPECT_TRUE(VarIsOrdinal(values[0])) << "the integer field keeps a number: " << c.text;
        }
    }
}

TEST(VornRecordStore, EmptyStoreOpensAtBofAndEofWithNullDescriptors)
{
    TVornData data;
    fillStore(data, {});
    // A leftover value is planted in the descriptor first. Reading null after Open then proves
    // that opening an empty store clears descriptors and does not merely leave them alone.
    data.Fields.GetItem(0)->Value = 42;
    data.Open();
    EXPECT_TRUE(data.Active());
    EXPECT_TRUE(data.Bof());
    EXPECT_TRUE(data.Eof());
    for (int i = 0; i < data.FieldCount(); ++i)
        EXPECT_TRUE(data.Fields.GetItem(i)->IsNull()) << i;
    // With no records both flags are set at once, and Next changes neither.
    data.Next();
    EXPECT_TRUE(data.Bof());
    EXPECT_TRUE(data.Eof());
}

TEST(VornRecordStore, NextAtTheEndKeepsTheLastRecord)
{
    TVornData data;
    fillStore(data, {"1, a", "2, b"});
    data.Open();
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "a");
    data.Next();
    EXPECT_FALSE(data.Eof());
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "b");
    // The first pass steps off the last record and sets Eof, the second repeats the step at the
    // end. Both leave Position at 1, the zero-based last record, and the descriptors still show
    // "2, b", so code that runs after a loop can read the final record.
    for (int step = 0; step < 2; ++step) {
        data.Next();
        EXPECT_TRUE(data.Eof());
        EXPECT_FALSE(data.Bof());
        EXPECT_EQ(data.Position, 1);
        EXPECT_EQ(data.Fields.GetItem(0)->AsInteger(), 2);
        EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "b");
    }
}

TEST(VornRecordStore, FirstAtPositionZeroDoesNotReload)
{
    TVornData data;
    fillStore(data, {"1, a", "2, b"});
    data.Open();
    // This changes the descriptor and not the stored record. First at position 0 has nowhere to
    // move and does not load again, so "changed" survives; after Next, First really moves from 1
    // to 0 and reads "a" back from the store.
    data.Fields.GetItem(1)->Value = Variant("changed");
    data.First();
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "changed");
    data.Next();
    data.First();
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "a");
    EXPECT_TRUE(data.Bof());
    EXPECT_FALSE(data.Eof());
}

TEST(VornRecordStore, RestorePosClearsBothFlagsOnAFilledStore)
{
    TVornData data;
    fillStore(data, {"1, a", "2, b", "3, c"});
    data.Open();
    data.Next();
    data.Next();
    data.Next(); // at the end
    data.RowValid = true;
    // The position is saved with Eof set, on the third record. RestorePos goes back to that record
    // and reloads "c" but leaves Eof false, so a caller cannot rely on it to bring back the end
    // state.
    data.SavePos();
    data.First();
    data.RowValid = false;
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "a");
    data.RestorePos();
    EXPECT_FALSE(data.Bof());
    EXPECT_FALSE(data.Eof());
    EXPECT_TRUE(data.RowValid);
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "c");
}

TEST(VornRecordStore, OutOfRangeAndMissingFieldsGiveNullAndMinusOne)
{
    TVornData data;
    fillStore(data, {"1, a"});
    data.Open();
    // Position is set directly, past the single record and then before it. LoadCurrent answers
    // both with null descriptors, and a null read as an integer gives 0.
    data.Position = 5;
    data.LoadCurrent();
    EXPECT_TRUE(data.Fields.GetItem(0)->IsNull());
    EXPECT_EQ(data.Fields.GetItem(0)->AsInteger(), 0);
    data.Position = -1;
    data.LoadCurrent();
    EXPECT_TRUE(data.Fields.GetItem(1)->IsNull());
    // In a store an unknown name gives -1 or a null pointer, without an exception. FieldIndex and
    // FieldByName ignore case, while IndexOfExact does not, so "name" misses the field NAME.
    EXPECT_EQ(data.FieldIndex("NOPE"), -1);
    EXPECT_EQ(data.FieldIndex("name"), 1);
    EXPECT_EQ(data.FieldByName("NoPe"), nullptr);
    EXPECT_EQ(data.FieldByName("Id"), data.Fields.GetItem(0));
    EXPECT_EQ(data.Fields.IndexOfExact("name"), -1);
}

TEST(VornRecordStore, StoringAndDeletingRecords)
{
    TVornData data;
    // A count of -1 means there is no store at all, as opposed to 0 for an empty one. The same -1
    // returns after Close, and Clear then leaves an empty store.
    EXPECT_EQ(data.StoredRecordCount(), -1);
    fillStore(data, {"1, a"});
    data.Open();
    // Appends the descriptors' present values as a new record. The store then holds "1, a" twice,
    // and the null record added next becomes item 2.
    data.AppendCurrent();
    TVornRecord *blank = data.AppendNullRecord();
    ASSERT_EQ(blank->Values.size(), 2u);
    EXPECT_TRUE(blank->Values[0].isNull());
    // Copies the current value of field 1 into the blank record, so its NAME turns from null to
    // "a" while its ID stays null.
    data.StoreFieldValue(*blank, 1);
    EXPECT_EQ(shown(data.Records->Items[2].Values[1]), "a");
    EXPECT_EQ(shown(data.Records->Items[1].Values[0]), "1");
    EXPECT_EQ(data.RecordCount(), 3);
    data.DeleteLastRecord();
    EXPECT_EQ(data.RecordCount(), 2);
    data.Close();
    EXPECT_FALSE(data.Active());
    EXPECT_EQ(data.StoredRecordCount(), -1);
    data.Clear();
    EXPECT_EQ(data.StoredRecordCount(), 0);
}

TEST(VornRecordStore, DescriptorSizesAndTypeNormalisation)
{
    TVornData data;
    data.SetKind(rdtHandle);
    const struct
    {
        TFieldType type;
        int size;
        bool numeric;
    } fields[] = {{ftInteger, 4, true}, {ftBoolean, 1, false}, {ftFloat, 8, true},
        {ftDateTime, 8, false}, {ftString, 0, false}};
    for (const auto &f : fields) {
        // The last argument, 3, does not influence DataSize, which follows from the type; strings
        // report 0. The repeated name F is accepted, so the test checks the returned descriptor
        // and does not look it up.
        TVornField *made = data.Fields.AddHField("F", f.type, 3);
        EXPECT_EQ(made->DataSize, f.size) << int(f.type);
        EXPECT_EQ(made->IsNumeric, f.numeric) << int(f.type);
        EXPECT_TRUE(made->Nullable);
        EXPECT_EQ(made->ValueLength, -1);
    }
    // Whole-number types fall together into ftInteger, currency and decimals into ftFloat, and
    // dates and times into ftDateTime. Boolean and variant stay as they are, and the memo, guid,
    // blob and wide string types listed here become ftString.
    const struct
    {
        TFieldType from, to;
    } normal[] = {{ftSmallint, ftInteger}, {ftLargeint, ftInteger}, {ftAutoInc, ftInteger},
        {ftWord, ftInteger}, {ftCurrency, ftFloat}, {ftBCD, ftFloat}, {ftFMTBcd, ftFloat},
        {ftDate, ftDateTime}, {ftTime, ftDateTime}, {ftTimeStamp, ftDateTime},
        {ftBoolean, ftBoolean}, {ftVariant, ftVariant}, {ftMemo, ftString}, {ftGuid, ftString},
        {ftBlob, ftString}, {ftWideString, ftString}};
    for (const auto &n : normal)
        EXPECT_EQ(NormaliseFieldType(n.from), n.to) << int(n.from);
}

TEST(VornDatasList, AliasesAreFoundAddedAndDeletedInOrder)
{
    TVornDatas list;
    TVornData *a = list.AddNew("Main", rdtHandle, false);
    TVornData *b = list.AddNew("MID", rdtQuery, false);
    TVornData *c = list.AddNew("last", rdtHandle, false);
    EXPECT_EQ(a->OwnerList, &list);
    // The alias was added as "Main" yet is found as "MAIN" and not as "main": the list stores
    // aliases in capitals and FindByAlias compares exactly. Callers with text in mixed case need
    // the NoCase search.
    EXPECT_EQ(list.FindByAlias("MAIN"), a);
    EXPECT_EQ(list.FindByAlias("main"), nullptr);
    EXPECT_EQ(list.FindByAliasNoCase("main"), a);
    EXPECT_EQ(list.FindByAlias("NONE"), nullptr);

    a->Open();
    ASSERT_TRUE(a->Active());
    // An alias that exists in any case wins over the arguments: the same object comes back with
    // its old kind rdtHandle, not the requested rdtQuery, and the list does not grow.
    TVornData *again = list.GetOrAdd("mAIN", rdtQuery, false);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->Kind, rdtHandle);
    EXPECT_FALSE(a->Active()) << "closed before it is handed out again";
    EXPECT_EQ(list.Count(), 3);

    // Deletion ignores case, closes the gap so that the last entry moves from index 2 to 1, and
    // does nothing for an unknown alias.
    list.DeleteByAlias("mid");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), a);
    EXPECT_EQ(list.GetItem(1), c);
    list.DeleteByAlias("absent");
    EXPECT_EQ(list.Count(), 2);
    (void)b;

    // Raising the count from 2 to 4 adds null entries, which alias searches have to step over.
    // GetOrAdd does not reuse them: the count goes on to 5.
    list.SetCount(4);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.FindByAliasNoCase("LAST"), c);
    TVornData *fresh = list.GetOrAdd("new", rdtHandle, false);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(fresh->Kind, rdtHandle);
}

TEST(VornDataKinds, OperationsFollowTheInstalledKind)
{
    TVornData data;
    // Nothing installed: an empty closed set, no crash.
    data.First();
    data.Next();
    EXPECT_TRUE(data.Eof());
    EXPECT_FALSE(data.Active());
    data.SetKind(rdtQuery);
    // A query kind without its query reads as empty.
    data.Open();
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.FieldCount(), 0);
    // The same object changes from a query kind to a record store, and from here on the calls work
    // on the stored rows.
    fillStore(data, {"1, a"});
    data.Open();
    EXPECT_FALSE(data.Eof());
    data.Reset(rdtHandle, nullptr);
    EXPECT_EQ(data.StoredRecordCount(), 0);
    EXPECT_FALSE(data.HasCache);
}

TEST(VornDataCache, ValuesAreKeptInTheirKindsRecordByRecord)
{
    TVornData data;
    data.SetKind(rdtHandle);
    data.Fields.AddHField("ID", ftInteger, 0);
    data.Fields.AddHField("NAME", ftString, 0);
    data.Fields.AddHField("AMOUNT", ftFloat, 0);
    for (const char *row : {"9, nine, 1.5", "10, ten, NULL", "11, eleven, 2"})
        data.AddRecordText(row);
    data.Open();
    // A requested field that does not exist makes BuildCache return its name and leave no cache,
    // even though the other two were found.
    EXPECT_EQ(data.BuildCache({"NAME", "ID", "MISSING"}, "ID", true), "MISSING");
    EXPECT_FALSE(data.HasCache);
    // Field names match without regard to case. OrderedIndex counts within this list, so "id" is 1
    // here although ID is field 0 of the store.
    ASSERT_EQ(data.BuildCache({"name", "ID", "AMOUNT"}, "id", false), "");
    const TCashRecs &cache = *data.Cache;
    EXPECT_EQ(cache.CachedCount, 3);
    EXPECT_EQ(cache.OrderedIndex, 1);
    EXPECT_FALSE(cache.Ascending);
    ASSERT_EQ(cache.RecordCount(), 3);
    EXPECT_EQ(cache.ValueKinds[0], varString);
    EXPECT_EQ(cache.ValueKinds[1], varInt64);
    EXPECT_EQ(cache.ValueKinds[2], varDouble);
    // Row 1 is still "ten" although the order was declared descending: the flag describes the
    // records and does not sort them.
    EXPECT_EQ(shown(cache.At(1, 0)), "ten");
    EXPECT_EQ(cache.At(1, 1).type(), varInt64);
    // A null stays null in the cache and is not turned into 0.
    EXPECT_TRUE(cache.At(1, 2).isNull());
    EXPECT_EQ(cache.At(2, 2).toDouble(), 2.0);
    // Bigint keys compare as numbers, not as texts ("10" < "9").
    const struct
    {
        TFieldType type;
        TVarType kind;
    } kinds[] = {{ftLargeint, varInt64}, {ftSmallint, varInt64}, {ftBCD, varDouble},
        {ftFMTBcd, varDouble}, {ftCurrency, varDouble}, {ftTimeStamp, varDate}, {ftDate, varDate},
        {ftBoolean, varBoolean}, {ftMemo, varString}, {ftGuid, varString}};
    for (const auto &k : kinds)
        EXPECT_EQ(TCashRecs::ValueKindOf(k.type), k.kind) << int(k.type);
    // A search key that arrives as text is converted to the column's kind before comparing. Here
    // 10 is greater than the cached 9; as texts the answer would be the opposite.
    const Variant key = TCashRecs::ToKind(Variant("10"), varInt64);
    EXPECT_EQ(VarCompareValue(key, cache.At(0, 1)), vrGreaterThan);
}

TEST(VornDataCache, AtMostFiftyFields)
{
    TVornData data;
    data.SetKind(rdtHandle);
    TCashRecs cache;
    for (int i = 0; i < TCashRecs::kMaxFields; ++i) {
        const QByteArray name = "F" + QByteArray::number(i);
        ASSERT_TRUE(cache.AddField(data.Fields.AddHField(name.toStdString(), ftString, 0)));
    }
    // The field past the limit is refused with false, and the count stays at 50.
    EXPECT_FALSE(cache.AddField(data.Fields.AddHField("ONEMORE", ftString, 0)));
    EXPECT_EQ(cache.CachedCount, 50);
    EXPECT_EQ(cache.IndexOfName("F49"), 49);
}

// Skipping runs the SKIPRECORDS formula through the script engine.
class VornDataSkip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The compiler class goes in last and comes out first in TearDown. Runs, data sets and
        // formulas local to a test body are destroyed before TearDown, so they never outlive the
        // engine.
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
    }
    void TearDown() override
    {
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
    }
};

TEST_F(VornDataSkip, AFormulaTrueForEveryRecordEndsFirstAtEof)
{
    TRF run;
    TVornData data;
    fillStore(data, {"1, a", "2, b", "3, c"});
    data.SkipFormula = CompileFormula(&run, "True");
    // Checks that the formula really has compiled code, so the result below comes from running it.
    ASSERT_TRUE(data.SkipFormula && data.SkipFormula->CodeRef());
    data.Open();
    data.First();
    EXPECT_TRUE(data.Eof());
    // Skipping walked over all three records and stopped like Next at the end: Eof is set and
    // Position stays on the last record, 2.
    EXPECT_EQ(data.Position, 2);

    data.SkipFormula = CompileFormula(&run, "False");
    // With a formula that skips nothing, First returns from position 2 to the first record and
    // clears Eof.
    data.First();
    EXPECT_FALSE(data.Eof());
    EXPECT_EQ(data.Fields.GetItem(1)->AsString(), "a");
}

} // namespace vorndatatest
