/*
 * Tests the steps that prepare a report part before it is built. Column settings are found by
 * searching the executed keys, or a list of prepared arguments, from last to first. Other tests
 * decide whether heads must be saved and a preview pass made, clear calculation flags that no
 * column needs, check that the data sets are present and open, and bind refreshes to grouping
 * levels. Failures raise EAbort, with the text delivered separately through the run's OnError.
 */
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"
#include "support/recordingpageoutput.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vornpreparetest {

// The row of a top key.
int keyRow(const char *name)
{
    return TVornPars::FindKey(std::string("-") + name, -1);
}

// A part's keys as the key loop leaves them: one occurrence per top key with its flag word.
class VornColumnKeys : public ::testing::Test
{
protected:
    // Flag words are dealt to the top keys in order, and keys beyond the end of the list get 7.
    // Thus {1 | 8, 4} with three keys gives 9, 4 and 7.
    void load(const char *text, const std::vector<std::int32_t> &flags)
    {
        pars = std::make_unique<TVornPars>(nullptr, &run);
        ASSERT_TRUE(pars->ParseText("", "keys", text));
        std::size_t next = 0;
        // Only top keys enter Executed, each with its index among the parsed items.
        for (int i = 0; i < pars->Count(); ++i)
            if (pars->GetItem(i)->Kind == kVornTopKey)
                pars->Executed.push_back({i, next < flags.size() ? flags[next++] : 7});
        run.Pars = pars.get();
        run.ResetKeyIndex = 0;
    }
    // The run holds a plain pointer, and pars, declared after run, is destroyed first. Clearing it
    // here keeps the run from pointing at freed keys.
    void TearDown() override { run.Pars = nullptr; }

    // The second argument of the deciding key, "-" when none decides.
    std::string arg(const char *letter, const char *field, const char *key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest)
    {
        // A new lookup for each call, so nothing remembered from an earlier search can affect the
        // result.
        TColumnKeyLookup keys(run);
        AnsiString value;
        if (!keys.KeyArgForField(letter, field, keyRow(key), value, skip, allOf, anyOf))
            return "-";
        return value;
    }

    TRF run;
    std::unique_ptr<TVornPars> pars;
};

// The closing -REPNEW plays the key now running, which the search leaves out, so every -WIDTH
// before it can be found.
const char *const kKeys = "-WIDTH X 10 -WIDTH A.Y 20 -WIDTH *,-A.Y 30 -CAP b.z Zed "
                          "-WIDTH 0~Q,L~R,1~S 40 -REPNEW";

TEST_F(VornColumnKeys, TheLatestKeyNamingAColumnDecides)
{
    // Column A.X meets "*" first, going backwards, and gets 30; skipping one match leads to 10.
    // Asking for bit 1 rules out the "*" key, whose flags are 4, and again gives 10. For A.Y the
    // exclusion in that key ends the search, unless the flag test has already passed the key over,
    // in which case the older 20 counts.
    load(kKeys, {7, 1, 4, 7, 7, 0});

    const struct
    {
        const char *letter, *field, *key;
        int skip;
        std::int32_t allOf, anyOf;
        const char *expected;
    } cases[] = {
        {"A", "X", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "30"}, // "*" in a later key
        {"A", "Y", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "-"}, // "-A.Y" hides "A.Y 20"
        {"a", "z", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "30"},
        {"A", "Q", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "40"}, // "0~" names a column
        {"A", "R", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "30"}, // "L~" names none here
        {"A", "S", "WIDTH", 0, kNoFlagTest, kNoFlagTest, "30"}, // "1~" neither
        {"B", "Z", "CAP", 0, kNoFlagTest, kNoFlagTest, "Zed"},
        {"A", "Z", "CAP", 0, kNoFlagTest, kNoFlagTest, "-"},
        {"A", "X", "WIDTH", 1, kNoFlagTest, kNoFlagTest, "10"},
        {"A", "X", "WIDTH", 2, kNoFlagTest, kNoFlagTest, "-"},
        {"A", "X", "WIDTH", 0, 1, kNoFlagTest, "10"}, // "*" key has BODY only
        {"A", "X", "WIDTH", 0, kNoFlagTest, 4 | 2, "30"},
        {"A", "Y", "WIDTH", 0, 1, kNoFlagTest, "20"}, // the exclusion is not a HEAD key
        {"A", "X", "REPNEW", 0, kNoFlagTest, kNoFlagTest, "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(arg(c.letter, c.field, c.key, c.skip, c.allOf, c.anyOf), c.expected)
            << c.letter << "." << c.field << " " << c.key << " skip " << c.skip << " all "
            << c.allOf << " any " << c.anyOf;
}

TEST_F(VornColumnKeys, KeysBeforeThePartsFirstOccurrenceAndTheRunningKeyAreIgnored)
{
    // The final -WIDTH X 30 is the running key, so X gets 10.
    load("-WIDTH X 10 -REPNEW -WIDTH Y 20 -WIDTH X 30", {});
    EXPECT_EQ(arg("A", "X", "WIDTH"), "10"); // the last key is the one running
    // Moves the part's start past the first key: X loses its only usable width, while Y's later
    // key still counts.
    run.ResetKeyIndex = 1;
    EXPECT_EQ(arg("A", "X", "WIDTH"), "-");
    EXPECT_EQ(arg("A", "Y", "WIDTH"), "20");
}

TEST_F(VornColumnKeys, TheDecidingKeysFlagsAndFurtherArgumentsAreKept)
{
    load("-WIDTH X 10 11 -WIDTH Y 20 -REPNEW", {1 | 8, 4});
    TColumnKeyLookup keys(run);
    AnsiString second, third;
    EXPECT_TRUE(keys.KeyArgsForField("A", "X", keyRow("WIDTH"), second, third));
    EXPECT_EQ(second, "10");
    EXPECT_EQ(third, "11");
    // LastKeyFlags belongs to the latest successful lookup, so it has to be read before the next
    // one replaces it.
    EXPECT_EQ(keys.LastKeyFlags, 1 | 8);
    EXPECT_TRUE(keys.HasKeyForField("A", "Y", keyRow("WIDTH")));
    EXPECT_EQ(keys.LastKeyFlags, 4);
    // The result is a position among the executed keys: the -WIDTH for Y is the second, hence 1.
    EXPECT_EQ(keys.FindKeyForField("A", "Y", keyRow("WIDTH")), 1);
}

TEST(VornPrepKeys, PreparedArgumentsAreSearchedLastToFirst)
{
    TRF run;
    TprepArgsKeys prepared;
    prepared.AddKey2(5, "A.X", "first").PrepFlag = 1;
    prepared.AddKey3(5, "*", "second", "more").PrepFlag = 4;
    prepared.AddKey2(5, "-B.Y", "hidden").PrepFlag = 4;
    prepared.AddKey2(6, "A.X", "other key").PrepFlag = 7;
    // The run has no parsed keys here; the lookup works on the prepared list passed to its
    // constructor, so the list must outlive it.
    TColumnKeyLookup keys(run, &prepared);
    // For key 5, "-B.Y" is met first: it stops the search for B.Y but leaves A.X to the older "*"
    // entry, which gives "second". Skipping that match, or asking for bit 1 that its flags 4 lack,
    // leads on to "first". Entries of key 6 never mix with those of key 5.
    const struct
    {
        const char *letter, *field;
        int key, skip;
        std::int32_t allOf;
        const char *expected;
    } cases[] = {
        {"A", "X", 5, 0, kNoFlagTest, "second"},
        {"A", "X", 5, 1, kNoFlagTest, "first"},
        {"A", "X", 5, 0, 1, "first"},
        {"B", "Y", 5, 0, kNoFlagTest, "-"},
        {"A", "X", 6, 0, kNoFlagTest, "other key"},
        {"A", "X", 7, 0, kNoFlagTest, "-"},
    };
    for (const auto &c : cases) {
        AnsiString value;
        const bool found
            = keys.PrepKeyArgForField(c.letter, c.field, c.key, value, c.skip, c.allOf);
        // Whether something was found is judged by the return value, not by the text.
        EXPECT_EQ(found ? std::string(value) : std::string("-"), c.expected)
            << c.letter << "." << c.field << " " << c.key << " " << c.skip;
    }
    AnsiString second, third;
    // A.Z is named by no entry, so only "*" fits. LastPrepKey then points at that entry inside the
    // list itself, not at a copy.
    ASSERT_TRUE(keys.PrepKeyArgsForField("A", "Z", 5, second, third));
    EXPECT_EQ(third, "more");
    EXPECT_EQ(keys.LastKeyFlags, 4);
    EXPECT_EQ(keys.LastPrepKey, &prepared.GetItem(1));
}

TEST(VornPrepareFlags, SavedHeadsAndThePreviewPassPerKeysAndFormat)
{
    // In these cases, whatever needs saved heads also needs the preview pass, but not the reverse:
    // automatic widths, cross tables, pack variables and row spans need the preview alone. HTML,
    // Excel-HTML and flat ODS need it even when no key asks for it.
    const struct
    {
        const char *name;
        // Each setup changes one thing on a fresh run with two grouping levels and default needs,
        // so a wrong result points to a single cause.
        std::function<void(kivtest::GroupRun &, TPreviewNeeds &)> setup;
        int reportType;
        bool saved, preview;
    } cases[] = {
        {"nothing", [](auto &, auto &) {}, rtText, false, false},
        {"nothing in HTML", [](auto &, auto &) {}, rtHTML, false, true},
        {"nothing in Excel-HTML", [](auto &, auto &) {}, rtHExcel, false, true},
        {"nothing in flat ODS", [](auto &, auto &) {}, rtFlatODS, false, true},
        {"nothing in RTF", [](auto &, auto &) {}, rtRTF, false, false},
        {"COLSIF", [](auto &, auto &n) { n.ColsIf = true; }, rtText, true, true},
        {"ROWSIF", [](auto &r, auto &) { r.Part.HasRowsIf = true; }, rtText, true, true},
        {"SHOWINGTOTAL", [](auto &r, auto &) { r.Groups.GetItem(1)->ShowTotalInHead = true; },
            rtText, true, true},
        {"USETOTAL without a head text",
            [](auto &r, auto &) { r.Groups.GetItem(1)->UseTotal = true; }, rtText, false, false},
        {"USETOTAL with a head text",
            [](auto &r, auto &) {
                // Compare with the case before: a total used in the head matters only when some
                // head text is there to show it.
                r.Groups.GetItem(1)->UseTotal = true;
                r.Groups.GetItem(1)->TextSlots[std::size_t(TextSlotIndex(false, true, 2))].Text
                    = AnsiString("t");
            },
            rtText, true, true},
        {"ROWSLESS on the tail",
            [](auto &r, auto &) { r.Groups.GetItem(1)->TailLessRules[3].Mode = rhtHide; }, rtText,
            true, true},
        {"AUTOWIDTH", [](auto &, auto &n) { n.AutoWidth = true; }, rtText, false, true},
        {"CROSS", [](auto &, auto &n) { n.Cross = true; }, rtText, false, true},
        {"PACKVAR", [](auto &, auto &n) { n.PackVars = true; }, rtText, false, true},
        {"ROWSPAN", [](auto &, auto &n) { n.RowSpans = true; }, rtText, false, true},
    };
    for (const auto &c : cases) {
        kivtest::GroupRun run({{"K", ttNone}}, 2);
        TPreviewNeeds needs;
        c.setup(run, needs);
        run.RunState.ReportType = c.reportType;
        DecideGroupOutput(run.Env, needs);
        EXPECT_EQ(run.Part.HasSavedRowSpans, c.saved) << c.name;
        EXPECT_EQ(run.Part.NeedsPreview, c.preview) << c.name;
    }
    const struct
    {
        int type;
        // Markup is a separate question from the preview: RTF counts as markup, yet above it
        // needed no preview pass.
        bool markup;
    } markup[] = {{rtNone, false}, {rtExcel, true}, {rtVorn, false}, {rtText, false},
        {rtHTML, true}, {rtRTF, true}, {rtHExcel, true}, {rtFlatODS, true}};
    for (const auto &m : markup)
        EXPECT_EQ(IsMarkupOutput(m.type), m.markup) << m.type;
}

TEST(VornPrepareFlags, CalculatedSourceFlagsStayOnlyWhileAColumnHasThatSource)
{
    kivtest::GroupRun run({{"K", ttNone}, {"L", ttNone}}, 1);
    run.Cols.GetItem(1)->CalcProps.Source = tsCalcForAllRow_BeforeGroup;
    // Both flags are raised, but only column 1 has a calculated source, the one before the group.
    // The call must drop the flag for after the group and keep the other.
    run.Part.HasCalcAfterGroup = run.Part.HasCalcBeforeGroup = true;
    bool internal = true;
    ClearUnusedCalcSourceFlags(run.Env, internal);
    EXPECT_FALSE(run.Part.HasCalcAfterGroup);
    EXPECT_TRUE(run.Part.HasCalcBeforeGroup);
    EXPECT_FALSE(internal);
    run.Cols.GetItem(0)->CalcProps.Source = tsCalcInternal;
    // Raised again because the previous call cleared it. The flag is passed by reference and now
    // stays, since column 0 has the internal source.
    internal = true;
    ClearUnusedCalcSourceFlags(run.Env, internal);
    EXPECT_TRUE(internal);
}

} // namespace vornpreparetest

namespace vornpreparetest {

class VornPartData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The exception itself is caught without reading a text, so the messages are collected
        // here for check to return.
        run.OnError = [this](const TVornErr *error) { errors.push_back(fromAnsi(error->Text)); };
    }
    // The flag is global and a test that ended in an error may have left it raised.
    void TearDown() override { VornStopped = false; }

    // Builds a data set with one text field and the records "0", "1" and so on. Passing false for
    // open leaves it filled but closed, which is what the error cases need.
    TVornData *addData(TVornDatas &list, const char *alias, int records, bool open = true)
    {
        TVornData *data = list.AddNew(alias, rdtHandle, false);
        data->Fields.AddHField("CODE", ftString, 5);
        for (int i = 0; i < records; ++i)
            data->AddRecordText(std::to_string(i));
        if (open)
            data->Open();
        return data;
    }

    // The error text the check ended with, "" when it passed.
    QString check(TVornDatas *datas, int declared, bool &emptyMain)
    {
        // Emptied first, so a message from an earlier check can't be taken for this one's.
        errors.clear();
        try {
            CheckPartData(&run, datas, declared, emptyMain);
        } catch (const EAbort &) {
            // An abort that reported nothing gives "<no message>", which keeps it apart from a
            // check that passed.
            return errors.empty() ? QStringLiteral("<no message>") : errors.back();
        }
        return {};
    }

    TRF run;
    std::vector<QString> errors;
};

TEST_F(VornPartData, MissingOrClosedDataSetsEndThePreparationWithTheirErrors)
{
    const QString noMain
        = QString::fromUtf8("Ошибка -RepBuild. Не указана основная SQL-таблица отчета!");
    const QString notOpen = QString::fromUtf8("Ошибка: Не открыт запрос отчета!");
    bool emptyMain = false;
    // A missing list and an empty one give the same error, whatever number of data sets is
    // declared.
    EXPECT_EQ(check(nullptr, 0, emptyMain), noMain);
    TVornDatas none;
    EXPECT_EQ(check(&none, 1, emptyMain), noMain);

    TVornDatas one;
    addData(one, "Q1", 2);
    EXPECT_EQ(check(&one, 2, emptyMain), notOpen); // B declared, not there
    TVornDatas closed;
    addData(closed, "Q1", 2);
    addData(closed, "Q2", 1, false);
    EXPECT_EQ(check(&closed, 2, emptyMain), notOpen);
    TVornDatas closedMain;
    addData(closedMain, "Q1", 2, false);
    EXPECT_EQ(check(&closedMain, 1, emptyMain), notOpen);
}

TEST_F(VornPartData, TheCheckedDataSetsStartAtTheirFirstRecord)
{
    const struct
    {
        int records;
        bool emptyMain;
    } cases[] = {{0, true}, {1, false}, {3, false}};
    for (const auto &c : cases) {
        TVornDatas datas;
        TVornData *main = addData(datas, "Q1", c.records);
        TVornData *linked = addData(datas, "Q2", 2);
        // Both sets are moved off their first record, so the check has to bring them back for the
        // Bof test below to hold.
        main->Next();
        linked->Next();
        // Starts with the opposite of the expected value, so a check that never writes its result
        // fails.
        bool emptyMain = !c.emptyMain;
        EXPECT_EQ(check(&datas, 2, emptyMain), QString()) << c.records;
        EXPECT_EQ(emptyMain, c.emptyMain) << c.records;
        EXPECT_FALSE(linked->Eof());
        EXPECT_TRUE(linked->Bof()) << c.records;
    }
}

TEST_F(VornPartData, RefreshByBindsLevelsAndRefusesOnesBeyondTheLast)
{
    kivtest::GroupRun group({{"K", ttNone}}, 2);
    // Points the group at the fixture's run, whose OnError fills the errors list read below.
    group.Env.Run = &run;
    int format = 0; // any compiled string: only its presence counts here
    TVornDatas part, report;
    addData(part, "Q1", 1);
    addData(part, "Q2", 1)->RefreshFormat = &format;
    // Level 1 is the last of the two, so PartLevels becomes {false, true}. The report's set with
    // level -1 counts as refreshed on each row instead.
    part.GetItem(1)->RefreshLevel = 1;
    addData(report, "R1", 1)->RefreshFormat = &format;
    report.GetItem(0)->RefreshLevel = -1;
    addData(report, "R2", 1)->RefreshLevel = 5; // no REFRESHBY: not looked at
    const TRefreshBinding binding = BindRefreshBy(group.Env, &part, &report);
    EXPECT_TRUE(binding.PartDatasByLevel);
    EXPECT_FALSE(binding.PartDatasEachRow);
    EXPECT_EQ(binding.PartLevels, std::vector<bool>({false, true}));
    EXPECT_TRUE(binding.ReportDatasEachRow);
    EXPECT_FALSE(binding.ReportDatasByLevel);
    EXPECT_TRUE(group.Part.PartDatasByLevel);
    EXPECT_TRUE(errors.empty());

    // Levels count from 0, so with two of them 2 is the first index out of range: the binding
    // reports it once and aborts.
    part.GetItem(1)->RefreshLevel = 2;
    EXPECT_THROW(BindRefreshBy(group.Env, &part, &report), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
        QString::fromUtf8("Индекс номера группировки 2 в RefreshBy выходит за пределы массива"));
}

} // namespace vornpreparetest
