// The report formula functions: the general ones through the script engine of the started
// system, the report ones over a hand-built running report.
#include "platform/core/datetime.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_funcs.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornreports.h"
#include "scriptharness.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornfuncstest {

// Linear search by exact, case-sensitive name. It returns nullptr for an unknown name, and the
// registration tests dereference the result without a check, so a name they pass has to be
// registered.
const TReportFunction *findFunction(std::u16string_view name)
{
    for (const TReportFunction &f : ReportFunctions())
        if (name == f.Name)
            return &f;
    return nullptr;
}

// The function called as the engine calls it, over a result the engine left unassigned.
Variant call(std::u16string_view name, std::initializer_list<Variant> args = {})
{
    // Both checks throw std::logic_error before the function is entered, so a misspelt name or a
    // wrong number of arguments in a test shows up as an exception, not as a read past the
    // argument array.
    const TReportFunction *f = findFunction(name);
    if (!f)
        throw std::logic_error("no such function");
    // The list's elements are const, while Proc receives a plain pointer to the arguments, so they
    // are copied into a vector first.
    std::vector<Variant> values(args);
    if (int(values.size()) != f->ParamCount)
        throw std::logic_error("argument count");
    // Left unassigned on purpose: a function that does not touch its result hands back an empty
    // Variant, which tests tell apart from Null with isEmpty(), for example for FieldVal('A.NOPE')
    // and CurColNum(5).
    Variant result;
    // The last argument is the index of the last parameter, not their number: three arguments give
    // 2, and a function without parameters gets -1.
    f->Proc(result, nullptr, values.data(), int(values.size()) - 1);
    return result;
}

TEST(VornFuncsRegistration, SeventySixFunctionsInTheirOrderWithTheirHelpPrefixes)
{
    // Position matters here: the loop compares entry i with registered function i, so a function
    // added in the middle must be added at the same place in this list, in the table of the next
    // test, and in the index that splits the help prefixes.
    const char16_t *const names[] = {u"Sum", u"NotNullCount", u"NullCount", u"EmptyCount",
        u"CheckEqualCols", u"CheckEqualCurCols", u"GetEqualMassCurCols", u"CheckMaxEqualCurCols",
        u"FieldVal", u"ColVal", u"CurColVal", u"ColString", u"CurColString", u"BodyColVal",
        u"DisplaceBodyColVal", u"ColValByHeadVal", u"CurRowCount", u"CurRowExistCount",
        u"CurRowVisibleCount", u"CurLevel", u"CurColName", u"CurColIsNull", u"CurColIsEmpty",
        u"CurColValPrior", u"CurColValNext", u"CurColHeadVal", u"CurColNum", u"PP", u"GP",
        u"ExistPP", u"ExistGP", u"VisiblePP", u"VisibleGP", u"LeadZero", u"QnRecs", u"CurColQnRecs",
        u"RecordCount", u"TableBOF", u"TableEOF", u"WdTab", u"SheetNum", u"ReportNum",
        u"CurColExistVals", u"ColExistVals", u"CurColNotNullVals", u"ColNotNullVals",
        u"CurColNotZeroVals", u"ColNotZeroVals", u"BodyColExistVals", u"BodyColNotNullVals",
        u"BodyColNotZeroVals", u"VarExist", u"VarVal", u"ChangedVar", u"InvDate", u"GetDay",
        u"GetMonth", u"GetYear", u"GetDifMonth", u"DayOfYear", u"IfIs", u"IsNull", u"Odd", u"Sign",
        u"BuildSumString", u"Replace", u"GetNextWord", u"GetWordByOrder", u"Trunc", u"Round",
        u"IntToBinInt", u"FileExists", u"DirectoryExists", u"ExtractFilePath", u"ExtractFileName",
        u"FileAccess"};
    const auto functions = ReportFunctions();
    // Fatal, not just expected: the loop runs to functions.size() and indexes names with it, so a
    // longer registry would read past this array.
    ASSERT_EQ(functions.size(), std::size(names));
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const QString name = QString::fromUtf16(functions[i].Name);
        EXPECT_EQ(name, QString::fromUtf16(names[i])) << i;
        const QString help = QString::fromUtf16(functions[i].Help);
        // Index 53 is ChangedVar and 54 is InvDate, so the report functions up to ChangedVar carry
        // the first prefix and the general ones from InvDate on carry the second. LeadZero, at 33,
        // belongs to the first group although it needs no report.
        const QString prefix = i < 54 ? u"Vorn. "_s : u"Vorn-источник. "_s;
        EXPECT_TRUE(help.startsWith(prefix)) << name.toStdString();
        // Requires a real description after the prefix: with the six characters of the shorter
        // prefix the help must have at least 17.
        EXPECT_GT(help.size(), prefix.size() + 10) << name.toStdString();
    }
    EXPECT_EQ(QString::fromUtf16(findFunction(u"Sum")->Help),
        u"Vorn. ('<имя поля>'). Сумма всех полей в строке таблицы с именем <имя поля>"_s);
    EXPECT_EQ(QString::fromUtf16(findFunction(u"CurLevel")->Help),
        u"Vorn. Возвращает текущий уровень группировки"_s);
    EXPECT_EQ(QString::fromUtf16(findFunction(u"Trunc")->Help),
        u"Vorn-источник. (<число>). Возвращает целую часть числа."_s);
    // A few parameter counts picked from both groups, from 0 to 8; the next test checks the
    // complete table.
    const struct
    {
        const char16_t *name;
        int params;
    } counts[] = {{u"CurColVal", 0}, {u"ColValByHeadVal", 3}, {u"BuildSumString", 8},
        {u"FileAccess", 2}, {u"ChangedVar", 0}, {u"DisplaceBodyColVal", 2}};
    for (const auto &c : counts)
        EXPECT_EQ(findFunction(c.name)->ParamCount, c.params);
}

// Every function takes the parameters its definition lists, in registration order; a function
// without parameters registers none.
TEST(VornFuncsRegistration, EveryFunctionTakesItsDefinedParameters)
{
    // Same order as the registry. The counts matter beyond documentation, because call() refuses a
    // test's argument list whose length differs from ParamCount.
    const struct
    {
        const char16_t *name;
        int params;
    } defined[] = {
        {u"Sum", 1},
        {u"NotNullCount", 1},
        {u"NullCount", 1},
        {u"EmptyCount", 1},
        {u"CheckEqualCols", 3},
        {u"CheckEqualCurCols", 2},
        {u"GetEqualMassCurCols", 2},
        {u"CheckMaxEqualCurCols", 2},
        {u"FieldVal", 1},
        {u"ColVal", 1},
        {u"CurColVal", 0},
        {u"ColString", 2},
        {u"CurColString", 1},
        {u"BodyColVal", 1},
        {u"DisplaceBodyColVal", 2},
        {u"ColValByHeadVal", 3},
        {u"CurRowCount", 0},
        {u"CurRowExistCount", 0},
        {u"CurRowVisibleCount", 0},
        {u"CurLevel", 0},
        {u"CurColName", 0},
        {u"CurColIsNull", 0},
        {u"CurColIsEmpty", 0},
        {u"CurColValPrior", 0},
        {u"CurColValNext", 0},
        {u"CurColHeadVal", 1},
        {u"CurColNum", 1},
        {u"PP", 1},
        {u"GP", 1},
        {u"ExistPP", 1},
        {u"ExistGP", 1},
        {u"VisiblePP", 1},
        {u"VisibleGP", 1},
        {u"LeadZero", 2},
        {u"QnRecs", 1},
        {u"CurColQnRecs", 0},
        {u"RecordCount", 1},
        {u"TableBOF", 1},
        {u"TableEOF", 1},
        {u"WdTab", 1},
        {u"SheetNum", 0},
        {u"ReportNum", 0},
        {u"CurColExistVals", 0},
        {u"ColExistVals", 1},
        {u"CurColNotNullVals", 0},
        {u"ColNotNullVals", 1},
        {u"CurColNotZeroVals", 0},
        {u"ColNotZeroVals", 1},
        {u"BodyColExistVals", 1},
        {u"BodyColNotNullVals", 1},
        {u"BodyColNotZeroVals", 1},
        {u"VarExist", 1},
        {u"VarVal", 1},
        {u"ChangedVar", 0},
        {u"InvDate", 1},
        {u"GetDay", 1},
        {u"GetMonth", 1},
        {u"GetYear", 1},
        {u"GetDifMonth", 2},
        {u"DayOfYear", 1},
        {u"IfIs", 3},
        {u"IsNull", 2},
        {u"Odd", 1},
        {u"Sign", 1},
        {u"BuildSumString", 8},
        {u"Replace", 3},
        {u"GetNextWord", 3},
        {u"GetWordByOrder", 3},
        {u"Trunc", 1},
        {u"Round", 1},
        {u"IntToBinInt", 1},
        {u"FileExists", 1},
        {u"DirectoryExists", 1},
        {u"ExtractFilePath", 1},
        {u"ExtractFileName", 1},
        {u"FileAccess", 2},
    };
    const auto functions = ReportFunctions();
    // Stops the test on a size mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(functions.size(), std::size(defined));
    for (std::size_t i = 0; i < functions.size(); ++i) {
        // Comparing the name along with the count shows whether a row is merely out of place: one
        // shifted row fails on its name even where the neighbouring counts happen to agree.
        EXPECT_EQ(QString::fromUtf16(functions[i].Name), QString::fromUtf16(defined[i].name)) << i;
        EXPECT_EQ(functions[i].ParamCount, defined[i].params)
            << QString::fromUtf16(defined[i].name).toStdString();
    }
}

// The general functions as scripts call them, printed by the script harness.
class VornFuncsScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program arguments are in place before the system is created, so its start-up already
        // finds them.
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
    }
    // RunningReport and the build state are globals that outlive a test.
    // ReportFunctionsReadTheRunningReport points them at locals of its body, which are gone by
    // now, so they are cleared before another test can read them.
    void TearDown() override
    {
        system.reset();
        RunningReport = nullptr;
        VornBuildState() = {};
    }
    // Returns only what the script printed, including the line end, and drops the exit code. A
    // test that cares about failure has to call scriptharness::Run itself.
    static QByteArray run(const QString &script)
    {
        return scriptharness::Run({u"-e"_s, script}).output;
    }

    std::unique_ptr<scriptharness::System> system;
};

// The text cases fix some rules that are easy to break. IfIs compares as text and minds case, so 5
// equals '5' but 'a' differs from 'A'. GetNextWord matches whole words: in 'ab;b;c' the word 'b'
// is the second one, not the tail of 'ab', so the answer is 'c'. GetWordByOrder counts from 1,
// keeps the empty word between two separators, and gives an empty text for 0 or for a number past
// the last word.
TEST_F(VornFuncsScript, GeneralFunctionsAnswerAsTheyShould)
{
    // GetDifMonth takes calendar months and ignores the day: from January 2020 to March 2021 it is
    // 12 + 2 = 14, though the days are 31 and 1, and the swapped order gives -14. DayOfYear for 1
    // March is 31 + 29 + 1 = 61 in the leap year 2024 and 60 in 2023.
    const struct
    {
        // Round sends a half to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, while Trunc
        // cuts towards zero, so -2.7 gives -2. LeadZero only widens: 42 stays 42 at width 1. In
        // BuildSumString the noun form follows Russian counting: 112 takes the third form because
        // of its twelve, although it ends in 2, and 21 takes the first.
        const char16_t *script;
        const char *output;
    } cases[] = {
        {u"InvDate('05.03.2024')", "2024.03.05"},
        {u"GetDay(StrToDate('31.01.2020'))", "31"},
        {u"GetMonth(StrToDate('31.01.2020'))", "1"},
        {u"GetYear(StrToDate('31.01.2020'))", "2020"},
        {u"GetDifMonth(StrToDate('31.01.2020'), StrToDate('01.03.2021'))", "14"},
        {u"GetDifMonth(StrToDate('01.03.2021'), StrToDate('31.01.2020'))", "-14"},
        {u"DayOfYear(StrToDate('01.03.2024'))", "61"},
        {u"DayOfYear(StrToDate('01.03.2023'))", "60"},
        {u"IfIs('a', 'a', 'b')", "b"},
        {u"IfIs('a', 'A', 'b')", "a"},
        {u"IfIs(5, '5', 'five')", "five"},
        {u"IsNull('', 'x')", ""}, // an empty text is a value
        {u"Odd(3)", "True"},
        {u"Odd(-3)", "True"},
        {u"Odd(4)", "False"},
        {u"Sign(-0.5)", "-1"},
        {u"Sign(0)", "0"},
        {u"Sign(7)", "1"},
        {u"BuildSumString(112, '', '', ' рубль', ' рубля', ' рублей', False, True)",
            "Сто двенадцать рублей"},
        {u"BuildSumString(21, '', '', ' штука', ' штуки', ' штук', False, False)",
            "Двадцать одна штука"},
        {u"BuildSumString(123.45, 'Руб. ', 'Коп. ', '', '', '', True, True)",
            "Руб. Сто двадцать три Коп. 45"},
        {u"Replace('a-b-c', '-', '+-')", "a+-b+-c"},
        {u"Replace('abc', '', 'x')", "abc"},
        {u"GetNextWord('a;b;c', 'b', ';')", "c"},
        {u"GetNextWord('a;b;c', 'a', ';')", "b"},
        {u"GetNextWord('a;b;c', '', ';')", "a"},
        {u"GetNextWord('a;b;c', 'c', ';')", ""},
        {u"GetNextWord('a;b;c', 'x', ';')", ""},
        {u"GetNextWord('ab;b;c', 'b', ';')", "c"},
        {u"GetNextWord('a, b, c', 'a', ', ')", "b"},
        {u"GetWordByOrder('a;b;c', 3, ';')", "c"},
        {u"GetWordByOrder('a;b;c', 1, ';')", "a"},
        {u"GetWordByOrder('a;b;c', 4, ';')", ""},
        {u"GetWordByOrder('a;b;c', 0, ';')", ""},
        {u"GetWordByOrder('a;;c', 2, ';')", ""},
        {u"GetWordByOrder('a;;c', 3, ';')", "c"},
        {u"Trunc(-2.7)", "-2"},
        {u"Trunc(2.7)", "2"},
        {u"Round(2.5)", "2"},
        {u"Round(3.5)", "4"},
        {u"Round(-2.5)", "-2"},
        {u"Round(2.6)", "3"},
        {u"Round(-2.6)", "-3"},
        {u"ExtractFilePath('/a/b/c.txt')", "/a/b/"},
        {u"ExtractFileName('/a/b/c.txt')", "c.txt"},
        {u"LeadZero(5, 42)", "00042"},
        {u"LeadZero(1, 42)", "42"},
    };
    for (const auto &c : cases) {
        const QString script = QString::fromUtf16(c.script);
        // The harness ends the printed value with a line feed, which is added here so the table
        // can hold bare answers.
        EXPECT_EQ(run(script), QByteArray(c.output) + "\n") << script.toStdString();
    }
}

// A conversion that fails is the engine's error, not a neutral value.
TEST_F(VornFuncsScript, FailedConversionsAreTheEnginesErrors)
{
    // Three ways to fail: a text that is no date, a text that is no number, and a number that no
    // 64-bit integer can hold, as 1e30 is far above the limit of about 9.2e18.
    for (const QString &script : {u"GetDay('abc')"_s, u"Trunc('x')"_s, u"Round(1e30)"_s}) {
        // Goes past run() because the exit code is the subject here.
        const scriptharness::Outcome outcome = scriptharness::Run({u"-e"_s, script});
        EXPECT_NE(outcome.exitCode, 0) << script.toStdString();
    }
}

TEST_F(VornFuncsScript, FilesAreLookedAtNeverChanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"kept.txt"_s);
    {
        // The inner block closes the file, and so flushes it, before a script looks at it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("content");
    }
    // The file and its directory are each given to both existence functions, so that neither
    // accepts the other's kind of path. The paths are pasted between single quotes into the script
    // text, so the temporary path must not contain a quote.
    const struct
    {
        QString script;
        const char *output;
    } cases[] = {
        {u"FileExists('%1')"_s.arg(file), "True"},
        {u"FileExists('%1')"_s.arg(dir.path()), "False"},
        {u"DirectoryExists('%1')"_s.arg(dir.path()), "True"},
        {u"DirectoryExists('%1')"_s.arg(file), "False"},
        {u"FileAccess('%1', 0)"_s.arg(file), "True"},
        {u"FileAccess('%1', 2)"_s.arg(file), "True"},
        {u"FileAccess('%1', 3)"_s.arg(file), "True"},
        {u"FileAccess('%1/none', 1)"_s.arg(dir.path()), "False"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.script), QByteArray(c.output) + "\n") << c.script.toStdString();
    // Read back only after every access check has run, so a check that opened the file
    // destructively would show up as lost content.
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), "content") << "asking for write access truncates nothing";
}

// The values a script cannot write (Null) and the bytes of IntToBinInt, called directly.
TEST(VornFuncsGeneral, NullsAndBytes)
{
    // Null and an unassigned Variant both count as no date and give 0 for day, month and year,
    // where a text that cannot be converted raises an error.
    EXPECT_EQ(call(u"GetDay", {Variant::null()}), Variant(0));
    EXPECT_EQ(call(u"GetMonth", {Variant()}), Variant(0));
    EXPECT_EQ(call(u"GetYear", {Variant::null()}), Variant(0));
    // The Null date counts as year 0, month 0, in line with GetYear and GetMonth above, so March
    // of year 1 is 1 * 12 + 3 = 15 months away.
    EXPECT_EQ(call(u"GetDifMonth", {Variant::null(), Variant::fromDateTime(EncodeDate(1, 3, 1))}),
        Variant(15));
    // IsNull returns the first argument unless it is Null or unassigned, and then the second. A
    // zero is a value and comes back as it is.
    EXPECT_EQ(call(u"IsNull", {Variant::null(), Variant(u"x"_s)}), Variant(u"x"_s));
    EXPECT_EQ(call(u"IsNull", {Variant(), Variant(7)}), Variant(7));
    EXPECT_EQ(call(u"IsNull", {Variant(0), Variant(7)}), Variant(0));
    EXPECT_EQ(
        call(u"IfIs", {Variant::null(), Variant(u""_s), Variant(u"empty"_s)}), Variant(u"empty"_s));
    // The result is a text of four characters, each holding one byte, highest byte first: 258 is 1
    // * 256 + 2, which gives 0, 0, 1, 2. A size other than four stops the test before the
    // characters are indexed.
    const QString bytes = call(u"IntToBinInt", {Variant(258)}).toString();
    ASSERT_EQ(bytes.size(), 4);
    EXPECT_EQ(bytes[0].unicode(), 0);
    EXPECT_EQ(bytes[1].unicode(), 0);
    EXPECT_EQ(bytes[2].unicode(), 1);
    EXPECT_EQ(bytes[3].unicode(), 2);
    // Byte values 0x41 to 0x44 are the letters A to D, which confirms the same order in readable
    // form.
    EXPECT_EQ(call(u"IntToBinInt", {Variant(0x41424344)}).toString(), u"ABCD"_s);
    // The minus sign counts towards the width and stays in front of the zeros: width 4 gives the
    // sign and three digits.
    EXPECT_EQ(call(u"LeadZero", {Variant(4), Variant(-7)}), Variant(u"-007"_s));
    // The type is checked apart from the value: the result is a 64-bit integer, not a floating
    // number without its fraction.
    EXPECT_EQ(call(u"Trunc", {Variant(-2.7)}).type(), varInt64);
}

// A part: data sets A (ID, QTY) and B (QTY), the report's table LOOK; a cross table whose three
// cases (north, south, east filler) hold QTY body columns; two grouping levels.
class VornFuncsReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The functions address a part's data sets by letter in the order they were added, not by
        // the name given here: this one is A, with three records, and the next is B.
        TVornData *a = part.AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("ID", ftInteger, 5);
        a->Fields.AddHField("NAME", ftString, 10);
        for (const char *row : {"1, one", "2, two", "3, three"})
            a->AddRecordText(row);
        a->Open();
        TVornData *b = part.AddNew("Q2", rdtHandle, false);
        b->Fields.AddHField("QTY", ftFloat, 5);
        b->AddRecordText("100");
        b->Open();
        // Goes into the report's own list, where the tests reach it by its name and not by a
        // letter. It stays without records so that its count is 0 and not the -1 of an unknown
        // data set.
        TVornData *look = report.AddNew("Look", rdtHandle, false);
        look->Fields.AddHField("V", ftString, 5);
        look->Open();

        name = addCol("A", "NAME", 0, Variant(u"one"_s));
        cross.Owner = &run;
        const char16_t *heads[] = {u"north", u"south", u"east"};
        // One Null among two numbers makes the expected results differ from each other: the sum is
        // 3.5, two values are not Null and one is.
        const Variant values[] = {Variant(1), Variant::null(), Variant(2.5)};
        for (int i = 0; i < 3; ++i) {
            THor *hor = cross.Add();
            hor->Conds.push_back({hsAutoEqual, Variant(QString::fromUtf16(heads[i])), {}, {}});
            // The third case is switched off; CurColNum leaves it out of its count of active
            // entries, while lookups by position or head value still find it.
            hor->Active = i < 2;
            TCol *qty = addCol("A", "QTY", 0, values[i]);
            qty->CrossRole = htHorBody;
            qty->CrossCase = hor;
            // The three columns share one value field, and this shared pointer is what the
            // functions ending in CurCols use to find the columns that belong with the current
            // one.
            qty->ValueField = &qtyField;
            hor->BodyCols.push_back(qty);
            qtys.push_back(qty);
        }
        // Holds 100 under the same field name in another data set, so a function that mixes A and
        // B gives itself away.
        bqty = addCol("B", "QTY", 1, Variant(100));

        // Level 0, left with its initial zero counters; the tests use it to tell level 0 from
        // level 1.
        groups.Add();
        TGroupBy *inner = groups.Add();
        // Each counter of level 1 gets its own number, so a function that reads the wrong one
        // cannot pass by chance. The totals of groupPart below differ from these for the same
        // reason.
        inner->RowNoAll = 7;
        inner->RowNoExist = 6;
        inner->RowNoVisible = 5;
        inner->GroupNoAll = 4;
        inner->GroupNoExist = 3;
        inner->GroupNoVisible = 2;
        groupPart.TotalsAllRows = 11;
        groupPart.TotalsExistRows = 10;
        groupPart.TotalsVisibleRows = 9;
        // Counts from 0, so 1 selects the inner group filled above.
        groupRun.CurrentLevel = 1;

        // Without this pointer the functions answer with their neutral values, whatever the build
        // state holds.
        RunningReport = &run;
        // Filled by position, so a member added to or moved within the build state has to be
        // matched here. The pointers lead to members of this fixture.
        VornBuildState()
            = {&part, &report, &cols, nullptr, &groups, &groupPart, &groupRun, {&cross}, 0, 0};
    }
    // Runs before the fixture's members are destroyed, so the globals never outlive what they
    // point to.
    void TearDown() override
    {
        RunningReport = nullptr;
        VornBuildState() = {};
    }

    // Appends to cols, so the order of calls is the order of the columns. The returned pointer is
    // only borrowed; the fixture keeps it but does not delete it.
    TCol *addCol(const char *alias, const char *field, int data, const Variant &value)
    {
        TCol *col = cols.Add();
        col->Alias = alias;
        col->FieldName = field;
        col->DataIndex = data;
        col->Value = value;
        return col;
    }
    // Replaces the values from the first QTY column on. A shorter list leaves the rest as they
    // were, and one longer than three throws through at().
    void setQtys(std::initializer_list<Variant> values)
    {
        std::size_t i = 0;
        for (const Variant &value : values)
            qtys.at(i++)->Value = value;
    }

    // Declared ahead of cols and groups because their initializers take its address: members are
    // built in this order and destroyed in reverse, so run outlives both.
    TRF run;
    TVornDatas part;
    TVornDatas report;
    TCols cols {&run, 2};
    TGroupBys groups {&run};
    TPartGroupState groupPart;
    TGroupRunState groupRun;
    THors cross;
    TVornHField qtyField;
    TCol *name = nullptr;
    TCol *bqty = nullptr;
    // In the order of the cross cases: 0 north, 1 south, 2 east.
    std::vector<TCol *> qtys;
};

TEST_F(VornFuncsReport, SumsAndCountsOverTheColumnsOfAField)
{
    // A bare field name stays with the columns of A: 1 + 2.5 = 3.5, with the Null skipped. Had
    // B.QTY been included, the sum would be 103.5. The next case shows that neither the letter nor
    // the field name minds case.
    EXPECT_EQ(call(u"Sum", {Variant(u"QTY"_s)}), Variant(3.5));
    EXPECT_EQ(call(u"Sum", {Variant(u"a.qty"_s)}), Variant(3.5));
    EXPECT_EQ(call(u"Sum", {Variant(u"B.QTY"_s)}), Variant(100.0));
    // No matching column gives a sum of zero, not Null.
    EXPECT_EQ(call(u"Sum", {Variant(u"NOPE"_s)}), Variant(0.0));
    EXPECT_EQ(call(u"NotNullCount", {Variant(u"QTY"_s)}), Variant(2));
    EXPECT_EQ(call(u"NullCount", {Variant(u"QTY"_s)}), Variant(1));
    qtys[0]->Value = Variant(); // no value at all counts as none too
    EXPECT_EQ(call(u"NullCount", {Variant(u"QTY"_s)}), Variant(2));
    EXPECT_EQ(call(u"Sum", {Variant(u"QTY"_s)}), Variant(2.5));
    // Records gathered into each cell: the packs' counts.
    TPackField packs[2];
    // Only the first column's pack holds records. The second has an empty pack and the third none
    // at all, and both count as empty, hence EmptyCount 2.
    packs[0].Count = 2;
    qtys[0]->Pack = &packs[0];
    qtys[1]->Pack = &packs[1];
    EXPECT_EQ(call(u"EmptyCount", {Variant(u"QTY"_s)}), Variant(2));
    EXPECT_EQ(call(u"QnRecs", {Variant(u"A.QTY"_s)}), Variant(2));
    EXPECT_EQ(call(u"QnRecs", {Variant(u"A.NONE"_s)}), Variant(0));
    VornBuildState().PackRecordCount = 4;
    EXPECT_EQ(call(u"QnRecs", {Variant(u""_s)}), Variant(4));
    // A text that is no number is the Variant's conversion error.
    qtys[2]->Value = Variant(u"abc"_s);
    EXPECT_THROW(call(u"Sum", {Variant(u"QTY"_s)}), EVariantTypeCastError);
}

TEST_F(VornFuncsReport, EqualityAcrossTheColumnsOfAField)
{
    const Variant qty(u"QTY"_s);
    const Variant yes(true);
    const Variant no(false);
    // With the first flag set, the Null is left out and 5 equals 5; without it, the Null counts as
    // a different value.
    setQtys({Variant(5), Variant::null(), Variant(5)});
    EXPECT_EQ(call(u"CheckEqualCols", {qty, yes, no}), Variant(true));
    EXPECT_EQ(call(u"CheckEqualCols", {qty, no, no}), Variant(false));
    // With no matching column nothing can differ, so the answer is true.
    EXPECT_EQ(call(u"CheckEqualCols", {Variant(u"NONE"_s), no, no}), Variant(true));
    // Packed: the packed texts compare, the values do not.
    for (TCol *col : qtys) {
        // All three columns get the same text, with the flag that marks it as made. The values set
        // next all differ, so the third argument alone decides between true and false.
        col->CellText = AnsiString("x");
        col->PackTextMade = true;
    }
    setQtys({Variant(1), Variant(2), Variant(3)});
    EXPECT_EQ(call(u"CheckEqualCols", {qty, no, yes}), Variant(true));
    EXPECT_EQ(call(u"CheckEqualCols", {qty, no, no}), Variant(false));

    // Over the columns reading the current column's field.
    const struct
    {
        // The arrays behind these lists live as long as cases, because cases is initialised
        // directly from the braces. A list copied out of a row does not extend that life.
        std::initializer_list<Variant> values;
        bool skipNulls;
        bool all;
        double mass;
        bool most;
    } cases[] = {
        {{Variant(1), Variant(1), Variant(1)}, false, true, 1.0, true},
        {{Variant(1), Variant(1), Variant(2)}, false, false, 2.0 / 3, true},
        {{Variant(1), Variant(2), Variant(2)}, false, false, 1.0 / 3, false},
        {{Variant(1), Variant::null(), Variant(1)}, true, true, 1.0, true},
        {{Variant(1), Variant::null(), Variant(1)}, false, false, 2.0 / 3, true},
        {{Variant::null(), Variant::null(), Variant::null()}, true, true, 1.0, true},
    };
    // The first QTY column is the current one, so the first value of each row is what the others
    // are measured against.
    VornBuildState().CurrentColumn = qtys[0];
    for (const auto &c : cases) {
        setQtys(c.values);
        const Variant skip(c.skipNulls);
        EXPECT_EQ(call(u"CheckEqualCurCols", {skip, no}), Variant(c.all));
        // The mass is the share of columns that hold the current column's value: for 1, 1, 2 it is
        // 2/3, for 1, 2, 2 it is 1/3. Skipped Nulls leave the divisor too, so 1, Null, 1 gives 2/2
        // with the flag and 2/3 without. When every value is skipped the mass is 1.
        EXPECT_DOUBLE_EQ(call(u"GetEqualMassCurCols", {skip, no}).toDouble(), c.mass);
        // True only above one half: 2/3 passes and 1/3 does not.
        EXPECT_EQ(call(u"CheckMaxEqualCurCols", {skip, no}), Variant(c.most));
    }
    // Ties are not a majority: 1, 1, 2, 2 with the current column holding 1.
    TCol *fourth = addCol("A", "QTY", 0, Variant(2));
    fourth->ValueField = &qtyField;
    // Sets just the three columns of qtys; the fourth keeps its 2, which makes the share 2/4,
    // exactly one half.
    setQtys({Variant(1), Variant(1), Variant(2)});
    EXPECT_EQ(call(u"CheckMaxEqualCurCols", {no, no}), Variant(false));
    // A column of another field is not counted.
    VornBuildState().CurrentColumn = bqty;
    EXPECT_EQ(call(u"CheckEqualCurCols", {no, no}), Variant(true));
    VornBuildState().CurrentColumn = nullptr;
    // Without a current column the answer is false, unlike CheckEqualCols, which says true when
    // its field matches nothing.
    EXPECT_EQ(call(u"CheckEqualCurCols", {no, no}), Variant(false));
    EXPECT_EQ(call(u"GetEqualMassCurCols", {no, no}), Variant(0.0));
    EXPECT_EQ(call(u"CheckMaxEqualCurCols", {no, no}), Variant(false));
}

TEST_F(VornFuncsReport, ValuesTextsAndDataSets)
{
    // FieldVal reads the record of the data set, not a column. That is why B.QTY comes back as the
    // float its field type calls for, though the column holds an integer.
    EXPECT_EQ(call(u"FieldVal", {Variant(u"NAME"_s)}), Variant(u"one"_s));
    EXPECT_EQ(call(u"FieldVal", {Variant(u"b.qty"_s)}), Variant(100.0));
    // Two kinds of miss: an unknown data set gives Null, while an unknown field of a known data
    // set leaves the result unassigned.
    EXPECT_TRUE(call(u"FieldVal", {Variant(u"ZZ.NAME"_s)}).isNull());
    EXPECT_TRUE(call(u"FieldVal", {Variant(u"A.NOPE"_s)}).isEmpty()) << "left as it was";
    EXPECT_EQ(call(u"ColVal", {Variant(u"QTY"_s)}), Variant(1));
    EXPECT_TRUE(call(u"ColVal", {Variant(u"C.QTY"_s)}).isNull());
    EXPECT_EQ(call(u"RecordCount", {Variant(u"a"_s)}), Variant(3));
    EXPECT_EQ(call(u"RecordCount", {Variant(u"look"_s)}), Variant(0));
    // An unknown data set answers -1, which keeps it apart from an empty one, and counts as being
    // at both its beginning and its end, so a loop that runs until the end stops at once.
    EXPECT_EQ(call(u"RecordCount", {Variant(u"ZZ"_s)}), Variant(-1));
    EXPECT_EQ(call(u"TableEOF", {Variant(u"ZZ"_s)}), Variant(true));
    EXPECT_EQ(call(u"TableBOF", {Variant(u"ZZ"_s)}), Variant(true));
    // Puts A on its first record, since the answer depends on where the data set stands.
    part.GetItem(0)->First();
    EXPECT_EQ(call(u"TableEOF", {Variant(u"A"_s)}), Variant(false));

    name->TrueText = "yes";
    // ColString gives the text the column would show, so a Null comes out as this replacement and
    // not as an empty text.
    name->NullText = "-";
    name->Value = Variant::null();
    EXPECT_EQ(call(u"ColString", {Variant(u"A.NAME"_s), Variant(-1)}), Variant(u"-"_s));
    EXPECT_EQ(call(u"ColString", {Variant(u"NONE"_s), Variant(-1)}), Variant(u""_s));

    VornBuildState().CurrentColumn = name;
    name->Value = Variant(u"v"_s);
    // Three distinct texts show which member each function reads: the value itself, PrevValue for
    // CurColValPrior and PackValue for CurColValNext.
    name->PrevValue = Variant(u"before"_s);
    name->PackValue = Variant(u"after"_s);
    EXPECT_EQ(call(u"CurColVal"), Variant(u"v"_s));
    EXPECT_EQ(call(u"CurColString", {Variant(-1)}), Variant(u"v"_s));
    EXPECT_EQ(call(u"CurColName"), Variant(u"NAME"_s));
    EXPECT_EQ(call(u"CurColIsNull"), Variant(false));
    EXPECT_EQ(call(u"CurColIsEmpty"), Variant(false)) << "not a cross column";
    EXPECT_EQ(call(u"CurColValPrior"), Variant(u"before"_s));
    EXPECT_EQ(call(u"CurColValNext"), Variant(u"after"_s));
    name->Value = Variant();
    EXPECT_EQ(call(u"CurColIsNull"), Variant(false)) << "an empty value is not Null";
    name->Value = Variant::null();
    EXPECT_EQ(call(u"CurColIsNull"), Variant(true));
}

TEST_F(VornFuncsReport, CrossCasesByPositionAndHeadValue)
{
    // South, at position 1 of the three cases, is the starting point for the displacements below.
    VornBuildState().CurrentColumn = qtys[1];
    const Variant qty(u"QTY"_s);
    EXPECT_TRUE(call(u"BodyColVal", {qty}).isNull()) << "its own case's value is Null";
    // Moves from the current column's case to its neighbour and takes the QTY column there: -1
    // reaches north with 1, and 1 reaches east with 2.5. Steps of 2 either way leave the list and
    // give Null.
    EXPECT_EQ(call(u"DisplaceBodyColVal", {Variant(-1), qty}), Variant(1));
    EXPECT_EQ(call(u"DisplaceBodyColVal", {Variant(1), qty}), Variant(2.5));
    EXPECT_TRUE(call(u"DisplaceBodyColVal", {Variant(2), qty}).isNull());
    EXPECT_TRUE(call(u"DisplaceBodyColVal", {Variant(-2), qty}).isNull());
    // B.QTY exists as a column but is no body column of this case, so the lookup ends in Null.
    EXPECT_TRUE(call(u"BodyColVal", {Variant(u"B.QTY"_s)}).isNull());
    // The first argument is the index of the condition within a case, counted from 0. Each case
    // here has just one, so 1 and -1 give Null, as does a head value that no case holds.
    EXPECT_EQ(call(u"ColValByHeadVal", {Variant(0), Variant(u"east"_s), qty}), Variant(2.5));
    EXPECT_EQ(call(u"ColValByHeadVal", {Variant(0), Variant(u"north"_s), Variant(u"a.qty"_s)}),
        Variant(1));
    EXPECT_TRUE(call(u"ColValByHeadVal", {Variant(0), Variant(u"west"_s), qty}).isNull());
    EXPECT_TRUE(call(u"ColValByHeadVal", {Variant(1), Variant(u"east"_s), qty}).isNull());
    EXPECT_TRUE(call(u"ColValByHeadVal", {Variant(-1), Variant(u"east"_s), qty}).isNull());
    // Reads the head value from the current column's own case, with the same index rule.
    EXPECT_EQ(call(u"CurColHeadVal", {Variant(0)}), Variant(u"south"_s));
    EXPECT_TRUE(call(u"CurColHeadVal", {Variant(1)}).isNull());
    EXPECT_TRUE(call(u"CurColHeadVal", {Variant(-1)}).isNull());
    EXPECT_EQ(call(u"CurColIsEmpty"), Variant(true)) << "no record went into it";

    // Kind 0 the visible number, 1 the shown cross body columns up to it, 2 the active entries
    // up to its own (the filler east is not counted); any other kind leaves the result.
    qtys[1]->VisibleNo = 6;
    // Hiding north separates the kinds: seen from east, kind 1 counts south and east, which is 2,
    // and seen from south it counts 1. Kind 2 goes by Active and not by Shown, so north still
    // counts there and south gives 2.
    qtys[0]->Shown = false;
    VornBuildState().CurrentColumn = qtys[2];
    qtys[2]->VisibleNo = 9;
    EXPECT_EQ(call(u"CurColNum", {Variant(0)}), Variant(9));
    EXPECT_EQ(call(u"CurColNum", {Variant(1)}), Variant(2));
    EXPECT_EQ(call(u"CurColNum", {Variant(2)}), Variant(2));
    VornBuildState().CurrentColumn = qtys[1];
    EXPECT_EQ(call(u"CurColNum", {Variant(1)}), Variant(1));
    EXPECT_EQ(call(u"CurColNum", {Variant(2)}), Variant(2));
    EXPECT_TRUE(call(u"CurColNum", {Variant(5)}).isEmpty());
}

TEST_F(VornFuncsReport, RowAndGroupNumbersAndLevelCounts)
{
    // The PP family reads the row numbers and the GP family the group numbers of the given level.
    // Level 0 has untouched counters, which gives the last row its 0.
    const struct
    {
        const char16_t *name;
        int level;
        int expected;
    } counters[] = {{u"PP", 1, 7}, {u"ExistPP", 1, 6}, {u"VisiblePP", 1, 5}, {u"GP", 1, 4},
        {u"ExistGP", 1, 3}, {u"VisibleGP", 1, 2}, {u"PP", 0, 0}};
    for (const auto &c : counters)
        EXPECT_EQ(call(c.name, {Variant(c.level)}), Variant(c.expected))
            << QString::fromUtf16(c.name).toStdString();
    // There are two levels, so 2 is the first index past the end. A level outside the list gives
    // Null, where a valid level with nothing counted gives 0.
    for (int level : {-1, 2, 100})
        EXPECT_TRUE(call(u"GP", {Variant(level)}).isNull()) << level;

    EXPECT_EQ(call(u"CurLevel"), Variant(1));
    // Outside a head the row counts come from the group at the current level, the same numbers PP
    // and its relatives return for level 1.
    EXPECT_EQ(call(u"CurRowCount"), Variant(7));
    EXPECT_EQ(call(u"CurRowExistCount"), Variant(6));
    EXPECT_EQ(call(u"CurRowVisibleCount"), Variant(5));
    groupRun.InHead = true; // a head counts the rows of the group whose totals it shows
    EXPECT_EQ(call(u"CurRowCount"), Variant(11));
    EXPECT_EQ(call(u"CurRowExistCount"), Variant(10));
    EXPECT_EQ(call(u"CurRowVisibleCount"), Variant(9));

    // Index 1 matches CurrentLevel, the entry the functions below read; at() throws if the column
    // has no totals for that level.
    TTtlSum &total = qtys[0]->LevelTotals.at(1);
    total.ExistCount = 4;
    total.NotNullCount = 3;
    total.NotZeroCount = 2;
    VornBuildState().CurrentColumn = qtys[0];
    EXPECT_EQ(call(u"CurColExistVals"), Variant(4));
    EXPECT_EQ(call(u"CurColNotNullVals"), Variant(3));
    EXPECT_EQ(call(u"CurColNotZeroVals"), Variant(2));
    EXPECT_EQ(call(u"ColExistVals", {Variant(u"A.QTY"_s)}), Variant(4));
    // A missing column gives Null, while an existing column with nothing counted gives 0.
    EXPECT_TRUE(call(u"ColNotNullVals", {Variant(u"A.NONE"_s)}).isNull());
    VornBuildState().CurrentColumn = qtys[1];
    // The BodyCol functions look in the current column's own case. South's totals were never
    // filled, so the answer is 0, although north's column of the same field counted 4.
    EXPECT_EQ(call(u"BodyColExistVals", {Variant(u"QTY"_s)}), Variant(0));
    VornBuildState().CurrentColumn = qtys[0];
    EXPECT_EQ(call(u"BodyColNotZeroVals", {Variant(u"QTY"_s)}), Variant(2));
    // A level beyond the column's totals must give 0 and not an index error.
    groupRun.CurrentLevel = 5;
    EXPECT_EQ(call(u"CurColExistVals"), Variant(0));
}

TEST_F(VornFuncsReport, VariablesSheetsAndReports)
{
    TVornPars pars(nullptr, &run);
    // The run only borrows the variables. The pointer is taken back before the local pars ends,
    // because run is a fixture member and lives longer.
    run.Pars = &pars;
    TDef &x = pars.Defs.SetVar("Region", toAnsi(u"Север"), vkUser, true);
    // Names of variables are matched with their case, unlike the field and data set names in the
    // other tests.
    EXPECT_EQ(call(u"VarExist", {Variant(u"Region"_s)}), Variant(true));
    EXPECT_EQ(call(u"VarExist", {Variant(u"REGION"_s)}), Variant(false)) << "case counts";
    EXPECT_EQ(call(u"VarExist", {Variant(u"Other"_s)}), Variant(false));
    EXPECT_EQ(call(u"VarVal", {Variant(u"Region"_s)}), Variant(u"Север"_s));
    EXPECT_EQ(call(u"VarVal", {Variant(u"Other"_s)}), Variant(u""_s));
    // Stays an empty text until a variable is marked as the current one, which happens in the next
    // step.
    EXPECT_EQ(call(u"ChangedVar"), Variant(u""_s));
    pars.Defs.SetCurrentVar(&x);
    EXPECT_EQ(call(u"ChangedVar"), Variant(u"Region"_s));
    run.Pars = nullptr;

    // The number of the report being built is one more than the reports already listed: none gives
    // 1, and the two added below give 3.
    EXPECT_EQ(call(u"ReportNum"), Variant(1));
    AddReport(run.Reports, "a.txt", "", "a", true, rtText);
    AddReport(run.Reports, "b.txt", "", "b", true, rtText);
    EXPECT_EQ(call(u"ReportNum"), Variant(3));
    EXPECT_EQ(call(u"SheetNum"), Variant(1));
    VornBuildState().FirstPageWidth = 80;
    // With only FirstPageWidth set in the build state, the width for sheet 3 comes from there.
    EXPECT_EQ(call(u"WdTab", {Variant(3)}), Variant(80));
}

// Outside a run every report function gives its neutral value.
TEST_F(VornFuncsReport, OutsideARunTheNeutralValues)
{
    // Only this pointer is cleared; the build state stays filled. The neutral answers therefore
    // show that the functions check for a running report before they look at columns, groups or
    // data sets.
    RunningReport = nullptr;
    const Variant f(u"QTY"_s);
    const Variant no(false);
    // The neutral value depends on the kind of answer: 0 for sums and counts, Null for values, -1
    // for the level and the record count, and true for TableEOF.
    const struct
    {
        const char16_t *name;
        std::initializer_list<Variant> args;
        Variant expected;
    } cases[] = {
        {u"Sum", {f}, Variant(0.0)},
        {u"NotNullCount", {f}, Variant(0)},
        {u"CheckEqualCols", {f, no, no}, Variant(true)},
        {u"CheckEqualCurCols", {no, no}, Variant(false)},
        {u"ColVal", {f}, Variant::null()},
        {u"FieldVal", {f}, Variant::null()},
        {u"CurColVal", {}, Variant::null()},
        {u"ColString", {f, Variant(-1)}, Variant(u""_s)},
        {u"CurRowCount", {}, Variant(0)},
        {u"CurLevel", {}, Variant(-1)},
        {u"PP", {Variant(1)}, Variant::null()},
        {u"QnRecs", {Variant(u""_s)}, Variant(0)},
        {u"RecordCount", {Variant(u"A"_s)}, Variant(-1)},
        {u"TableEOF", {Variant(u"A"_s)}, Variant(true)},
        {u"ReportNum", {}, Variant(1)},
        {u"SheetNum", {}, Variant(1)},
        {u"VarVal", {f}, Variant(u""_s)},
        {u"CurColNotZeroVals", {}, Variant(0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(call(c.name, c.args), c.expected) << QString::fromUtf16(c.name).toStdString();
}

// A run with the build's share: the functions read its current part's columns, levels and data
// sets, and the run's grouping state, where the build state names none.
TEST(VornFuncsRun, TheRunsOwnListsStandInForAnEmptyBuildState)
{
    // Installed before the run is created and taken away after it is destroyed; the inner block
    // exists to keep that order.
    InstallBuildRun();
    {
        TRF run;
        RunningReport = &run;
        TReportPart &part = CurPart(run);
        // The build state is not touched in this test, so these columns can be reached only
        // through the run's current part.
        TCols &cols = *part.List<TCols>(TPartList::Cols);
        for (const Variant &value : {Variant(2), Variant(5)}) {
            TCol *col = cols.Add();
            col->Alias = AnsiString("A");
            col->FieldName = AnsiString("QTY");
            col->Value = value;
        }
        TGroupBys &groups = *part.List<TGroupBys>(TPartList::Groups);
        // The part brings its first grouping level with it. The check is fatal because the next
        // line uses that level.
        ASSERT_GE(groups.Count(), 1);
        groups.GetItem(0)->RowNoAll = 12;
        // Points CurLevel and CurRowCount at the level whose row number was just set to 12.
        BuildRun(run).GroupRun.CurrentLevel = 0;
        TVornData *a = PartDatas(part).AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("ID", ftInteger, 5);
        a->AddRecordText("1");
        a->AddRecordText("2");
        a->Open();
        EXPECT_EQ(call(u"Sum", {Variant(u"QTY"_s)}), Variant(7.0));
        EXPECT_EQ(call(u"PP", {Variant(0)}), Variant(12));
        EXPECT_EQ(call(u"CurLevel"), Variant(0));
        EXPECT_EQ(call(u"CurRowCount"), Variant(12));
        EXPECT_EQ(call(u"RecordCount", {Variant(u"a"_s)}), Variant(2));
        // The data set stands on its first record after Open, so the answer is 1 and not 2, as a
        // 64-bit integer.
        EXPECT_EQ(call(u"FieldVal", {Variant(u"ID"_s)}), Variant(std::int64_t(1)));
        // Cleared while run still exists, so the global is not left pointing at a destroyed
        // report.
        RunningReport = nullptr;
    }
    SetRunExtensionFactory(nullptr);
}

// Through the script engine: the running report is what the functions read.
TEST_F(VornFuncsScript, ReportFunctionsReadTheRunningReport)
{
    TRF report;
    TCols cols(&report, 1);
    for (const Variant &value : {Variant(1), Variant::null(), Variant(2.5)}) {
        TCol *col = cols.Add();
        col->Alias = AnsiString("A");
        col->FieldName = AnsiString("QTY");
        col->Value = value;
    }
    // The columns already exist but nothing refers to them yet, so the sum is 0. The next two
    // lines connect them, and the same script then gives 3.5.
    EXPECT_EQ(run(u"Sum('QTY')"_s), "0\n") << "outside a run";
    RunningReport = &report;
    VornBuildState().Cols = &cols;
    EXPECT_EQ(run(u"Sum('QTY')"_s), "3.5\n");
    // Packs two counts into one number: 2 * 10 + 1 = 21. The second name is in lower case and
    // still matches.
    EXPECT_EQ(run(u"NotNullCount('QTY') * 10 + NullCount('qty')"_s), "21\n");
    // With the Null skipped, 1 and 2.5 remain and differ, so the result is False.
    EXPECT_EQ(run(u"CheckEqualCols('QTY', True, False)"_s), "False\n");
    // Registered again, every name is kept by its first registration.
    EXPECT_NO_THROW(RegisterReportFunctions());
    EXPECT_EQ(run(u"LeadZero(3, 7)"_s), "007\n");
}

} // namespace vornfuncstest
