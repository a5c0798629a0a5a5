#include "compilerfixture.h"
#include "script/declarations/trootcls.h"

#include <QThread>

#include <functional>

namespace kiv::scripttest {
namespace {

const QString kNestingMessage
    = u"Слишком глубокая вложенность: операторы, выражения и подпрограммы "
      u"вложены глубже 500 уровней"_s;

// A text nested `depth` times: the head, `depth` openers, the core, `depth` closers, the tail.
std::function<QString(int)> nested(
    const QString &head, const QString &open, const QString &core, const QString &close = {})
{
    return [=](int depth) {
        return head + open.repeated(depth) + core + close.repeated(depth) + u';';
    };
}

// One way of nesting: its text at a given depth, and the levels that the statement around it
// and its innermost part add (a statement holds a level, and so does every operand).
struct NestingForm
{
    const char *name;
    std::function<QString(int)> text;
    int frame;
};

const NestingForm kStatementForms[] = {
    {"parentheses", nested(u"A := "_s, u"("_s, u"1"_s, u")"_s), 2},
    {"unary minus chain", nested(u"A := "_s, u"- "_s, u"1"_s), 2},
    {"unary plus chain", nested(u"A := "_s, u"+ "_s, u"1"_s), 2},
    {"not chain", nested(u"A := "_s, u"not "_s, u"True"_s), 2},
    {"right-nested adding", nested(u"A := "_s, u"1 + ("_s, u"1"_s, u")"_s), 2},
    {"right-nested multiplying and relations", nested(u"A := "_s, u"2 * (1 = "_s, u"1"_s, u")"_s),
        2},
    {"calls as arguments", nested(u"A := "_s, u"Twice("_s, u"1"_s, u")"_s), 2},
    {"index lists", nested(u"A := "_s, u"Squares["_s, u"1"_s, u"]"_s), 2},
    {"array constructors", nested(u"A := "_s, u"["_s, u"1"_s, u"]"_s), 2},
    {"begin blocks", nested({}, u"begin "_s, u"A := 1"_s, u" end"_s), 2},
    {"while loops", nested({}, u"while A do "_s, u"A := 1"_s), 2},
    {"if without else", nested({}, u"if A then "_s, u"A := 1"_s), 2},
    {"if in the else branch", nested({}, u"if A then B := 1 else "_s, u"A := 1"_s), 2},
    {"for loops", nested({}, u"for I := 1 to 2 do "_s, u"A := 1"_s), 2},
    {"repeat loops", nested({}, u"repeat "_s, u"A := 1"_s, u" until A"_s), 2},
};

// Routines declared inside routines. Routines are filed in the root class whatever block
// declares them, so each text names its own (prefix and level).
QString nestedRoutines(const QString &prefix, int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += u"procedure %1%2;\n"_s.arg(prefix).arg(i);
    return text + u"begin end;\n"_s.repeated(depth) + u"begin end."_s;
}

// How deep a text still compiles: the cap, and far beyond it (where the machine stack ran out
// before the cap existed).
constexpr int kCap = TPrimCompiler::MaxNesting;
constexpr int kFarBeyond = 100'000;

class CompilerLimits : public CompiledStatements
{
protected:
    // The compile message without its line prefix; empty when the text compiled.
    QString statementError(const QString &text)
    {
        QString error;
        return compile(text, &error) ? QString() : withoutLine(error);
    }
    QString moduleError(const QString &text)
    {
        TEntryItem *entry = TEntryItem::Create(root);
        entry->SetCls(ProgramSignatureCls());
        OwnedPtr<TEntryItem> owned(entry);
        try {
            TCodeCompiler(text).CompileModule(entry);
        } catch (const ECompilerError &e) {
            return withoutLine(e.message());
        }
        return {};
    }
    static QString withoutLine(const QString &message)
    {
        const qsizetype start = message.indexOf(u"\r\n"_s);
        return message.mid(start + 2).chopped(1);
    }
};

using CompilerNesting = CompilerLimits;
using CompilerQuotedNames = CompilerLimits;

TEST_F(CompilerNesting, EveryFormCompilesAtTheCapAndIsRefusedPastIt)
{
    for (const NestingForm &form : kStatementForms) {
        SCOPED_TRACE(form.name);
        const int atCap = kCap - form.frame;
        EXPECT_EQ(statementError(form.text(atCap)), QString());
        EXPECT_EQ(statementError(form.text(atCap + 1)), kNestingMessage);
        EXPECT_EQ(statementError(form.text(kFarBeyond)), kNestingMessage);
    }
    SCOPED_TRACE("routines in routines");
    EXPECT_EQ(moduleError(nestedRoutines(u"AtCap"_s, kCap)), QString());
    EXPECT_EQ(moduleError(nestedRoutines(u"PastCap"_s, kCap + 1)), kNestingMessage);
    EXPECT_EQ(moduleError(nestedRoutines(u"FarBeyond"_s, kFarBeyond)), kNestingMessage);
}

// The refusal names the line where the level past the cap opens, and the levels a finished
// statement held are given back: siblings never add up.
TEST_F(CompilerNesting, TheMessageNamesTheLineOfTheLevelPastTheCap)
{
    const QString deep
        = u"begin\n"_s.repeated(kCap + 10) + u"A := 1"_s + u"\nend"_s.repeated(kCap + 10) + u';';
    EXPECT_EQ(errorOf(deep), TCodeReader::CompilerErrorText(kNestingMessage, kCap + 1));

    QString siblings = u"begin\n"_s;
    for (int i = 0; i < 2 * kCap; ++i)
        siblings += u"  A := (1 + (2 * -B)); if A then B := 1 else while A do A := B;\n"_s;
    EXPECT_NE(compile(siblings + u"end;"_s), nullptr);
}

// The deepest texts the cap lets through compile on a thread with half the usual 8 MB of stack,
// under AddressSanitizer too (whose frames are the largest: calls as arguments take about 1.3 MB
// there at the cap), so a script compiled off the main thread stays far from the stack's end.
TEST_F(CompilerNesting, TextsAtTheCapCompileOnHalfTheUsualStack)
{
    constexpr uint kHalfTheUsualStack = 4 * 1024 * 1024;
    QStringList failures;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (const NestingForm &form : kStatementForms) {
            QString error;
            if (!compile(form.text(kCap - form.frame), &error))
                failures.append(QString::fromLatin1(form.name) + u": "_s + error);
        }
        const QString error = moduleError(nestedRoutines(u"OnThread"_s, kCap));
        if (!error.isEmpty())
            failures.append(u"routines in routines: "_s + error);
    }));
    thread->setStackSize(kHalfTheUsualStack);
    thread->start();
    thread->wait();
    EXPECT_EQ(failures, QStringList());
}

// A name far longer than anything a message should repeat, and how messages show it.
const QString kLongName = u"Nx"_s + u"x"_s.repeated(100'000);
const QString kShownName = kLongName.left(TCodeReader::MaxQuotedLength) + u'…';

TEST_F(CompilerQuotedNames, LongNamesAreCutWholeCharactersShortOnesKept)
{
    const QString emoji = u"\U0001F600"_s; // two UTF-16 units
    const QString exact = u"y"_s.repeated(TCodeReader::MaxQuotedLength);
    const QString surrogateAtCut = u"y"_s.repeated(TCodeReader::MaxQuotedLength - 1) + emoji;
    const struct
    {
        const char *name;
        QString text;
        QString quoted;
    } cases[] = {
        {"empty", QString(), QString()},
        {"exactly the length", exact, exact},
        {"one more", exact + u'z', exact + u'…'},
        {"a surrogate pair across the cut", surrogateAtCut,
            surrogateAtCut.left(TCodeReader::MaxQuotedLength - 1) + u'…'},
        {"a surrogate pair before the cut", emoji + exact,
            emoji + exact.left(TCodeReader::MaxQuotedLength - 2) + u'…'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCodeReader::QuotedName(c.text), c.quoted);
    }
}

// Every message that quotes a name or a token shows a long one cut, whatever level raises it.
// Each row declares names of its own: what a failed compile declared stays in the model.
TEST_F(CompilerQuotedNames, EveryMessageCutsALongName)
{
    const QString n = kLongName;
    const struct
    {
        const char *name;
        QString program;
        QString message;
    } cases[] = {
        {"unknown name", u"begin A := "_s + n + u"Unknown end."_s, kShownName + u"\n not found"_s},
        {"text as a statement", u"begin '"_s + n + u"' end."_s,
            u"Unknown identifier: "_s + kShownName},
        {"identifier expected", u"begin inherited '"_s + n + u"' end."_s,
            u"Identifier expected ("_s + kShownName + u')'},
        {"for over an unknown name", u"begin for "_s + n + u" := 1 to 2 do end."_s,
            u"Variable <"_s + kShownName + u"> not defined"_s},
        {"goto an unknown label", u"begin goto "_s + n + u" end."_s,
            u"Label <"_s + kShownName + u"> not defined"_s},
        {"bad name", u"begin A := Abc!"_s + n + u" end."_s,
            u"Bad identifier name <Abc!"_s + kLongName.left(60) + u"…>"_s},
        {"bad number", u"begin A := 12"_s + n + u" end."_s,
            u"Bad identifier <12"_s + kLongName.left(62) + u"…>"_s},
        {"variable twice", u"var "_s + n + u", "_s + n + u": Integer; begin end."_s,
            u"Item <"_s + kShownName + u"> already defined"_s},
        {"label twice", u"label "_s + n + u", "_s + n + u"; begin end."_s,
            u"Label <"_s + kShownName + u"> already defined"_s},
        {"type without equals", u"type "_s + n + u" class; begin end."_s,
            kShownName + u" declaration  error"_s},
        {"class not closed", u"type "_s + n + u" = class"_s,
            u"Class <"_s + kShownName + u"> declaration not closed"_s},
        {"property twice",
            u"type TQuoted1 = class property "_s + n + u"P: Integer; property "_s + n
                + u"P: Integer; end; begin end."_s,
            u"Такое свойство уже определено ("_s + kShownName + u')'},
        {"property reader missing",
            u"type TQuoted2 = class property "_s + n + u"R: Integer read Nope; end; begin end."_s,
            u"Field or Function not found for property ("_s + kShownName + u')'},
        {"property writer missing",
            u"type TQuoted3 = class property "_s + n + u"W: Integer write Nope; end; begin end."_s,
            u"Field or Procedure not found for property ("_s + kShownName + u')'},
        {"property writer not a procedure",
            u"type TQuoted4 = class function F: Integer; property "_s + n
                + u"F: Integer write F; end; begin end."_s,
            u"Procedure not found for property ("_s + kShownName + u')'},
        {"routine twice",
            u"procedure "_s + n + u"; begin end; procedure "_s + n + u"; begin end; begin end."_s,
            u"Такой метод уже определен ("_s + kShownName + u')'},
        {"heading of another kind",
            u"type TQuoted5 = class procedure "_s + n + u"; end; function TQuoted5."_s + n
                + u": Integer; begin end; begin end."_s,
            u"Bad entry <"_s + kShownName + u"> definition"_s},
        {"path after a procedure",
            u"procedure "_s + n + u"Path; begin end; begin A := "_s + n + u"Path.X end."_s,
            kShownName + u" before . must be const, function or array"_s},
        {"procedure as a value",
            u"procedure "_s + n + u"Value; begin end; begin A := "_s + n + u"Value end."_s,
            kShownName + u" must be const, function or array"_s},
        {"variable as a statement", u"var "_s + n + u": Integer; begin "_s + n + u" end."_s,
            kShownName + u" must be procedure or function"_s},
        {"assignment to a routine",
            u"procedure "_s + n + u"Set; begin end; begin "_s + n + u"Set := 1 end."_s,
            kShownName + u" must be value or array"_s},
        {"var argument not a variable",
            u"procedure "_s + n + u"Arg; begin end; begin Swap("_s + n + u"Arg, A) end."_s,
            u"Variable <"_s + kShownName + u"> not defined"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moduleError(u"var A: Integer;\n"_s + c.program), c.message);
    }
}
} // namespace
} // namespace kiv::scripttest
