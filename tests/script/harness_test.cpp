/*
 * Checks how script values are turned into text, and how the script harness behaves as a
 * command-line program. The value table calls the kind and text functions directly. The program
 * tables start the real executable through one helper, feed it arguments and standard input, and
 * compare its exit code and standard output with the row. The package test first writes its
 * scripts to a temporary directory and hands their paths over in differing orders, because a
 * package can use only what was compiled before it.
 */
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"
#include "script/declarations/tcls.h"
#include "scriptharness.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

// Compared with standard output byte for byte, so the program has to print its usage there,
// together with exit code 64.
const QByteArray kUsage = "usage: kivscript [-t] [-p FILE]... (-e TEXT | -r TEXT | -m FILE)   "
                          "(TEXT or FILE \"-\": standard input)\n";

struct HarnessRun
{
    // Stays -1 when the program did not start, ran too long or crashed. No row expects -1, so such
    // a run fails its row instead of passing with empty output.
    int exitCode = -1;
    QByteArray output;
};

// Runs the harness once to its end and returns what it printed. A failure of the process itself
// comes back as a default HarnessRun, not as a test failure raised here.
HarnessRun runHarness(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // Keeps standard error out of the output that the rows compare.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(kivtest::besideExecutable(KIV_SCRIPT_HARNESS), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Ends the harness's standard input. A run that reads "-" waits for that end and would
    // otherwise sit there until the timeout below.
    process.closeWriteChannel();
    // A crashed process also counts as finished, and its exit code means nothing, so the exit
    // status is checked as well.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

TEST(HarnessValueText, EveryKind)
{
    // Floating-point values print the shortest digits that still identify them in their own type:
    // 0.1F gives 0.1, while 0.1 + 0.2 needs 0.30000000000000004. Currency counts ten-thousandths,
    // so raw 12500 is 1.25 and raw -1 is -0.0001. Text stands raw on its own but is quoted inside
    // an array.
    const struct
    {
        const char *name;
        Variant value;
        QString kind;
        QString text;
    } cases[] = {
        {"unassigned", Variant(), u"Empty"_s, u"Unassigned"_s},
        {"null", Variant::null(), u"Null"_s, u"Null"_s},
        {"true", Variant(true), u"Boolean"_s, u"True"_s},
        {"false", Variant(false), u"Boolean"_s, u"False"_s},
        {"integer", Variant(-12), u"Integer"_s, u"-12"_s},
        {"byte", Variant(static_cast<unsigned char>(200)), u"Byte"_s, u"200"_s},
        {"int64", Variant(-5000000000LL), u"Int64"_s, u"-5000000000"_s},
        {"qword", Variant(18446744073709551615ULL), u"QWord"_s, u"18446744073709551615"_s},
        {"double shortest", Variant(0.1 + 0.2), u"Double"_s, u"0.30000000000000004"_s},
        {"double whole", Variant(5.0), u"Double"_s, u"5"_s},
        {"double large", Variant(1e300), u"Double"_s, u"1e+300"_s},
        {"single shortest", Variant(0.1F), u"Single"_s, u"0.1"_s},
        {"currency", Variant(Currency::fromRaw(12500)), u"Currency"_s, u"1.25"_s},
        {"currency whole", Variant(Currency::fromRaw(-30000)), u"Currency"_s, u"-3"_s},
        {"currency small", Variant(Currency::fromRaw(-1)), u"Currency"_s, u"-0.0001"_s},
        {"date at midnight", Variant::fromDateTime(EncodeDate(2024, 2, 29)), u"Date"_s,
            u"2024-02-29"_s},
        {"date and time", Variant::fromDateTime(EncodeDateTime(1999, 12, 31, 23, 5, 9, 0)),
            u"Date"_s, u"1999-12-31 23:05:09"_s},
        {"text raw", Variant(u"a'b\r\nc"_s), u"String"_s, u"a'b\r\nc"_s},
        {"array", VarArrayOf({1, u"x"_s, VarArrayOf({}), Variant::null()}), u"Array"_s,
            u"[1, 'x', [], Null]"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scriptharness::KindName(c.value), c.kind);
        EXPECT_EQ(scriptharness::ValueText(c.value), c.text);
    }
}

// The harness program itself, run over a table of command lines.
TEST(HarnessProgram, ArgumentsInputAndExitCodes)
{
    // Exit codes in the rows: 0 for a result, 1 for a compile error, 2 for a run-time error, 64
    // for a wrong command line. Error texts are expected on standard output, like results.
    const struct
    {
        const char *name;
        QStringList arguments;
        // Raw bytes, not text: the row with the bytes C0 E1 expects them read as code page 1251
        // and printed as UTF-8, D0 90 D0 B1.
        QByteArray input;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"calculated", {u"-e"_s, u"1+2"_s}, {}, 0, "3\n"},
        {"typed integer", {u"-t"_s, u"-e"_s, u"1+2"_s}, {}, 0, "Integer\t3\n"},
        {"typed double", {u"-t"_s, u"-e"_s, u"7/2"_s}, {}, 0, "Double\t3.5\n"},
        {"typed text", {u"-t"_s, u"-e"_s, u"'a'+'b'"_s}, {}, 0, "String\tab\n"},
        {"typed boolean", {u"-t"_s, u"-e"_s, u"1 < 2"_s}, {}, 0, "Boolean\tTrue\n"},
        {"typed int64", {u"-t"_s, u"-e"_s, u"3000000000"_s}, {}, 0, "Int64\t3000000000\n"},
        {"typed array", {u"-t"_s, u"-e"_s, u"[1, 'x']"_s}, {}, 0, "Array\t[1, 'x']\n"},
        {"typed null", {u"-t"_s, u"-r"_s, u"Result := NullValue;"_s}, {}, 0, "Null\tNull\n"},
        {"typed unassigned", {u"-t"_s, u"-r"_s, u"begin end;"_s}, {}, 0, "Empty\tUnassigned\n"},
        {"printed lines first", {u"-r"_s, u"begin Echo(1); Echo('x') end;"_s}, {}, 0,
            "1\nx\nUnassigned\n"},
        {"decimal comma retried", {u"-e"_s, u"2,5 * 2"_s}, {}, 0, "5\n"},
        {"standard input", {u"-e"_s, u"-"_s}, "2*21", 0, "42\n"},
        {"standard input with CR LF kept", {u"-r"_s, u"-"_s},
            "Result :=\r\n  'a'#13#10'b' +\r\n  #10 + 'c';\r\n", 0, "a\r\nb\nc\n"},
        {"code page 1251 input", {u"-e"_s, u"-"_s}, "'\xC0\xE1'", 0, "\xD0\x90\xD0\xB1\n"},
        {"compile error", {u"-e"_s, u"Nope"_s}, {}, 1,
            "Syntax error in  (1): \r\nNope\n not found.\n"},
        {"compile error of a statement", {u"-r"_s, u"begin\nResult := 1\nResult := 2 end;"_s}, {},
            1, "Syntax error in  (3): \r\nOperator delimeter expected.\n"},
        {"run-time error with its trace", {u"-e"_s, u"1 mod 0"_s}, {}, 2,
            "\xD0\xA6\xD0\xB5\xD0\xBB\xD0\xBE\xD1\x87\xD0\xB8\xD1\x81\xD0\xBB\xD0\xB5\xD0\xBD"
            "\xD0\xBD\xD0\xBE\xD0\xB5 \xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
            "\xD0\xBD\xD0\xB0 \xD0\xBD\xD0\xBE\xD0\xBB\xD1\x8C\n.2:tiTwo\n"},
        {"no arguments", {}, {}, 64, kUsage},
        {"unknown option", {u"-x"_s, u"1"_s}, {}, 64, kUsage},
        {"option without text", {u"-e"_s}, {}, 64, kUsage},
        {"two texts", {u"-e"_s, u"1"_s, u"-r"_s, u"2"_s}, {}, 64, kUsage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HarnessRun run = runHarness(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compared as std::string, which a failing check prints as readable text.
        EXPECT_EQ(run.output.toStdString(), c.output.toStdString());
    }
}

// Package scripts given with -p are compiled in order before the formula or program; the first
// that fails prints its compile text, ends the run with exit 1 and the rest are skipped.
TEST(HarnessProgram, PackageScriptsComeFirstInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path of the written file. The QFile is closed when the lambda returns, so the
    // text is on disk before a harness reads it. The check is EXPECT because ASSERT cannot be used
    // where a value is returned.
    const auto write = [&dir](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // The main part of this package prints a line that no expected output contains, so the rows
    // also show that a package's main part is not run.
    const QString first = write("first.kvp",
        "function Twice(X: Integer): Integer; begin Result := X * 2 end;\n"
        "begin Echo('main of first') end.");
    // Calls Twice, so it compiles only after the first package. Quad(5) is Twice(10), that is 20.
    const QString second = write("second.kvp",
        "function Quad(X: Integer): Integer; begin Result := Twice(Twice(X)) end;\nbegin end.");
    const QString broken = write("broken.kvp", "procedure P;\nbegin Nope end;\nbegin end.");
    const QString later = write("later.kvp", "begin end.");
    // Quad(2) is 8, and the program prints 8 + 1 = 9.
    const QString program
        = write("main.kvs", "var I: Integer;\nbegin I := Quad(2); Echo(I + 1) end.");
    // There is no input column, since every row gets the same standard input.
    const struct
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"formula over two packages", {u"-p"_s, first, u"-p"_s, second, u"-e"_s, u"Quad(5)"_s}, 0,
            "20\n"},
        {"program over two packages", {u"-p"_s, first, u"-p"_s, second, u"-m"_s, program}, 0,
            "9\n"},
        {"packages out of order", {u"-p"_s, second, u"-p"_s, first, u"-e"_s, u"1"_s}, 1,
            "Syntax error in  (1): \r\nTwice\n not found.\n"},
        {"a failing package stops the run",
            {u"-p"_s, first, u"-p"_s, broken, u"-p"_s, later, u"-e"_s, u"Twice(1)"_s}, 1,
            "Syntax error in  (2): \r\nNope\n not found.\n"},
        {"a package from standard input", {u"-p"_s, u"-"_s, u"-e"_s, u"Twice(4)"_s}, 0, "8\n"},
        {"an unreadable package", {u"-p"_s, dir.filePath(u"none.kvp"_s), u"-e"_s, u"1"_s}, 64,
            "kivscript: cannot read " + dir.filePath(u"none.kvp"_s).toUtf8() + '\n'},
        {"a package without formula", {u"-p"_s, first}, 64, kUsage},
        {"a package after the formula", {u"-e"_s, u"1"_s, u"-p"_s, first}, 64, kUsage},
        {"a program's compile error", {u"-m"_s, broken}, 1,
            "Syntax error in  (2): \r\nNope\n not found.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Matters to the row whose package is "-": that row takes Twice from here, and Twice(4)
        // gives 4 + 4 = 8.
        const HarnessRun run = runHarness(c.arguments,
            "function Twice(X: Integer): Integer; begin Result := X + X end; begin end.");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output.toStdString(), c.output.toStdString());
    }
}

} // namespace
} // namespace kiv::scripttest
