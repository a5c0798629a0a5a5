/*
 * Checks the life of report parts and their lists, the defaults a reset restores, and how the
 * report file and its companion folder are named and created. ReportParts registers makers that
 * hand out Probe objects; makers and probes write into one log, with + for made, - for freed and ~
 * for reset, so the order of events is compared as text. ReportFiles works on real files in a
 * temporary folder and records errors in a list. Makers and the run factory are global: they must
 * be set before a run is made, and the fixtures clear them afterwards.
 */
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace partstest {

// An owned list that writes its name into a log when it is freed.
class Probe : public TPartOwned
{
public:
    // The constructor logs nothing; the + line comes from the fixture's makers, so a probe a test
    // makes by hand shows up first when it is reset or freed. The log is held by reference and
    // must outlive the probe.
    Probe(std::string name, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    ~Probe() override { m_log.push_back('-' + m_name); }
    void ResetForReport() override { m_log.push_back('~' + m_name); }

private:
    std::string m_name;
    std::vector<std::string> &m_log;
};

// Indexed by the value of TPartList, so the order here has to follow that enum.
const char *const kListNames[] = {"BuildRef", "Cols", "Groups", "Marks", "Crosses", "UnionCols",
    "MaskCols", "MaskLevels", "IfMoreLines", "Build1", "Build2", "Build3", "PackVars",
    "SavedTotals", "SavedHeads", "Datas"};
const char *const kSlotNames[] = {"Row0", "Row1", "GrpRows", "MaskSubCols"};

class ReportParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuildRun();
        for (int i = 0; i < kPartListCount; ++i) {
            // i is captured by value because the maker runs after the loop has moved on. It also
            // captures this, so TearDown has to remove it before the fixture is gone.
            SetPartListMaker(TPartList(i), [this, i](TRF &, TReportPart &) {
                // Lists and page slots draw on one counter, so the number gives the order of
                // creation: Row010 is Row0 with number 10.
                const std::string name = kListNames[i] + std::to_string(m_made++);
                log.push_back('+' + name);
                return std::make_unique<Probe>(name, log);
            });
        }
        for (int i = 0; i < kPageSlotCount; ++i) {
            SetPageSlotMaker(TPageSlot(i), [this, i](TRF &, TReportPart &) {
                const std::string name = kSlotNames[i] + std::to_string(m_made++);
                log.push_back('+' + name);
                return std::make_unique<Probe>(name, log);
            });
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < kPartListCount; ++i)
            SetPartListMaker(TPartList(i), nullptr);
        for (int i = 0; i < kPageSlotCount; ++i)
            SetPageSlotMaker(TPageSlot(i), nullptr);
        SetRunExtensionFactory(nullptr);
    }

    std::vector<std::string> log;
    int m_made = 0;
};

// Although the fixture sets a maker for every list, a new part's log has no BuildRef, MaskCols,
// MaskLevels or Build1 to Build3; those places start empty. The slots of the first page follow the
// lists. When the run ends, lists are freed by their place, not by when they were made: ref, put
// in by hand later, goes first.
TEST_F(ReportParts, ARunStartsWithOnePartWhoseListsAreMadeAndFreedInOrder)
{
    {
        TRF run;
        TBuildRun &state = BuildRun(run);
        ASSERT_EQ(state.Parts.Count(), 1);
        EXPECT_EQ(state.CurPart, state.Parts.GetItem(0));
        EXPECT_EQ(log,
            std::vector<std::string>({"+Cols0", "+Groups1", "+Marks2", "+Crosses3", "+UnionCols4",
                "+IfMoreLines5", "+PackVars6", "+SavedTotals7", "+SavedHeads8", "+Datas9",
                "+Row010", "+Row111", "+GrpRows12", "+MaskSubCols13"}));
        // The lists the keys and the build make later are freed in their places too.
        TReportPart &part = *state.CurPart;
        part.Lists[std::size_t(TPartList::BuildRef)] = std::make_unique<Probe>("ref", log);
        part.Lists[std::size_t(TPartList::MaskCols)] = std::make_unique<Probe>("mask", log);
        EXPECT_EQ(part.List<int>(TPartList::Cols), nullptr); // another class: none
        log.clear();
    }
    EXPECT_EQ(log,
        std::vector<std::string>({"-ref", "-Cols0", "-Groups1", "-Marks2", "-Crosses3",
            "-UnionCols4", "-mask", "-IfMoreLines5", "-PackVars6", "-SavedTotals7", "-SavedHeads8",
            "-Datas9", "-Row010", "-Row111", "-GrpRows12", "-MaskSubCols13"}));
}

// ResetRunState calls ResetForReport on most of the lists (~), but frees MaskCols (-) and leaves
// its place null. Datas and the page slots are missing from the log, so the reset neither empties
// nor frees them.
TEST_F(ReportParts, EachReportStartsWithTheCurrentPartEmptied)
{
    TRF run;
    TReportPart &part = CurPart(run);
    part.Lists[std::size_t(TPartList::MaskCols)] = std::make_unique<Probe>("mask", log);
    part.MaskWidths = {1, 2};
    log.clear();
    run.ResetRunState();
    EXPECT_EQ(log,
        std::vector<std::string>({"~Cols0", "~Groups1", "~Marks2", "~Crosses3", "~UnionCols4",
            "-mask", "~IfMoreLines5", "~PackVars6", "~SavedTotals7", "~SavedHeads8"}));
    EXPECT_TRUE(part.MaskWidths.empty());
    EXPECT_EQ(part.Lists[std::size_t(TPartList::MaskCols)], nullptr);
}

TEST_F(ReportParts, EachReportStartsFromTheEmptyDefaultCellStyle)
{
    // Whether the next report starts a new file or continues the last one, the style the last
    // report's prepare stage left must not reach it.
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "continued" : "new");
        TRF run;
        TReportPart &part = CurPart(run);
        part.DefaultCellProp.FontColor = 0;
        part.DefaultCellProp.BgColor = 0xFFFFFF;
        part.DefaultCellProp.FontName = "Times";
        part.DefaultCellProp.Margins = TMargs {10, 0, 10, 0};
        part.DefaultCellProp.HAlign = haLeft;
        // Makes sure the style really differs from the empty one; otherwise the checks after the
        // reset would prove nothing.
        ASSERT_FALSE(CellPropsEqual(part.DefaultCellProp, EmptyCellProp));
        run.ContinueNext = continued;
        run.ResetRunState();
        EXPECT_EQ(run.Continued, continued);
        EXPECT_TRUE(CellPropsEqual(part.DefaultCellProp, EmptyCellProp));
        EXPECT_EQ(part.DefaultCellProp.FontName, "");
        EXPECT_EQ(part.DefaultCellProp.HAlign, haNoSet);
        EXPECT_EQ(part.DefaultCellProp.FontColor, -1);
    }
}

TEST_F(ReportParts, TheBuildStateCarriesTheOutputLibrarysObjects)
{
    auto run = std::make_unique<TRF>();
    TBuildRun &state = BuildRun(*run);
    ASSERT_EQ(OutputOf(*run), &state);
    state.Styles.AddText("x", "color:red", true);
    // A compiled string enters itself in the registry of its run, here the build state, which
    // gives the count 1. The reset drops the string, and the count goes back to 0.
    state.FileNameFormat = CompileFormatString("OUT/[*A.NAME]", run.get(), false);
    ASSERT_NE(state.FileNameFormat, nullptr);
    ASSERT_EQ(state.Registry().Count(), 1);
    run->ResetRunState();
    EXPECT_EQ(state.Styles.Count(), 0);
    EXPECT_EQ(state.FileNameFormat, nullptr);
    EXPECT_EQ(state.Registry().Count(), 0);
    // A string still held when the run ends lets go of the registry, which is freed with it.
    state.FileNameFormat = CompileFormatString("[*A.NAME]", run.get(), false);
    // held belongs to the test and outlives the run, so its Registry pointer has to be null once
    // the registry is freed. state refers to a destroyed object after run.reset() and must not be
    // used from there on.
    auto held = CompileFormatString("[*B.NAME]", run.get(), false);
    run.reset();
    EXPECT_EQ(held->Registry, nullptr);
}

TEST_F(ReportParts, HeldListsAreReachedByTheirClass)
{
    // Has to be set before the run is made, as the first part gets its lists at once. TPartHeld
    // wraps a plain value as a part list, and List gives its address when asked for that same
    // type, null for another.
    SetPartListMaker(TPartList::Datas, [](TRF &, TReportPart &) {
        auto held = std::make_unique<TPartHeld<std::vector<std::string>>>();
        held->Value = {"A", "B"};
        return held;
    });
    TRF run;
    auto *datas = CurPart(run).List<std::vector<std::string>>(TPartList::Datas);
    ASSERT_NE(datas, nullptr);
    EXPECT_EQ(datas->size(), 2u);
    EXPECT_EQ(CurPart(run).List<std::string>(TPartList::Datas), nullptr);
}

TEST_F(ReportParts, DeleteAllButKeepsOnePartAndFreesTheOthersFromTheLast)
{
    // Leaving a maker for Cols alone gives one log line per part. That maker writes no + line, so
    // the log holds nothing but the frees.
    for (int i = 0; i < kPartListCount; ++i)
        SetPartListMaker(TPartList(i), nullptr);
    for (int i = 0; i < kPageSlotCount; ++i)
        SetPageSlotMaker(TPageSlot(i), nullptr);
    SetPartListMaker(TPartList::Cols, [this](TRF &, TReportPart &) {
        return std::make_unique<Probe>("part" + std::to_string(m_made++), log);
    });
    TRF run;
    // Set after the first part was made, so that one keeps the 89 it was created with and later
    // parts take 120.
    run.CharWidth = 120;
    TBuildRun &state = BuildRun(run);
    state.Parts.Add();
    TReportPart &kept = state.Parts.Add();
    state.Parts.Add();
    EXPECT_EQ(kept.CharWidth, 120); // copied from the run at creation
    EXPECT_EQ(state.Parts.GetItem(0)->CharWidth, 89);
    ASSERT_EQ(state.Parts.Count(), 4);
    state.SetCurPart(&kept);
    // part0 is the run's first part, kept is part2.
    state.Parts.DeleteAllBut(&kept);
    EXPECT_EQ(log, std::vector<std::string>({"-part3", "-part1", "-part0"}));
    ASSERT_EQ(state.Parts.Count(), 1);
    EXPECT_EQ(state.Parts.GetItem(0), &kept);
    // An index outside the list gives null at either end.
    EXPECT_EQ(state.Parts.GetItem(1), nullptr);
    EXPECT_EQ(state.Parts.GetItem(-1), nullptr);
}

// The run's shortcuts are the current part's own lists: another part brings its own, no part none.
TEST_F(ReportParts, SetCurPartCopiesTheFourListsOfThePart)
{
    TRF run;
    TBuildRun &state = BuildRun(run);
    TReportPart &first = *state.CurPart;
    TReportPart &second = state.Parts.Add();
    struct Shortcut
    {
        TPartOwned *TBuildRun::*field;
        TPartList list;
    };
    const Shortcut shortcuts[]
        = {{&TBuildRun::Cols, TPartList::Cols}, {&TBuildRun::Groups, TPartList::Groups},
            {&TBuildRun::Marks, TPartList::Marks}, {&TBuildRun::UnionCols, TPartList::UnionCols}};
    for (TReportPart *part : {&first, &second, &first}) {
        state.SetCurPart(part);
        EXPECT_EQ(state.CurPart, part);
        for (const Shortcut &s : shortcuts) {
            // Without this check two nulls would pass as equal.
            ASSERT_NE(state.*s.field, nullptr);
            EXPECT_EQ(state.*s.field, part->Lists[std::size_t(s.list)].get());
        }
    }
    EXPECT_NE(state.Cols, second.Lists[std::size_t(TPartList::Cols)].get());
    state.SetCurPart(nullptr);
    for (const Shortcut &s : shortcuts)
        EXPECT_EQ(state.*s.field, nullptr);
    state.SetCurPart(&second);
    // The lists read as their class, none as another.
    SetPartListMaker(TPartList::Marks, [](TRF &, TReportPart &) {
        auto held = std::make_unique<TPartHeld<std::vector<int>>>();
        held->Value = {7};
        return held;
    });
    // Made after the maker was changed, so its Marks holds a vector while its Cols is still a
    // Probe; hence the null for Cols below.
    TReportPart &third = state.Parts.Add();
    state.SetCurPart(&third);
    ASSERT_NE(TBuildRun::ListOf<std::vector<int>>(state.Marks), nullptr);
    EXPECT_EQ(TBuildRun::ListOf<std::vector<int>>(state.Marks)->front(), 7);
    EXPECT_EQ(TBuildRun::ListOf<std::string>(state.Marks), nullptr);
    EXPECT_EQ(TBuildRun::ListOf<std::vector<int>>(state.Cols), nullptr);
}

// AddPageToParts and DeletePageFromParts work on all parts of the run, which keeps the length of
// each part's Pages equal to PageCount. Deleting an entry moves the later ones down without
// remaking them.
TEST_F(ReportParts, PageEntriesFollowTheRunsPages)
{
    for (int i = 0; i < kPartListCount; ++i)
        SetPartListMaker(TPartList(i), nullptr);
    TRF run;
    TBuildRun &state = BuildRun(run);
    TReportPart &second = state.Parts.Add();
    ASSERT_EQ(state.CurPart->Pages.size(), 1u);
    ASSERT_EQ(second.Pages.size(), 1u);
    AddPageToParts(run);
    AddPageToParts(run);
    EXPECT_EQ(state.PageCount, 3);
    EXPECT_EQ(state.CurPart->Pages.size(), 3u);
    EXPECT_EQ(second.Pages.size(), 3u);
    // A part made now gets an entry for every page.
    EXPECT_EQ(state.Parts.Add().Pages.size(), 3u);

    // There are three parts by now, counting the one added in the check above. Each frees the four
    // slots of its page entry, which gives the 12 lines.
    log.clear();
    const TPageEntry *last = second.Pages[2].get();
    DeletePageFromParts(run, 1);
    EXPECT_EQ(state.PageCount, 2);
    EXPECT_EQ(second.Pages.size(), 2u);
    EXPECT_EQ(second.Pages[1].get(), last); // the later entries move down
    // Each part's entry frees its two rows, its group rows, then its column entries.
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[0].substr(0, 5), "-Row0");
    EXPECT_EQ(log[1].substr(0, 5), "-Row1");
    EXPECT_EQ(log[2].substr(0, 8), "-GrpRows");
    EXPECT_EQ(log[3].substr(0, 12), "-MaskSubCols");

    DeletePageEntry(second, 7); // outside the list: nothing
    EXPECT_EQ(second.Pages.size(), 2u);
    FreeAllPageEntries(second);
    EXPECT_TRUE(second.Pages.empty());
    // Builds the entries anew from the run's page count, which is still 2 after this part's own
    // entries were freed.
    InitPageEntries(second, run);
    EXPECT_EQ(second.Pages.size(), 2u);
}

// Each option is first set to something other than its default, so a reset that misses one is
// noticed. The argument of ResetOptions tells whether the report is continued: FreezeCols and
// ThroughCols survive true and go to -1 with false.
TEST(ReportPartOptions, AResetGivesTheDefaults)
{
    TRF run;
    TReportPart part(run);
    part.ColumnFormatting = false;
    part.AsciiOutput = true;
    part.StickParts = false;
    part.LetterCase = TLetterCase::Upper;
    part.UnderlineEvery = 3;
    part.UnderlineMask = "=";
    part.AddCols = false;
    part.MaxMinLevel = 4;
    part.CopyOn = true;
    part.CopyLevel = 1;
    part.CopyDown = 7;
    part.CopyTextFirst = std::make_unique<TFormatCommands>(&run);
    part.FreezeCols = 2;
    part.ThroughCols = 3;
    part.Replacement.FrameName = "F";

    part.ResetOptions(true);
    EXPECT_TRUE(part.ColumnFormatting);
    EXPECT_FALSE(part.AsciiOutput);
    EXPECT_TRUE(part.StickParts);
    EXPECT_EQ(part.LetterCase, TLetterCase::Stored);
    EXPECT_EQ(part.UnderlineEvery, 0);
    EXPECT_EQ(part.UnderlineMask, "-");
    EXPECT_TRUE(part.AddCols);
    EXPECT_EQ(part.MaxMinLevel, -1);
    EXPECT_FALSE(part.CopyOn);
    EXPECT_EQ(part.CopyLevel, 2147483647);
    EXPECT_EQ(part.CopyDown, 2);
    EXPECT_EQ(part.CopyTextFirst, nullptr);
    EXPECT_EQ(part.Replacement.FrameName, "");
    // A continued report keeps its frozen and through columns; a new one drops them.
    EXPECT_EQ(part.FreezeCols, 2);
    EXPECT_EQ(part.ThroughCols, 3);
    part.ResetOptions(false);
    EXPECT_EQ(part.FreezeCols, -1);
    EXPECT_EQ(part.ThroughCols, -1);
}

// One upper case Latin letter gives its position, A as 0 up to Z as 25; the other texts tried give
// -1. FindDataByName accepts a lower case a as well, so its rule for case is a different one.
TEST(ReportPartOptions, DataLetters)
{
    const std::pair<const char *, int> cases[]
        = {{"A", 0}, {"B", 1}, {"Z", 25}, {"a", -1}, {"AB", -1}, {"", -1}, {"1", -1}};
    for (const auto &[name, index] : cases)
        EXPECT_EQ(DataLetterIndex(name), index) << name;
}

// The report files: a run object with its build state, errors recorded instead of shown.
class ReportFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        InstallBuildRun();
        m_run = std::make_unique<TRF>();
        m_run->OnError = [this](const TVornErr *error) {
            errors.push_back(error ? fromAnsi(error->Text) : QStringLiteral("<none>"));
        };
    }
    void TearDown() override
    {
        m_run.reset();
        SetRunExtensionFactory(nullptr);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    AnsiString ansiPath(const QString &name) const { return toAnsi(path(name)); }
    // An ASSERT in this helper ends the helper, not the test that called it.
    void touch(const QString &name, const QByteArray &bytes = "x")
    {
        QFile file(path(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // ChooseRepFile on the name; the name it chose, or "error".
    QString choose(const QString &name)
    {
        // RepFile is both the pattern going in and the name coming out, so it is set anew for each
        // call. On failure ChooseRepFile throws EAbort, and the error text reaches errors through
        // OnError.
        m_run->RepFile = toAnsi(name);
        try {
            ChooseRepFile(*m_run);
        } catch (const EAbort &) {
            return QStringLiteral("error");
        }
        return fromAnsi(m_run->RepFile);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TRF> m_run;
    QStringList errors;
};

// With 01 and 02 taken, 03 is next. Once rep03 to rep0A exist, where 0A is 10, the next free
// number is 11, written 0B.
TEST_F(ReportFiles, NumberedNamesTakeTheFirstFreeNumber)
{
    touch(QStringLiteral("rep01.txt"));
    touch(QStringLiteral("rep02.txt"));
    EXPECT_EQ(choose(path(QStringLiteral("rep??.txt"))), path(QStringLiteral("rep03.txt")));
    // Hexadecimal digits, upper case, as many as there are marks.
    for (int i = 3; i <= 10; ++i)
        touch(QStringLiteral("rep%1.txt")
                  .arg(QString::number(i, 16).toUpper().rightJustified(2, u'0')));
    EXPECT_EQ(choose(path(QStringLiteral("rep??.txt"))), path(QStringLiteral("rep0B.txt")));
    // A name without marks is taken as it is, existing or not.
    EXPECT_EQ(choose(path(QStringLiteral("rep01.txt"))), path(QStringLiteral("rep01.txt")));
    // "\" counts as a separator; the folder chain is made.
    EXPECT_EQ(
        choose(m_dir.path() + QStringLiteral("\\new\\r?.txt")), path(QStringLiteral("new/r1.txt")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("new"))).isDir());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The first round looks for a number whose file does not exist and finds none, as r1 to r3 are all
// there. The second takes the first file that opens for writing. That opening must not truncate,
// so r1 keeps its bytes.
TEST_F(ReportFiles, TheSecondRoundTakesAWritableFileWithoutEmptyingIt)
{
    // LIMIT 4 with one mark: the numbers 1 to 3.
    m_run->FileLimit = 4;
    for (int i = 1; i <= 3; ++i)
        touch(QStringLiteral("r%1.txt").arg(i), "kept");
    touch(QStringLiteral("r4.txt")); // beyond the limit: never tried
    EXPECT_EQ(choose(path(QStringLiteral("r?.txt"))), path(QStringLiteral("r1.txt")));
    QFile kept(path(QStringLiteral("r1.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Limit 3 leaves the numbers 1 and 2, and both names are folders. The message carries the pattern
// with its mark, not the last name tried, and no file is left behind.
TEST_F(ReportFiles, NoUsableNumberIsError11WithTheNameAsWritten)
{
    // Folders in the way: they exist and cannot be opened for writing.
    m_run->FileLimit = 3;
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("r1.txt")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("r2.txt")));
    EXPECT_EQ(choose(path(QStringLiteral("r?.txt"))), QStringLiteral("error"));
    EXPECT_EQ(
        errors, QStringList {QStringLiteral("Не удалось создать файл: %1").arg(path("r?.txt"))});
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

// d01 exists, so the first call makes d02; the second finds that one taken and makes d03.
TEST_F(ReportFiles, AMarkInTheFolderGivesEachRunANewFolder)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("d01")));
    EXPECT_EQ(choose(path(QStringLiteral("d?"
                                         "?/rep.txt"))),
        path(QStringLiteral("d02/rep.txt")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("d02"))).isDir());
    EXPECT_EQ(choose(path(QStringLiteral("d?"
                                         "?/rep.txt"))),
        path(QStringLiteral("d03/rep.txt")));
}

TEST_F(ReportFiles, AFolderThatCannotBeMadeIsError10)
{
    touch(QStringLiteral("plain"));
    // A file stands where the folder plain would have to be, so nothing can be made below it. The
    // message names the folder, with a slash at its end, not the report file.
    EXPECT_EQ(choose(path(QStringLiteral("plain/sub/rep.txt"))), QStringLiteral("error"));
    EXPECT_EQ(errors,
        QStringList {QStringLiteral("Не удалось создать каталог: %1/").arg(path("plain/sub"))});
}

TEST_F(ReportFiles, TheCallersCheck)
{
    QStringList asked;
    // False for a numbered name leads to the next number; false for a name without marks leaves no
    // other choice and ends in the error.
    m_run->OnCheckFile = [&asked](const AnsiString &name) {
        asked.append(QFileInfo(fromAnsi(name)).fileName());
        return !fromAnsi(name).endsWith(QStringLiteral("01.txt"));
    };
    // A refused number: the next one.
    EXPECT_EQ(choose(path(QStringLiteral("c??.txt"))), path(QStringLiteral("c02.txt")));
    EXPECT_EQ(asked, QStringList({"c01.txt", "c02.txt"}));
    // A refused name without marks: error 12.
    EXPECT_EQ(choose(path(QStringLiteral("c01.txt"))), QStringLiteral("error"));
    EXPECT_EQ(errors,
        QStringList {QStringLiteral("Файл отчета %1 занят и не может быть использован!\r"
                                    "Освободите файл для использования, или поменяйте имя "
                                    "файла отчета!")
                         .arg(path("c01.txt"))});
}

// With TEMP and TMP removed and TMPDIR set, the file lands in the test's own folder under KIVVorn.
// It is really created, with size 0, and its name is vorn, upper case hexadecimal digits and the
// extension of the format.
TEST_F(ReportFiles, TheDefaultFileIsANewFileInTheTemporaryFolder)
{
    const QByteArray saved[] = {qgetenv("TEMP"), qgetenv("TMP"), qgetenv("TMPDIR")};
    qunsetenv("TEMP");
    qunsetenv("TMP");
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    const std::pair<int, const char *> cases[] = {{rtText, "TXT"}, {rtHTML, "HTML"},
        {rtHExcel, "XLS"}, {rtFlatODS, "FODS"}, {rtVorn, "VORN"}, {rtRTF, "RTF"}};
    for (const auto &[format, extension] : cases) {
        m_run->RepFormat = format;
        const QString name = fromAnsi(GetDefaultRepFile(*m_run));
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath(), path(QStringLiteral("KIVVorn")));
        EXPECT_TRUE(info.isFile() && info.size() == 0) << name.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^vorn[0-9A-F]+\\.%1$").arg(extension))
                        .match(info.fileName())
                        .hasMatch())
            << name.toStdString();
    }
    const char *names[] = {"TEMP", "TMP", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        // A null array means the variable was not set, which differs from set to nothing. The
        // checks above use EXPECT; an ASSERT would leave the test before the environment is put
        // back.
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

// The first call picks e1.html for the pattern e?.html and adds a report with the run's title,
// type and visibility. The second must change nothing: a repeat would show as a second report or a
// second file.
TEST_F(ReportFiles, EnsureRepFileRegistersTheReportOnce)
{
    m_run->RepFormat = rtHTML;
    m_run->RepTitle = "Title";
    m_run->ReportShowing = false;
    BuildRun(*m_run).FileNameFormat
        = CompileFormatString(ansiPath(QStringLiteral("e?.html")), m_run.get(), false);
    EnsureRepFile(*m_run);
    EnsureRepFile(*m_run);
    ASSERT_NE(m_run->Reports, nullptr);
    ASSERT_EQ(m_run->Reports->Count(), 1);
    const TReport &report = m_run->Reports->Item(0);
    EXPECT_EQ(report.Files, std::vector<AnsiString>({ansiPath(QStringLiteral("e1.html"))}));
    EXPECT_EQ(report.Caption, "Title");
    EXPECT_FALSE(report.Visible);
    EXPECT_EQ(report.RepType, rtHTML);
}

// The names tried are C.files, C.files2, C.files3 and so on, with no number 1. The folder is also
// stored in the run's report, which is why one is added first.
TEST_F(ReportFiles, TheCompanionFolderTakesTheFirstFreeName)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("C.files")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("C.files2")));
    m_run->RepFile = ansiPath(QStringLiteral("C.txt"));
    AddReport(m_run->Reports, m_run->RepFile, {}, {}, true, rtText);
    MakeFilesFolder(*m_run);
    EXPECT_EQ(fromAnsi(m_run->FilesFolder), path(QStringLiteral("C.files3")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("C.files3"))).isDir());
    EXPECT_EQ(m_run->Reports->Item(0).Folder, m_run->FilesFolder);

    // Past 9 the number goes on in hexadecimal.
    for (const char *name :
        {"C.files3", "C.files4", "C.files5", "C.files6", "C.files7", "C.files8", "C.files9"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
    m_run->RepFile = ansiPath(QStringLiteral("dir.x/C.txt"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dir.x")));
    // Just the extension of the file name is replaced, so the dot in dir.x stays. C.files is still
    // free inside that folder and needs no number.
    MakeFilesFolder(*m_run);
    EXPECT_EQ(fromAnsi(m_run->FilesFolder), path(QStringLiteral("dir.x/C.files")));
    m_run->RepFile = ansiPath(QStringLiteral("C"));
    // C.files and C.files2 to C.files9 are taken, so the number is 10, written A. A name without
    // an extension simply gets .files added.
    MakeFilesFolder(*m_run);
    EXPECT_EQ(fromAnsi(m_run->FilesFolder), path(QStringLiteral("C.filesA")));
}

} // namespace partstest
