// Run-time errors of stored scripts name the script and the line each call stood on: the packages
// compile as one text and a form's code apart from the text around it, so neither's own line
// would tell the one who wrote them where to look.
#include "platform/core/environment.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/appfixture.h"
#include "scriptharness.h"
#include "support/testenv.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// ":Б" comes after ":А" in the sorted names, so its routines may call those of ":А".
const QString kFirst = u"function Число(S: Variant): Variant;\n" // 1
                       u"begin\n" // 2
                       u"  Result := 0;\n" // 3
                       u"  Result := StrToInt(S)\n" // 4
                       u"end;\n"_s; // 5
const QString kSecond = u"// разные ошибки\n" // 1
                        u"function Остаток(X: Variant): Variant;\n" // 2
                        u"begin\n" // 3
                        u"  Result := X;\n" // 4
                        u"  Result := X mod 0\n" // 5
                        u"end;\n" // 6
                        u"function Элемент(C: TComponent; N: Variant): Variant;\n" // 7
                        u"begin\n" // 8
                        u"  Result := C.Components[N]\n" // 9
                        u"end;\n" // 10
                        u"function Найти(C: TComponent): Variant;\n" // 11
                        u"begin\n" // 12
                        u"  Result := nil;\n" // 13
                        u"\n" // 14
                        u"  Result := C.FindComponent('x')\n" // 15
                        u"end;\n" // 16
                        u"function Вызов(S: Variant): Variant;\n" // 17
                        u"begin\n" // 18
                        u"  Result := S;\n" // 19
                        u"  Result := Число(S) + 1\n" // 20
                        u"end;\n"_s; // 21
// A form whose step runs its code: the error reaches the box the step shows.
const QString kForm
    = u"!Шаг:TY\n" // 1
      u"BeforeIt = Делать\n" // 2
      u":\n" // 3
      u"function TФорма.Делать(Sender, Args: TObject; Res: Integer): Integer;\n" // 4
      u"begin\n" // 5
      u"  Result := 0;\n" // 6
      u"  Result := Вызов('семь')\n" // 7
      u"end;\n" // 8
      u":\n"_s;

// The trace lines of a run's output, the instruction's index left out. The harness's "-r" text
// is one statement, which keeps no line: its own trace line names none.
QStringList traceOf(const QByteArray &output)
{
    static const QRegularExpression line(u"^(\\S*)\\.\\d+:(ti\\w+)(.*)$"_s);
    QStringList trace;
    for (const QString &text : QString::fromUtf8(output).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            trace << match.captured(1) + u":"_s + match.captured(2) + match.captured(3);
    }
    return trace;
}

TEST(RunPlaces, EachCallNamesItsStoredScriptAndLine)
{
    setProgramArguments({u"kivscript"_s});
    struct Case
    {
        const char *what;
        QString run;
        QStringList trace;
    };
    const Case cases[] = {
        {"division by zero", u"begin Echo(1); Result := Остаток(5) end;"_s,
            {u"Остаток:tiTwo — сценарий «:Б», строка 5"_s, u":tiConstEntry"_s}},
        {"index out of range", u"begin Result := Элемент(Fixture, 99) end;"_s,
            {u"Элемент:tiGetArray — сценарий «:Б», строка 9"_s, u":tiConstEntry"_s}},
        {"a method of nil", u"begin Result := Найти(nil) end;"_s,
            {u"Найти:tiConstEntry — сценарий «:Б», строка 15"_s, u":tiConstEntry"_s}},
        {"raised in a routine of another package", u"begin Result := Вызов('семь') end;"_s,
            {u"Число:tiConstEntry — сценарий «:А», строка 4"_s,
                u"Вызов:tiConstEntry — сценарий «:Б», строка 20"_s, u":tiConstEntry"_s}},
        {"from a form's code", u"begin Echo(KIVApp.RunScript(Fixture, 'Форма') = Fixture) end;"_s,
            {u"Число:tiConstEntry — сценарий «:А», строка 4"_s,
                u"Вызов:tiConstEntry — сценарий «:Б», строка 20"_s,
                u"Делать:tiConstEntry — сценарий «Форма», строка 7"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scriptharness::System system;
        hostingtest::TAppScriptTable *scripts = hostingtest::scriptTable(
            nullptr, {{u":Б"_s, kSecond}, {u":А"_s, kFirst}, {u"Форма"_s, kForm}});
        GetKIVApp()->AddScriptDataSet(static_cast<TDataSet *>(scripts));
        GetKIVApp()->CompilePackages();
        const scriptharness::Outcome outcome = scriptharness::Run({u"-f"_s,
            kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/goods.txt"), u"-r"_s, c.run});
        GetKIVApp()->RemoveScriptDataSet(scripts);
        scripts->Free();
        EXPECT_EQ(traceOf(outcome.output), c.trace) << outcome.output.toStdString();
    }
}

} // namespace
} // namespace kiv
