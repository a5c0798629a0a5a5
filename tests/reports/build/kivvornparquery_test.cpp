/*
 * Runs report key texts such as -REPQ, -OPEN, -REC, -LINK and -TOTAL through the key engine and
 * checks the tables, settings and recorded arguments they leave behind. The fixture builds one
 * table of key procedures and installs the global hooks a run needs; run() then executes a text,
 * collects its messages and hands the live TRF to a callback. The tests mostly copy what they want
 * out of the run inside that callback and compare it afterwards. Tables are turned into short
 * texts, so a whole table can be checked with one comparison.
 */
#include "env/trootenv.h"
#include "keytextrun.h"
#include "platform/core/codepage.h"
#include "platform/db/tmemdataset.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_dataread.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornrepclasses.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace parquerytest {

// COLSIF's own handler belongs to the column keys; here it only records, as that one does.
void colsIfProbe(TRF *run)
{
    PrepareKeyArgs(*run, 0, true);
}

void probeFamily(TKeyProcArray &procs)
{
    procs[keyColsIf].Start = colsIfProbe;
}

// A table's fields as "NAME:type:width" and its records as the texts of their values.
std::string fieldsOf(const TVornData &data)
{
    std::string text;
    for (int i = 0; i < data.Fields.Count(); ++i) {
        const TVornField &field = *data.Fields.GetItem(i);
        if (i)
            text += ' ';
        text += field.FieldName;
        text += ':';
        // The type is printed as its enum number. In the cases below the letters come out as s 1,
        // i 3, b 5, f 6 and d 11, so renumbering that enum breaks the expected texts.
        text += std::to_string(int(field.FieldType));
        text += ':';
        text += std::to_string(field.DisplayWidth);
    }
    return text;
}

std::string recordsOf(const TVornData &data)
{
    std::string text;
    if (!data.Records)
        return "<none>";
    for (const TVornRecord &record : data.Records->Items) {
        text += "[";
        for (std::size_t i = 0; i < record.Values.size(); ++i) {
            const Variant &value = record.Values[i];
            if (i)
                text += '|';
            text += value.isNull() || value.isEmpty() ? std::string("null")
                                                      : toAnsi(value.toString());
        }
        text += "]";
    }
    return text;
}

// The hooks set here are global, so each test installs them and takes them down again. The
// fixture's name hides the function kiv::DataKeys inside the tests, which therefore write kiv:: in
// front of it.
class DataKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SET runs its value through the script engine.
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        const TKeyProcRegistration families[]
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFlowKeys, RegisterDataKeys,
                RegisterTotalKeys, RegisterDataReadKeys, probeFamily};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
        InstallFieldRefResolver();
    }
    void TearDown() override
    {
        // Undoes SetUp from its end backwards: the resolver and the expander go before the run
        // factory, and the declaration model before the root environment.
        SetFormatFieldResolver(nullptr);
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
        VornStopped = false;
    }

    // Returns whether the text ran without an error. The callback may be empty, and it is called
    // for a failed run too, as the test for error 19 shows, so reaching it is no proof of success.
    bool run(const std::string &text, const std::function<void(TRF &)> &inspect)
    {
        return reporttest::RunKeyText(m_procs, text, messages, inspect);
    }

    QStringList messages;

private:
    TKeyProcArray m_procs {};
};

TEST(DataKeyFamilies, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration data[] = {RegisterDataKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(data), DataKeyRows()), std::vector<std::string>());
    const TKeyProcRegistration totals[] = {RegisterTotalKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(totals), TotalKeyRows()), std::vector<std::string>());
}

// In the first case "Sum f" splits into the name Sum and the letter f, giving type 6 and width 3,
// and the VALS text 1.5 becomes a value whose own text has a comma, 1,5. Values are matched to
// fields by position.
TEST_F(DataKeys, HandMadeTablesTakeTheirFieldsFromTheListAndARecordPerVals)
{
    const struct
    {
        const char *fields;
        const char *vals;
        std::string wantFields;
        std::string wantRecords;
    } cases[] = {
        // name, type letter after the last blank, width the name's length
        {"Name s, Sum f, Day d", "Ivan, 1.5, 02.01.2024", "Name:1:4 Sum:6:3 Day:11:3",
            "[Ivan|1,5|02.01.2024]"},
        {"Summa", "x", "Summa:1:5", "[x]"},
        {"Id I,Ok B", "7,True", "Id:3:2 Ok:5:2", "[7|True]"},
        // a type word of several letters is part of the name
        {"Name xx", "a", "Name xx:1:7", "[a]"},
        // an empty item and an item of blanks only: nameless text fields of width 1
        {"a s,,b i", "p,q,3", "a:1:1 :1:1 b:3:1", "[p|q|3]"},
        {"   ", "z", ":1:1", "[z]"},
        // missing values are cleared, extra ones ignored
        {"a s, b i", "only", "a:1:1 b:3:1", "[only|null]"},
        {"a s", "one, two, three", "a:1:1", "[one]"},
    };
    for (const auto &c : cases) {
        std::string fields;
        std::string records;
        std::string alias;
        int kind = -1;
        // Both texts go between double quotes in the key line, so a case must not contain a double
        // quote itself.
        const std::string text
            = std::string("-REPQ \"\" FIELDS \"") + c.fields + "\" VALS \"" + c.vals + "\"";
        EXPECT_TRUE(run(text,
            [&](TRF &rf) {
                TVornDatas &datas = PartDatas(CurPart(rf));
                // An ASSERT here leaves only the lambda. The variables outside then keep their
                // start values, and the comparisons after the run fail as well.
                ASSERT_EQ(datas.Count(), 1);
                fields = fieldsOf(*datas.GetItem(0));
                records = recordsOf(*datas.GetItem(0));
                alias = datas.GetItem(0)->Alias;
                kind = int(datas.GetItem(0)->Kind);
                EXPECT_EQ(rf.ReportQueryCount, 1);
            }))
            << text << messages.join(u'\n').toStdString();
        EXPECT_EQ(fields, c.wantFields) << text;
        EXPECT_EQ(records, c.wantRecords) << text;
        EXPECT_EQ(alias, "A") << text;
        EXPECT_EQ(kind, int(rdtHandle)) << text;
    }
}

// -SQLTIMEOUT 45 followed by -SQLTIMEOUT x still gives 45, so a value that is no number leaves the
// earlier one in force. For RefreshLevel, eachrec gives -1, 2 gives 2, and both never and a
// missing REFRESHBY give -2.
TEST_F(DataKeys, SubKeysAndSettingsReachTheRunAndTheDataSet)
{
    const struct
    {
        const char *text;
        std::string want; // DBName SQLTimeout (300 by default) RefreshLevel skip-formula
    } cases[] = {
        {"-DB Sales user secret -REPQ \"\" FIELDS \"a s\"", "Sales 300 -2 0"},
        {"-DBQ Other -SQLTIMEOUT 45 -SQLTIMEOUT x -REPQ \"\" FIELDS \"a s\"", "Other 45 -2 0"},
        {"-REPQ \"\" FIELDS \"a s\" REFRESHBY eachrec", "KIV 300 -1 0"},
        {"-REPQ \"\" FIELDS \"a s\" REFRESHBY 2 SKIPRECORDS \"1 = 1\"", "KIV 300 2 1"},
        {"-REPQ \"\" FIELDS \"a s\" REFRESHBY never", "KIV 300 -2 0"},
    };
    for (const auto &c : cases) {
        std::string got;
        EXPECT_TRUE(run(c.text,
            [&](TRF &rf) {
                TVornData &data = *PartDatas(CurPart(rf)).GetItem(0);
                got = rf.DBName + " " + std::to_string(rf.SQLTimeout) + " "
                    + std::to_string(data.RefreshLevel) + " "
                    + std::to_string(bool(data.SkipFormula));
            }))
            << c.text << messages.join(u'\n').toStdString();
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST_F(DataKeys, ShowAllLogsAnEmptyLineForEachMainQuery)
{
    // The lines the log has between "a" and "b".
    const auto between = [this](const std::string &keys) {
        run("-MES a " + keys + " -MES b", {});
        // indexOf finds the first match, so this relies on messages holding only the lines of the
        // latest run. With a at 2 and b at 4 the result is 1, the lines strictly between them.
        return messages.indexOf(u"b") - messages.indexOf(u"a") - 1;
    };
    const int plain = between("-SHOWING All");
    EXPECT_EQ(between("-SHOWING All -REPQ \"\" FIELDS \"x s\""), plain + 1);
    EXPECT_EQ(between("-REPQ \"\" FIELDS \"x s\""), between(""));
}

// FIELDS "b i" replaces the field a of the same block, while the second -REPQ adds a data set.
// Both get the letter A, because the letter moves on with -LINK and there is none between them.
TEST_F(DataKeys, ASecondDefinitionInOneBlockRedefinesItsDataSet)
{
    std::string seen;
    EXPECT_TRUE(run(
        "-REPQ \"\" FIELDS \"a s\" FIELDS \"b i\" VALS 4 -REPQ \"\" FIELDS \"c s\"", [&](TRF &rf) {
            TVornDatas &datas = PartDatas(CurPart(rf));
            for (int i = 0; i < datas.Count(); ++i)
                seen += datas.GetItem(i)->Alias + "=" + fieldsOf(*datas.GetItem(i)) + " ";
        }));
    EXPECT_EQ(seen, "A=b:3:1 A=c:1:1 ");
}

// The letter is reported in upper case, x as X. This error belongs to FIELDS; a type letter that
// FIELDSFROM does not know becomes text instead.
TEST_F(DataKeys, AnUnknownTypeLetterEndsTheRunWithError19)
{
    bool reachedEnd = false;
    EXPECT_FALSE(
        run("-REPQ \"\" FIELDS \"Id i, Summa x\" -MES after", [&](TRF &) { reachedEnd = true; }));
    EXPECT_TRUE(reachedEnd);
    const QString all = messages.join(u'\n');
    EXPECT_TRUE(all.contains(u"Для поля Summa указан неизвестный тип X")) << all.toStdString();
    EXPECT_FALSE(all.contains(u"after")) << all.toStdString();
}

// The list reads "f0 i,f1 i,...,f9999 i" and is 78,889 characters long, so the test covers a very
// long key argument as well as a table with many fields.
TEST_F(DataKeys, TenThousandFieldsAreDefined)
{
    std::string list;
    for (int i = 0; i < 10000; ++i) {
        if (i)
            list += ',';
        list += 'f';
        list += std::to_string(i);
        list += " i";
    }
    int count = 0;
    EXPECT_TRUE(run("-OPEN T \"\" FIELDS \"" + list + "\"",
        [&](TRF &rf) { count = RunDatas(rf).FindByAlias("T")->Fields.Count(); }));
    EXPECT_EQ(count, 10000);
}

// HandleQuery makes a table of FIELDS in memory although the key has SQL; without it the SQL is
// a query (which, with no data-set factory here, fails and ends the run).
TEST_F(DataKeys, HandleQueryDecidesBetweenAQueryAndAHandMadeTable)
{
    int kind = -1;
    EXPECT_TRUE(run("-SET HandleQuery True -REPQ \"select 1\" FIELDS \"n i\" VALS 5", [&](TRF &rf) {
        kind = int(PartDatas(CurPart(rf)).GetItem(0)->Kind);
    })) << messages.join(u'\n').toStdString();
    EXPECT_EQ(kind, int(rdtHandle));
    EXPECT_FALSE(run("-REPQ \"select 1\" FIELDS \"n i\" VALS 5 -MES after", {}));
    EXPECT_FALSE(messages.join(u'\n').contains(u"after"));
}

// The table starts on its first record and -INSERT does not move it, so the two steps forward show
// two and three, and First goes back to one. Aliases match in either case (-INSERT t reaches T).
// -REC, -INSERT and -CLOSE on an unknown alias let the run go on to done.
TEST_F(DataKeys, NamedTablesAreFilledMovedReopenedAndClosed)
{
    std::string records;
    std::string shown;
    bool sameDataSet = false;
    bool closed = false;
    EXPECT_TRUE(run("-OPEN T \"\" FIELDS \"ID i, NAME s\" VALS \"1, one\" VALS \"2, two\" "
                    "-INSERT t \"3, three\" -REC T Next -MES \"at [*T.NAME]\" "
                    "-REC T СледующаяЗапись -MES \"at [*T.NAME]\" -REC T First "
                    "-MES \"at [*T.NAME]\" -REC NOSUCH Next -INSERT NOSUCH \"9, nine\" "
                    "-CLOSE nosuch -MES done",
        [&](TRF &rf) {
            TVornData *data = RunDatas(rf).FindByAlias("T");
            ASSERT_NE(data, nullptr);
            records = recordsOf(*data);
        }));
    shown = messages.join(u'|').toStdString();
    EXPECT_EQ(records, "[1|one][2|two][3|three]");
    EXPECT_NE(shown.find("at two||at three||at one"), std::string::npos) << shown;
    EXPECT_NE(shown.find("done"), std::string::npos) << shown;

    // OPEN of an alias already open takes the same data set; CLOSE (any case) frees it.
    EXPECT_TRUE(
        run("-OPEN T \"\" FIELDS \"A s\" VALS x -OPEN t \"\" FIELDS \"B i\" VALS 4", [&](TRF &rf) {
            TVornDatas &datas = RunDatas(rf);
            // One entry in the list shows that the second -OPEN reused the first; its fields and
            // records are then just those of the new definition.
            sameDataSet = datas.Count() == 1;
            records = fieldsOf(*datas.GetItem(0)) + " " + recordsOf(*datas.GetItem(0));
        }));
    EXPECT_TRUE(sameDataSet);
    EXPECT_EQ(records, "B:3:1 [4]");
    EXPECT_TRUE(run("-OPEN T \"\" FIELDS \"A s\" -CLOSE t",
        [&](TRF &rf) { closed = RunDatas(rf).FindByAlias("T") == nullptr; }));
    EXPECT_TRUE(closed);
}

// Each record of DEF gives one field, with the templates expanded on that record: Code, i, no, 5
// becomes a field of type 3, not nullable, with length 5 and filter fCode. Yes counts as true, no
// and OFF as false, and the length x becomes 0. The display width is 1 here, not the length of the
// name as with FIELDS. M, whose source table is unknown, gets no fields.
TEST_F(DataKeys, FieldsFromMakesOneFieldPerRecordOfAnotherTable)
{
    std::string fields;
    std::string details;
    const char *text
        = "-OPEN DEF \"\" FIELDS \"FNAME s, FTYPE s, NUL s, LEN s\" "
          "VALS \"Code, i, no, 5\" VALS \"Title, q, Yes, 20\" VALS \"Flag, b, OFF, x\" "
          "-OPEN T \"\" FIELDSFROM DEF NAME \"[*DEF.FNAME]\" TYPE \"[*DEF.FTYPE]\" "
          "NULLABLE \"[*DEF.NUL]\" VALUELEN \"[*DEF.LEN]\" FILTER \"f[*DEF.FNAME]\" "
          "VALS \"12, text, True\" "
          "-OPEN M \"\" FIELDSFROM NOSUCH NAME \"[*NOSUCH.X]\"";
    EXPECT_TRUE(run(text, [&](TRF &rf) {
        ASSERT_NE(RunDatas(rf).FindByAlias("T"), nullptr);
        TVornData &data = *RunDatas(rf).FindByAlias("T");
        fields = fieldsOf(data) + " " + recordsOf(data);
        for (int i = 0; i < data.Fields.Count(); ++i) {
            const TVornField &field = *data.Fields.GetItem(i);
            details += std::to_string(field.Nullable) + "/" + std::to_string(field.ValueLength)
                + "/" + field.Filter + " ";
        }
        EXPECT_EQ(RunDatas(rf).FindByAlias("M")->Fields.Count(), 0);
    })) << messages.join(u'\n').toStdString();
    // an unknown type letter gives text, no error
    EXPECT_EQ(fields, "Code:3:1 Title:1:1 Flag:5:1 [12|text|True]");
    EXPECT_EQ(details, "0/5/fCode 1/20/fTitle 0/0/fFlag ");
}

// FindDataByName answers true when the name is the letter of a data set the part has. With false
// it may still have found a named table, so a caller has to test the pointer too: B gives false
// and the table B, C gives false and null.
TEST_F(DataKeys, RunFindsPartDataSetsByLetterAndReportOnesByName)
{
    // One part data set (A) and two named tables, one of them named B.
    const char *text = "-REPQ \"\" FIELDS \"N i\" VALS 1 "
                       "-OPEN B \"\" FIELDS \"X s\" VALS x -OPEN T \"\" FIELDS \"Y s\" VALS y";
    const struct
    {
        const char *name;
        bool letter; // answered true: a data set of the part by position
        const char *want; // "part", a named table's alias, or "" for none
    } cases[] = {
        {"A", true, "part"},
        {"a", true, "part"},
        // beyond the part's last data set: a name like any other
        {"B", false, "B"},
        {"t", false, "T"},
        {"C", false, ""},
        {"NOSUCH", false, ""},
        {"", false, ""},
        {"AB", false, ""},
    };
    for (const auto &c : cases) {
        bool letter = !c.letter;
        std::string got = "<unset>";
        std::string shown = "<unset>";
        EXPECT_TRUE(run(text, [&](TRF &rf) {
            // The dialog keys reach the data set behind a report table; two tables get one
            // (the tables own and free them).
            TDataSet *partSet = TMemDataSet::Create(nullptr);
            TDataSet *namedSet = TMemDataSet::Create(nullptr);
            TVornData *part = PartDatas(CurPart(rf)).GetItem(0);
            part->SetDataSet(partSet);
            RunDatas(rf).FindByAlias("T")->SetDataSet(namedSet);
            TVornData *data = part; // overwritten by the lookup
            letter = rf.FindDataByName(c.name, data);
            got = !data ? "" : data == part ? "part" : data->Alias;
            // Gives the TDataSet behind a table, not the table. B was given none above, so it
            // yields null here although FindDataByName finds its table.
            const TDataSet *set = rf.Extension()->FindPartDataSet(rf, c.name);
            shown = !set ? "" : set == partSet ? "A" : set == namedSet ? "T" : "other";
        })) << messages.join(u'\n').toStdString();
        EXPECT_EQ(letter, c.letter) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
        // By alias only, ignoring case: the part's table is named "A"; the letter rule is unused.
        const std::string upper = QString::fromLatin1(c.name).toUpper().toStdString();
        EXPECT_EQ(shown, upper == "A" || upper == "T" ? upper : std::string()) << c.name;
    }

    // A run without the build's share knows no data sets.
    SetRunExtensionFactory(nullptr);
    TRF bare;
    TVornData stray;
    TVornData *data = &stray;
    EXPECT_FALSE(bare.FindDataByName("A", data));
    EXPECT_EQ(data, nullptr);
}

// Each link is written as the two list sizes, FieldCount, and the first name of one list joined to
// the last of the other. Lists of 12 and 11 names are both cut to 10, and "1" with "10" gives the
// 110 at the end. The two links raise the query count from 1 to 3, which makes the next query C,
// the third letter.
TEST_F(DataKeys, LinkStoresTheKeyFieldsAndAnnouncesTheNextQuery)
{
    std::vector<std::string> seen;
    EXPECT_TRUE(run("-LINK \"a, b\" \"c,d,e\" -LINK \"1,2,3,4,5,6,7,8,9,10,11,12\" "
                    "\"1,2,3,4,5,6,7,8,9,10,11\" -REPQ \"\" FIELDS \"x s\"",
        [&](TRF &rf) {
            TReportPart &part = CurPart(rf);
            seen.push_back(std::to_string(part.MainQueryCount));
            for (const TPartLink &link : part.Links)
                seen.push_back(std::to_string(link.Fields1.size()) + "/"
                    + std::to_string(link.Fields2.size()) + "/" + std::to_string(link.FieldCount)
                    + "/" + link.Fields1.front() + link.Fields2.back());
            seen.push_back(PartDatas(part).GetItem(0)->Alias);
        }));
    EXPECT_EQ(seen, (std::vector<std::string> {"3", "2/3/3/ae", "10/10/10/110", "C"}));
}

// An entry prints as key, three texts and flag, so an empty third text shows as two blanks. [%k]
// is already expanded to Sum in the recorded entry, and the LEVEL number lands in the flag of its
// own -COLSIF. The -1 of -TOTALLEVEL is taken as an argument in spite of its dash.
TEST_F(DataKeys, TotalKeysRecordTheirArgumentsInKeyOrder)
{
    std::vector<std::string> entries;
    EXPECT_TRUE(run("-COLSIF X 0 0 LEVEL 3 -SET k \"'Sum'\" -TOTAL \"Sum1,Sum2\" \"[%k]\" "
                    "-TOTAL Sum2 Количество -TOTALLEVEL Sum1 -1 -COLSIF \"A,B\" 1 2 LEVEL 1",
        [&](TRF &rf) {
            TprepArgsKeys &list = BuildRun(rf).PrepArgs;
            for (int i = 0; i < list.Count(); ++i) {
                const TprepArgsKey &e = list.GetItem(i);
                entries.push_back(std::string(KeyMemberName(e.PrepKeyNo)) + " "
                    + fromAnsi(e.PrepText1 + " " + e.PrepText2 + " " + e.PrepText3).toStdString()
                    + " " + std::to_string(e.PrepFlag));
            }
        }));
    EXPECT_EQ(entries,
        (std::vector<std::string> {"keyColsIf X 0 0 3", "keyTotal Sum1,Sum2 Sum  0",
            "keyTotal Sum2 Количество  0", "keyTotalLevel Sum1 -1  0", "keyColsIf A,B 1 2 1"}));
}

TEST_F(DataKeys, LevelWithoutARecordedEntryChangesNothing)
{
    int count = -1;
    EXPECT_TRUE(run("-COLSIF X 0 0 LEVEL 3", [&](TRF &rf) {
        // With the list emptied there is no last entry to take the level, and the call must not
        // add one.
        BuildRun(rf).PrepArgs.Clear();
        SetLastPrepArgLevel(rf, 5);
        count = BuildRun(rf).PrepArgs.Count();
    }));
    EXPECT_EQ(count, 0);
}

TEST_F(DataKeys, ReadFileFillsTheTableTheBlockDefined)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("d.dat"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("a=1;b=x;a=2;b=y;");
    // Closing writes out what QFile still buffers, so the bytes are in the file before the run
    // reads it.
    out.close();
    // FORMAT gives the shape of one cell: name, equals sign, value, semicolon. ByName sends each
    // value to the field of that name, so the four cells of a=1;b=x;a=2;b=y; make two records of
    // two fields.
    const std::string readKeys = " READFILE \"" + file.toStdString()
        + "\" FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\"";
    const struct
    {
        const char *name;
        std::string text;
        std::string wantRecords;
        std::string wantLastErr;
    } cases[] = {
        {"a hand-made table of REPQ", "-REPQ \"\" FIELDS \"a i, b s\"" + readKeys, "[1|x][2|y]",
            ""},
        {"a hand-made table of OPEN", "-OPEN t \"\" FIELDS \"a i, b s\"" + readKeys, "[1|x][2|y]",
            ""},
        {"a missing file reads as empty data",
            "-REPQ \"\" FIELDS \"a i, b s\" READFILE \""
                + dir.filePath(QStringLiteral("none.dat")).toStdString()
                + "\" FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\"",
            "", ""},
    };
    for (const auto &c : cases) {
        // The start texts differ from the expected values, since an empty text is a valid result:
        // a missing file has to leave a record list without records and an empty LastErrText.
        std::string records = "<not run>";
        std::string lastErr = "<not set>";
        EXPECT_TRUE(run(c.text,
            [&](TRF &rf) {
                TVornData *data = kiv::DataKeys(rf).CurData;
                ASSERT_NE(data, nullptr);
                records = recordsOf(*data);
                lastErr = rf.Pars->Defs.GetVar("LastErrText");
            }))
            << c.name << messages.join(u'\n').toStdString();
        EXPECT_EQ(records, c.wantRecords) << c.name;
        EXPECT_EQ(lastErr, c.wantLastErr) << c.name;
    }
}

} // namespace parquerytest
