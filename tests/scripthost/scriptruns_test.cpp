// The libraries as scripts reach them through the harness: failures with their script location,
// the algorithms that catch or refuse, and the published properties the library's rows replace.
#include "env/scriptregistration.h"
#include "platform/core/environment.h"
#include "scriptharness.h"
#include "scripthost/classesscriptlib.h"
#include "scripthost/dbscriptlib.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

// Filled during static initialisation, so besideExecutable has to work before main starts.
const QString kFixture = kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/goods.txt");

// Builds a script system for each test, after setting the program arguments, and drops it in
// TearDown. The cases of a table share that system, and each passes its fixture file to Run again.
class ScriptRuns : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
    }
    void TearDown() override { system.reset(); }

    std::unique_ptr<scriptharness::System> system;
};

// A hundred and two values for APPENDRECORD.
QString manyValues()
{
    // Builds "[1,2,...,102]", one value more than the 101 a record accepts.
    QStringList values;
    for (int i = 1; i <= 102; ++i)
        values.append(QString::number(i));
    return u'[' + values.join(u',') + u']';
}

TEST_F(ScriptRuns, FailuresReachTheScriptWithTheirLocation)
{
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    // What Echo printed before the failure comes first, then the message, then the location: a
    // dot, the instruction's index and its kind. The index depends on the compiled code, so
    // rewording a script can change it; the list of 102 values puts its call at 117. A property
    // read fails at tiGetExt, a write at tiSetExt, an indexed property at tiGetArray and a method
    // call at tiConstEntry. FINDFIELD does not fail: it gives nil, printed as 0.
    const Case cases[] = {
        {"FINDCOMPONENT on nil says the reference is nil, in Russian",
            u"begin Result := Fixture.FINDCOMPONENT('x').FINDCOMPONENT('y') end;"_s,
            "Обращение к методу или свойству класса TComponent через пустую ссылку (nil)\n"
            ".4:tiConstEntry\n"},
        {"a property read through nil", u"begin Result := Fixture.FINDCOMPONENT('x').TAG end;"_s,
            "Обращение к методу или свойству класса TComponent через пустую ссылку (nil)\n"
            ".3:tiGetExt\n"},
        {"a property written through nil", u"begin Fixture.FINDCOMPONENT('x').TAG := 1 end;"_s,
            "Обращение к методу или свойству класса TComponent через пустую ссылку (nil)\n"
            ".4:tiSetExt\n"},
        {"a foreign instance", u"begin Result := GoodsSource.ISLINKEDTO(GoodsSource) end;"_s,
            " ... \"CheckClass\" ... TDataSource.GoodsSource ... \"is not\" ... TDataSet\n"
            ".2:tiConstEntry\n"},
        {"a missing field", u"begin Result := Goods.FIELDBYNAME('Nope') end;"_s,
            "Goods: Поле 'Nope' не найдено\n.2:tiConstEntry\n"},
        {"a missing field through FieldValues", u"begin Result := Goods.FieldValues['Nope'] end;"_s,
            "Goods: Поле 'Nope' не найдено\n.2:tiGetArray\n"},
        {"editing a closed data set", u"begin Goods.EDIT end;"_s,
            "Goods: Операция недопустима для закрытого набора данных\n.1:tiConstEntry\n"},
        {"a bookmark that is no byte array, the position kept",
            u"begin Goods.OPEN; Goods.APPENDRECORD([1]); Goods.APPENDRECORD([2]); Goods.FIRST; "
            "Echo(Goods.FieldValues['ID']); Goods.BOOKMARK := 'abc' end;"_s,
            "1\nНевозможно преобразовать значение типа String (256) в тип Array Byte (8209)\n"
            ".24:tiSetExt\n"},
        {"FINDFIELD of a missing field",
            u"begin Result := Goods.FIELDBYNAME('ID').DATASET.FINDFIELD('X') end;"_s, "0\n"},
        {"a list index out of range", u"begin Result := Fixture.COMPONENTS[99] end;"_s, ""},
        {"more than 101 record values: nothing appended",
            u"begin Goods.OPEN; Goods.APPENDRECORD([7]); Echo(Goods.RECORDCOUNT); "
            "Goods.APPENDRECORD("_s
                + manyValues() + u") end;"_s,
            "1\nСлишком много значений записи: 102 (не больше 101)\n.117:tiConstEntry\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-f"_s, kFixture, u"-r"_s, c.script});
        // An empty expected output marks a case whose message is not compared; the run only has to
        // end with a run-time error.
        if (c.output.isEmpty()) {
            EXPECT_EQ(outcome.exitCode, scriptharness::ExitRunError) << outcome.output.data();
            continue;
        }
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
    }
}

// Over a query's own lists, which the fixture frees whatever the script does.
TEST_F(ScriptRuns, ListFileAndParameterErrorsReachTheScript)
{
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    // The counts come from the fixture's query, which has one SQL line and two parameters;
    // printing them first shows that the list was reached before the call failed. The file
    // messages end in the system's own error text.
    const Case cases[] = {
        {"a missing parameter",
            u"begin Echo(Query.Params.COUNT); Query.Params.PARAMBYNAME('Missing') end;"_s,
            "2\nQuery: Parameter \"Missing\" not found\n.9:tiConstEntry\n"},
        {"a list index out of range, the list kept",
            u"begin Echo(Query.SQL.COUNT); Query.SQL.DELETE(-1) end;"_s,
            "1\nИндекс списка вне границ (-1)\n.10:tiConstEntry\n"},
        {"a file that cannot be read", u"begin Query.SQL.LOADFROMFILE('/nonexistent/x.txt') end;"_s,
            "Не удалось открыть файл \"/nonexistent/x.txt\": No such file or directory\n"
            ".3:tiConstEntry\n"},
        {"a file that cannot be written",
            u"begin Query.SQL.SAVETOFILE('/nonexistent/x.txt') end;"_s,
            "Не удалось создать файл \"/nonexistent/x.txt\": No such file or directory\n"
            ".3:tiConstEntry\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const scriptharness::Outcome outcome = scriptharness::Run({u"-f"_s,
            kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/query.txt"), u"-r"_s, c.script});
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
        // Checked apart from the text: a script that printed the message and went on would pass
        // the comparison above.
        EXPECT_EQ(outcome.exitCode, scriptharness::ExitRunError);
    }
}

TEST_F(ScriptRuns, TryPostShowsTheRefusalOnceAndGoesOn)
{
    // ID is required and still empty at the first tryPOST, so the refusal appears as one box line,
    // the call gives False, and STATE stays 3, which is dsInsert. With ID set to 1 the same record
    // posts, giving True and a RECORDCOUNT of 1.
    const scriptharness::Outcome outcome = scriptharness::Run({u"-f"_s, kFixture, u"-r"_s,
        u"begin GoodsID.REQUIRED := True; Goods.OPEN; Goods.APPEND; Echo(Goods.tryPOST); "
        "Echo(Goods.STATE); GoodsID.ASINTEGER := 1; Echo(Goods.tryPOST); "
        "Result := Goods.RECORDCOUNT end;"_s});
    EXPECT_EQ(outcome.output.toStdString(),
        "box: Goods: Поле 'ID' должно иметь значение\nFalse\n3\nTrue\n1\n");
    // The refusal was handled inside tryPOST, so the run ends with a value and not with an error.
    EXPECT_EQ(outcome.exitCode, scriptharness::ExitValue);
}

// The platform publishes EOF, AsInteger and others as properties; the library's rows replace
// them in their classes and in every class registered later, so that a loop on "not EOF" ends and
// a 64-bit field keeps its value.
TEST_F(ScriptRuns, LibraryRowsReplaceThePublishedProperties)
{
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    // With -t the result is preceded by its type and a tab, which tells a Boolean EOF from a
    // number. 5000000000 is above the 32-bit limit of 2147483647, so it survives only if both the
    // assignment and the reading use 64 bits; the 32-bit field still answers as Integer. The loop
    // leaves RECNO at 2, the last of its two records.
    const Case cases[] = {
        {"EOF is a Boolean", u"begin Result := Goods.EOF end;"_s, "Boolean\tTrue\n"},
        {"the loop on not EOF ends",
            u"begin Goods.OPEN; Goods.APPENDRECORD([1]); Goods.APPENDRECORD([2]); Goods.FIRST; "
            "while not Goods.EOF do Goods.NEXT; Result := Goods.RECNO end;"_s,
            "Integer\t2\n"},
        {"ACTIVE of a closed data set", u"begin Result := Goods.ACTIVE end;"_s, "Boolean\tFalse\n"},
        {"STATE as a 64-bit ordinal", u"begin Result := Goods.STATE end;"_s, "Int64\t0\n"},
        {"ASINTEGER of a 64-bit field",
            u"begin Goods.OPEN; Goods.APPEND; GoodsStock.ASINTEGER := 5000000000; "
            "Result := GoodsStock.ASINTEGER end;"_s,
            "Int64\t5000000000\n"},
        {"ASINTEGER of a 32-bit field",
            u"begin Goods.OPEN; Goods.APPEND; GoodsID.ASINTEGER := 5; Result := GoodsID.ASINTEGER "
            "end;"_s,
            "Integer\t5\n"},
        {"a field's ISNULL", u"begin Goods.OPEN; Goods.APPEND; Result := GoodsName.ISNULL end;"_s,
            "Boolean\tTrue\n"},
        {"published properties without a row stay", u"begin Result := GoodsName.FieldName end;"_s,
            "String\tNAME\n"},
        {"ftLargeint of the data layer", u"begin Result := ftLargeint end;"_s, "Int64\t25\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-t"_s, u"-f"_s, kFixture, u"-r"_s, c.script});
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
    }
}

// SAVETOFILE and LOADFROMFILE round trip over a query's own list.
TEST_F(ScriptRuns, ListsSaveAndLoadFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"lines.txt"_s);
    // Clearing between saving and loading, with COUNT echoed as 0, proves that the lines come back
    // from the file. COMMATEXT puts quotes round both items because they contain spaces.
    const scriptharness::Outcome outcome = scriptharness::Run(
        {u"-f"_s, kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/query.txt"), u"-r"_s,
            u"begin Query.SQL.ADD('where 1 = 1'); Query.SQL.SAVETOFILE('"_s + file
                + u"'); Query.SQL.CLEAR; Echo(Query.SQL.COUNT); Query.SQL.LOADFROMFILE('"_s + file
                + u"'); Result := Query.SQL.COMMATEXT end;"_s});
    EXPECT_EQ(outcome.output.toStdString(), "0\n\"select :a, :b\",\"where 1 = 1\"\n");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // trimmed() drops the line break at the end. The file is opened without text translation, so
    // the break between the two lines has to be a bare line feed.
    EXPECT_EQ(saved.readAll().trimmed(), "select :a, :b\nwhere 1 = 1");
}

// The core start-up's "scripts" step registers the standard libraries without being told to.
TEST_F(ScriptRuns, TheStartUpRegistersTheStandardLibraries)
{
    for (const char *name :
        {"TList", "TStringList", "TPersistent", "TDataSet", "TParams", "TGraphicField"})
        EXPECT_NE(FindScriptClass(QString::fromLatin1(name)), nullptr) << name;
    // The ordinals count from 0 in their enumerations: ssDouble is 6, dupError 2 and ixExpression
    // 4, which makes 12.
    const scriptharness::Outcome outcome
        = scriptharness::Run({u"-t"_s, u"-e"_s, u"ssDouble + dupError + ixExpression"_s});
    EXPECT_EQ(outcome.output.toStdString(), "Int64\t12\n");
}

// Over the real host: a member of an unknown class makes nothing, a constant keeps its first
// value, and registering a library again changes nothing scripts see.
TEST_F(ScriptRuns, RefusedRowsLeaveWhatIsThere)
{
    // The first row names a class that is not registered, the second a constant that already
    // exists with the value 0; neither may stop the registration or take effect.
    RegisterBindingTable({
        HandPropRow(
            u"TNOSUCHCLASS.X"_s, nullptr, [](Variant &, TObject *, Variant *, int) {}, nullptr)
            .withHelp(u"Нет такого класса"_s),
        OrdinalConstRow(u"ssShift"_s, 99),
    });
    EXPECT_EQ(FindScriptClass(u"TNOSUCHCLASS"_s), nullptr);
    RegisterClassesScriptLib();
    RegisterDBScriptLib();
    const scriptharness::Outcome outcome = scriptharness::Run({u"-t"_s, u"-f"_s, kFixture, u"-r"_s,
        u"begin Echo(ssShift); Echo(Goods.EOF); Result := Goods.STATE end;"_s});
    // ssShift is still 0 and not 99. EOF as True and STATE as Int64 show that the library's rows
    // still stand in place of the published properties.
    EXPECT_EQ(outcome.output.toStdString(), "0\nTrue\nInt64\t0\n");
}

TEST_F(ScriptRuns, ParameterListsAndParameters)
{
    // The "-m" and "-" arguments take a whole program from the second argument of Run. Both
    // CREATEPARAM and CREATE(P, ptOutput) put their parameter into P, so only the two lists are
    // freed at the end.
    const scriptharness::Outcome outcome = scriptharness::Run({u"-m"_s, u"-"_s},
        "var P, Q: TParams; A: TParam;\n"
        "begin\n"
        "  P := P.CREATE;\n"
        "  A := P.CREATEPARAM(ftLargeint, 'Big', ptInput);\n"
        "  A.ASINTEGER := 5000000000;\n"
        "  Echo(A.ASINTEGER);\n"
        "  Echo(A.DATATYPE);\n"
        "  A := A.CREATE(P, ptOutput);\n"
        "  A.NAME := 'Small';\n"
        "  A.ASINTEGER := 7;\n"
        "  Echo(A.ASINTEGER + A.GETDATASIZE);\n"
        "  Echo(A.PARAMTYPE);\n"
        "  Echo(P.COUNT);\n"
        "  Echo(P.PARAMBYNAME('small').VALUE);\n"
        "  A.ASDATE := 45352;\n"
        "  Echo(A.ASDATETIME);\n"
        "  A.ASCURRENCY := 1.5;\n"
        "  Echo(A.ASBCD);\n"
        "  A.ASBOOLEAN := True;\n"
        "  Echo(A.TEXT);\n"
        "  A.CLEAR;\n"
        "  Echo(A.ISNULL);\n"
        "  A.ASSTRING := 'x';\n"
        "  Q := Q.CREATE;\n"
        "  Q.ASSIGN(P);\n"
        "  Echo(Q.ISEQUAL(P));\n"
        "  Q.PARAMBYNAME('Small').ASSTRING := 'y';\n"
        "  Echo(Q.ISEQUAL(P));\n"
        "  P.ASSIGNVALUES(Q);\n"
        "  Echo(P.PARAMBYNAME('Small').ASSTRING);\n"
        "  Echo(P.ISEQUAL(Q));\n"
        "  Q.CLEAR;\n"
        "  Echo(Q.COUNT);\n"
        "  FreeObject(Q);\n"
        "  FreeObject(P)\n"
        "end.\n");
    // Of these values, 25 is ftLargeint, 11 is the value 7 plus a data size of 4, the first 2 is
    // ptOutput and the second the COUNT of P. 'small' finds 'Small', so names match in any case.
    // 45352 days from 1899-12-30 is 2024-03-01. ASSIGN copies the parameters: setting 'y' in Q
    // makes ISEQUAL False, until ASSIGNVALUES carries it to P.
    EXPECT_EQ(outcome.output.toStdString(),
        "5000000000\n25\n11\n2\n2\n7\n2024-03-01\n1.5\nTrue\nTrue\nTrue\nFalse\ny\nTrue\n0\n");
}

} // namespace
} // namespace kiv::scripttest
