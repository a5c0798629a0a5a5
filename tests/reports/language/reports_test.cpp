/*
 * Exercises a list of finished reports, the removal of a report's files from disk, and a small
 * list of name and value parameters. The list is reached both through free functions that accept a
 * null pointer and through its own methods, and both ways have to agree. The list tests use bare
 * names that need not exist, while the deletion test makes real files in a temporary directory and
 * compares the disk with the state left in the report.
 */
#include "reports/language/kivvornreports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Makes an empty file and returns its full path in the byte encoding the reports hold. The QFile
// closes on return, so no open handle is left when the file is deleted.
AnsiString madeFile(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return toAnsi(file.fileName());
}

} // namespace

TEST(ReportsList, AddLastAndNumbers)
{
    std::unique_ptr<TReports> list;
    // A null list counts as an empty one: numbering starts at 1 and there is no last report.
    EXPECT_EQ(NextNumber(list.get()), 1);
    EXPECT_EQ(Last(list.get()), nullptr);

    // The pointer is passed by reference because the first report creates the list. The file name
    // becomes the first entry of Files.
    TReport &first = AddReport(list, "a.htm", "", "First", true, rtHTML);
    ASSERT_TRUE(list);
    EXPECT_EQ(first.Files, std::vector<AnsiString> {"a.htm"});
    EXPECT_EQ(first.ExistState, retExist);
    AddReport(list, "b.xls", "", "Second", false, rtExcel);
    list->Add("c.txt", "c.files", "Third", true, rtText);
    EXPECT_EQ(NextNumber(list.get()), 4);
    EXPECT_EQ(list->NextNumber(), 4);
    ASSERT_EQ(Last(list.get()), &list->Item(2));
    EXPECT_EQ(list->Last()->Caption, "Third");
    EXPECT_FALSE(list->Item(1).Visible);
    EXPECT_EQ(list->Item(1).RepType, rtExcel);

    // The folder is replaced, but the file is appended, so the last report ends with two files and
    // one folder.
    list->SetLastFolder("c2.files");
    list->AddToLast("c-sheet2.txt");
    EXPECT_EQ(list->Item(2).Folder, "c2.files");
    EXPECT_EQ(list->Item(2).Files, (std::vector<AnsiString> {"c.txt", "c-sheet2.txt"}));

    // With no last report to change, both calls do nothing and must not add one.
    TReports empty;
    empty.AddToLast("x");
    empty.SetLastFolder("y");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Last(), nullptr);
}

TEST(ReportsList, CopiesAreDeep)
{
    TReports source;
    source.Add("a.htm", "a.files", "A", false, rtRTF).Copied = true;
    source.CurrentIndex = 3;
    TReports copy;
    // Two entries beforehand show that assignment replaces the contents: the count goes from 2 to
    // 1 rather than to 3.
    copy.Add("old", "", "", true, rtNone);
    copy.Add("old2", "", "", true, rtNone);
    copy = source;
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.CurrentIndex, 3);
    EXPECT_EQ(copy.Item(0).Files, std::vector<AnsiString> {"a.htm"});
    EXPECT_EQ(copy.Item(0).Folder, "a.files");
    EXPECT_FALSE(copy.Item(0).Visible);
    EXPECT_TRUE(copy.Item(0).Copied);
    EXPECT_EQ(copy.Item(0).RepType, rtRTF);
    copy.AddToLast("more");
    EXPECT_EQ(source.Item(0).Files.size(), 1u);
    const TReports constructed(source);
    EXPECT_NE(&constructed.Item(0), &source.Item(0));
    EXPECT_EQ(constructed.Item(0).Caption, "A");
}

TEST(ReportsDelete, EveryFileTriedThenTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("r.files"));
    TReport report;
    report.Files = {madeFile(dir, "r.htm"), madeFile(dir, "gone.htm"), madeFile(dir, "s2.htm")};
    report.Folder = toAnsi(dir.filePath("r.files"));
    // The missing file stands between two present ones, so s2.htm disappears only if deletion goes
    // on after the failure. That one failure is enough for a false result and retTryDel.
    ASSERT_TRUE(QFile::remove(dir.filePath("gone.htm"))); // removed by hand
    EXPECT_FALSE(report.DeleteFiles());
    EXPECT_EQ(report.ExistState, retTryDel);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.htm")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("s2.htm")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.files")));

    TReport whole;
    whole.Files = {madeFile(dir, "w.htm")};
    EXPECT_TRUE(whole.DeleteFiles());
    EXPECT_EQ(whole.ExistState, retDel);

    // A report without files leaves its folder alone and keeps retExist, yet the call returns
    // true.
    TReport none;
    none.Folder = toAnsi(dir.path());
    EXPECT_TRUE(none.DeleteFiles());
    EXPECT_EQ(none.ExistState, retExist);
    EXPECT_TRUE(QFileInfo::exists(dir.path()));
}

TEST(ReportsInput, Params)
{
    TInputParams params;
    params.Add("DATE1", "01.01.2016");
    params.Add("NAME", "");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Item(0).Name, "DATE1");
    EXPECT_EQ(params.Item(0).Value, "01.01.2016");
    EXPECT_EQ(params.Item(1).Name, "NAME");
}
