/*
 * Turns a command line into a script run whose printed text and exit code come back as one
 * Outcome. Run parses the options, compiles the package scripts into the root class, publishes the
 * fixture and connection as constants, executes the text and renders its value or its exception as
 * the last line. Echo and the dialog presenter add their lines through g_output, which points into
 * the current Outcome while the text executes, so runs must not nest or overlap. A System has to
 * be constructed first: its start-up registers the routines scripts call, and without a root class
 * Run answers with the usage line.
 */
#include "scriptharness.h"

#include "data/connections/getconnection.h"
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/decodetext.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tobject.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/datetime.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"
#include "platform/ui/messagebox.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tclscompiler.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"
#include "scripthost/systemscriptlib.h"

#include <QFile>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kiv::scriptharness {

namespace {

// The fixture and connection options (-f, -c) are test infrastructure and stay out of the line.
const QByteArray kUsage = "usage: kivscript [-t] [-p FILE]... (-e TEXT | -r TEXT | -m FILE)   "
                          "(TEXT or FILE \"-\": standard input)"_ba;

// Where Echo writes while a run is going on.
QByteArray *g_output = nullptr;
// The twin's fixture maker (nil: a component named "Fixture" reads the text).
TComponent *(*g_readFixture)(const QByteArray &) = nullptr;

// Text arriving while no run is executing is dropped, which covers the compiling of package
// scripts too, since Run sets g_output after that.
void outputLine(const QString &text)
{
    if (g_output)
        g_output->append(text.toUtf8()).append('\n');
}

// Boxes shown during a run become lines of output ("box: text"); each is answered as confirmed
// by its first button, every other dialog as cancelled. Answers given with -a are taken in
// order instead: a message dialog prints its buttons ("buttons: Yes No") and the answer names
// the button pressed (a name it does not show closes it: mrCancel); an input box takes the text
// entered, a file dialog the names ("a;b"); "Cancel" cancels either.
class PrintingPresenter : public UnattendedMessagePresenter
{
public:
    explicit PrintingPresenter(QStringList answers)
        : m_answers(std::move(answers))
    { }

    // Takes nothing from the answers, so a plain message box does not shift which answer the next
    // dialog gets.
    int messageBox(const QString &text, const QString &, int) override
    {
        outputLine(u"box: "_s + text);
        return IDOK;
    }
    int messageDialog(
        const QString &text, const QString &, TMsgDlgType, TMsgDlgButtons buttons) override
    {
        outputLine(u"box: "_s + text);
        // Also the case once the given answers are used up: the result is mrOk whatever buttons
        // the dialog offers, and no "buttons:" line is printed.
        if (m_answers.isEmpty())
            return mrOk;
        QStringList shown;
        // Stands when the wanted name matches none of the buttons shown.
        int answer = mrCancel;
        const QString wanted = m_answers.takeFirst();
        // The enum value doubles as the index into kButtonNames. With Yes and No offered and the
        // answer "no", the loop collects "Yes" and "No", skips the rest, and leaves the result of
        // mbNo in answer.
        for (int b = mbYes; b <= mbClose; ++b) {
            if (!buttons.contains(TMsgDlgBtn(b)))
                continue;
            const QString name = QString::fromUtf16(kButtonNames[b]);
            shown.append(name);
            if (wanted.compare(name, Qt::CaseInsensitive) == 0)
                answer = messageButtonResult(TMsgDlgBtn(b));
        }
        outputLine(u"buttons: "_s + shown.join(u' '));
        return answer;
    }
    int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &) override
    {
        // The position has no meaning without a screen, so it is dropped and the answers are used
        // as for any message dialog.
        return messageDialog(text, caption, type, buttons);
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        // With no answer left the base class decides, and no "input:" line appears.
        if (m_answers.isEmpty())
            return UnattendedMessagePresenter::inputQuery(caption, prompt, value);
        outputLine(u"input: "_s + prompt);
        const QString answer = m_answers.takeFirst();
        // Compared with exact case, unlike button names: "cancel" would be entered as text. On
        // cancel the caller's value stays as it was.
        if (answer == u"Cancel"_s)
            return false;
        value = answer;
        return true;
    }
    bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) override
    {
        if (m_answers.isEmpty())
            return UnattendedMessagePresenter::fileDialog(request, answer);
        outputLine(u"file dialog"_s);
        const QString names = m_answers.takeFirst();
        if (names == u"Cancel"_s)
            return false;
        // "a;b" becomes two names; an answer without ";" becomes a list of one.
        answer.names = names.split(u';');
        return true;
    }

private:
    // Must stay in the order of the button enum from mbYes to mbClose, because messageDialog
    // indexes it by enum value.
    static constexpr const char16_t *kButtonNames[] = {u"Yes", u"No", u"OK", u"Cancel", u"Abort",
        u"Retry", u"Ignore", u"All", u"NoToAll", u"YesToAll", u"Help", u"Close"};
    QStringList m_answers;
};

void echoRoutine(Variant &, TObject *, Variant *args, int)
{
    outputLine(ValueText(args[0]));
}

// A new object of a script class whose native class is created without owner ("TObjectList");
// the script frees it with FreeObject.
void newObjectRoutine(Variant &result, TObject *, Variant *args, int)
{
    const QString name = args[0].toString();
    const ClassInfo *nativeClass = NativeScriptClassOf(name);
    // An unknown name and a class that cannot be created raise the same exception; if the script
    // does not handle it, Run reports it with ExitRunError.
    if (!nativeClass || !nativeClass->canCreateObject())
        throw Exception(u"NewObject: no class "_s + name);
    // The variant refers to an object nobody owns, so it lives until the script passes it to
    // FreeObject.
    result = ObjectToVariant(nativeClass->createObject());
}

// Objects a script made (lists, parameter lists, components) go when it says so.
void freeObjectRoutine(Variant &, TObject *, Variant *args, int)
{
    if (TObject *object = VariantToObject(args[0]))
        object->Free();
}

// Gives scripts a real Null, which ValueText prints as "Null", apart from a variant without a
// value, which prints as "Unassigned".
void nullRoutine(Variant &result, TObject *, Variant *, int)
{
    result = Variant::null();
}

// Counts UTF-16 code units, so a character outside the basic plane counts as two.
void textLengthRoutine(Variant &result, TObject *, Variant *args, int)
{
    result = int(args[0].toString().size());
}

// Processor time of the process in seconds, as Lua's os.clock answers it (benchmarks).
void clockRoutine(Variant &result, TObject *, Variant *, int)
{
    result = double(std::clock()) / CLOCKS_PER_SEC;
}

// Pads to two digits with zeros: 7 gives "07", 12 stays "12".
QString two(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

// Builds the text from the decoded parts, so the format settings have no influence. 5 March 2024
// at 14:07 gives "2024-03-05 14:07:00"; at midnight the time part is left out.
QString dateText(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    QString text = u"%1-%2-%3"_s.arg(year, 4, 10, QChar(u'0')).arg(two(month), two(day));
    // Milliseconds are decoded but not printed and do not count here: half a second past midnight
    // still prints as a bare date.
    if (hour || minute || second)
        text += u' ' + two(hour) + u':' + two(minute) + u':' + two(second);
    return text;
}

// Works on the raw integer, which holds the amount times 10000, so no floating-point rounding
// comes in. Raw -12500 has magnitude 12500, giving "1" and the fraction "2500", which is trimmed
// to "25": the text is "-1.25".
QString currencyText(Currency value)
{
    const std::int64_t raw = value.raw();
    // Negating in unsigned arithmetic keeps the smallest 64-bit value correct, whose magnitude
    // does not fit the signed type.
    const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    QString text = QString::number(magnitude / 10000);
    QString fraction = u"%1"_s.arg(magnitude % 10000, 4, 10, QChar(u'0'));
    // A whole amount starts with "0000" and ends up empty, which also drops the decimal point.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    // The sign comes from the raw value because the whole part can be zero: raw -5000 must print
    // as "-0.5".
    return raw < 0 ? u'-' + text : text;
}

// The shortest decimal that reads back to the same value, with ".".
template<class Float> QString shortest(Float value)
{
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the length has to come from
    // end.ptr.
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, end.ptr - buffer);
}

// Lists the elements of a one-dimensional array, going back through ValueText, so nested arrays
// come out nested. Arrays of more dimensions print as "[]", like an empty one.
QString arrayText(const Variant &value)
{
    QStringList elements;
    if (VarArrayDimCount(value) == 1) {
        // The lower bound need not be 0 and the upper one is inclusive; an empty array has its
        // upper bound below the lower, so the loop does not start.
        for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
            const Variant element = VarArrayGet(value, i);
            // Quotes tell the string '1' from the number 1, which would otherwise look the same
            // inside the brackets.
            elements.append(
                VarIsStr(element) ? u'\'' + element.toString() + u'\'' : ValueText(element));
        }
    }
    return u'[' + elements.join(u", "_s) + u']';
}

// Standard input is not used up by reading it here, so several "-" in one command line all see the
// same bytes.
QString textOf(const QString &argument, const QByteArray &input)
{
    return argument == u"-"_s ? utf8OrAnsi(input) : argument;
}

// The bytes of a file ("-": standard input); false when it cannot be read.
bool fileBytes(const QString &name, const QByteArray &input, QByteArray &bytes)
{
    if (name == u"-"_s) {
        bytes = input;
        return true;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// A program's main block, run from an entry the harness keeps for the run (the system itself
// never runs one: its package scripts only declare).
void runProgram(const QByteArray &source)
{
    TEntryItem *entry = TEntryItem::Create(RootCls());
    // The catch-all is needed because Halt passes through here as a Halted, which is no
    // std::exception; the entry must be freed on that way out as well as after compile and run
    // errors.
    try {
        entry->SetCls(ProgramSignatureCls());
        TMemoryStream stream(source);
        CompilerClass()(&stream)->CompileModule(entry);
        Variant ignored;
        entry->Call(ignored, nullptr, nullptr, -1);
    } catch (...) {
        entry->Free();
        throw;
    }
    entry->Free();
}

// What -f and -c publish for one run: global object constants, removed afterwards, and the
// fixture component, freed afterwards.
class RunObjects
{
public:
    RunObjects() = default;
    RunObjects(const RunObjects &) = delete;
    RunObjects &operator=(const RunObjects &) = delete;
    ~RunObjects()
    {
        // Constants go before the fixture, since they refer to it and its components. Each name is
        // looked up again, and one no longer present in the root class is skipped. The connection
        // itself is not freed here; just its constant goes.
        for (const QString &name : m_constants) {
            TCompItem *item = nullptr;
            if (RootCls()->FindOwnItem(name, item)) {
                RootCls()->RemoveItem(name, item);
                item->Free();
            }
        }
        if (m_fixture)
            m_fixture->Free();
    }

    // The component text read into a component named "Fixture"; it and each component it owns
    // become constants of their names and classes.
    void readFixture(const QByteArray &text)
    {
        if (g_readFixture) {
            m_fixture = g_readFixture(text);
        } else {
            // Held in the member before reading starts, so that the destructor frees the component
            // even when ReadComponent throws halfway.
            m_fixture = TComponent::Create(nullptr);
            TMemoryStream stream(text);
            ReadComponent(&stream, m_fixture);
        }
        // Set after reading, because the text can carry a name of its own; publish then takes the
        // constant's name from the component.
        m_fixture->SetName(u"Fixture"_s);
        publish(m_fixture);
        // Goes one level deep: components owned by these components get no constants.
        for (int i = 0; i < m_fixture->ComponentCount(); ++i)
            publish(m_fixture->Components(i));
    }

    // The program's connection of the text, as "Connection"; its query classes become creatable.
    void connect(const QString &text)
    {
        RegisterScriptClasses<TZConnection, TZQuery, TZUpdateSQL>();
        publish(GetConnection(text), u"Connection"_s);
    }

private:
    // Without a name given, the component's own is used, so SetName has to come first for the
    // fixture.
    void publish(TComponent *component, const QString &name = {})
    {
        const QString constant = name.isEmpty() ? component->Name() : name;
        ScriptClassOf(component->ClassType());
        RegisterConst(constant + u':' + component->ClassName(), ObjectToVariant(component));
        // Recorded after registering, so a constant whose registration throws is not among those
        // the destructor removes.
        m_constants.append(constant);
    }

    TComponent *m_fixture = nullptr;
    QStringList m_constants;
};

} // namespace

// The mask strips the flag bits from the type code, leaving the base type to be named; arrays are
// caught before that.
QString KindName(const Variant &value)
{
    return value.isArray() ? u"Array"_s : VarTypeAsText(VarType(value) & varTypeMask);
}

// Arrays, objects, methods and interfaces are sorted out first, as the switch below knows simple
// types alone. An object variant holding nil prints as "object:nil".
QString ValueText(const Variant &value)
{
    if (value.isArray())
        return arrayText(value);
    if (value.isObject()) {
        TObject *object = VariantToObject(value);
        return u"object:"_s + (object ? object->ClassName() : u"nil"_s);
    }
    if (value.isMethod())
        return u"method"_s;
    if (value.isInterface())
        return u"interface"_s;
    switch (VarType(value) & varTypeMask) {
    case varEmpty:
        return u"Unassigned"_s;
    case varNull:
        return u"Null"_s;
    case varBoolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    case varSingle:
        // Narrowed back to float so that the shortest text is sought for a single: 0.1 prints as
        // "0.1", not with the extra digits its double form would show.
        return shortest(float(value.toDouble()));
    case varDouble:
        return shortest(value.toDouble());
    case varCurrency:
        return currencyText(value.toCurrency());
    case varDate:
        return dateText(value.toDateTime());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return QString::number(value.toInt64());
    // Kept apart from the signed integers, as values above the largest Int64 would not survive
    // toInt64.
    case varQWord:
        return QString::number(value.toUInt64());
    // Strings end here and print without quotes; arrayText adds them for elements.
    default:
        return value.toString();
    }
}

// Needs a started System. Constants from -f and -c are taken back at the end, but Run does nothing
// to remove what package scripts declared in the root class, so later runs in the same process can
// meet those declarations.
Outcome Run(const QStringList &arguments, const QByteArray &input)
{
    Outcome outcome;
    bool typed = false;
    QString mode;
    QString text;
    QStringList packages;
    QString fixture;
    QString connection;
    QStringList answers;
    bool usable = true;
    // Apart from -t, options must come before the mode, and a second mode is refused. "-t -p lib
    // -e 1+2" sets typed, collects "lib" and ends with mode "-e" and text "1+2"; "-e 1+2 -p lib"
    // is unusable, because the mode is already set when -p arrives.
    for (qsizetype i = 0; i < arguments.size() && usable; ++i) {
        const QString &argument = arguments.at(i);
        // An option takes whatever follows as its value, even something starting with "-": "-e -t"
        // evaluates the text "-t".
        const bool valued = i + 1 < arguments.size();
        if (argument == u"-t"_s && !typed) {
            typed = true;
        } else if (argument == u"-f"_s && valued && fixture.isEmpty() && mode.isEmpty()) {
            fixture = arguments.at(++i);
        } else if (argument == u"-c"_s && valued && connection.isEmpty() && mode.isEmpty()) {
            connection = arguments.at(++i);
        } else if (argument == u"-a"_s && valued && mode.isEmpty()) {
            answers.append(arguments.at(++i));
        } else if (argument == u"-p"_s && valued && mode.isEmpty()) {
            packages.append(arguments.at(++i));
        } else if ((argument == u"-e"_s || argument == u"-r"_s || argument == u"-m"_s)
            && mode.isEmpty() && valued) {
            mode = argument;
            text = arguments.at(++i);
        } else {
            usable = false;
        }
    }
    if (!usable || mode.isEmpty() || !RootCls()) {
        outcome.exitCode = ExitUsage;
        outcome.output = kUsage + '\n';
        return outcome;
    }
    // Package scripts first, in order, as the system compiles them after login.
    for (const QString &package : packages) {
        QByteArray bytes;
        if (!fileBytes(package, input, bytes)) {
            outcome.exitCode = ExitUsage;
            outcome.output = "kivscript: cannot read " + package.toUtf8() + '\n';
            return outcome;
        }
        TMemoryStream stream(bytes);
        // An empty error text means success. The first failing package ends the run, while those
        // before it stay compiled.
        const QString error = RootCls()->CompileProgram(&stream);
        if (!error.isEmpty()) {
            outcome.exitCode = ExitCompileError;
            outcome.output = error.toUtf8() + '\n';
            return outcome;
        }
    }
    QByteArray program;
    // Program and fixture are both read before anything executes, so an unreadable file gives its
    // message without partial output from the script.
    if (mode == u"-m"_s && !fileBytes(text, input, program)) {
        outcome.exitCode = ExitUsage;
        outcome.output = "kivscript: cannot read " + text.toUtf8() + '\n';
        return outcome;
    }
    QByteArray fixtureText;
    if (!fixture.isEmpty() && !fileBytes(fixture, input, fixtureText)) {
        outcome.exitCode = ExitUsage;
        outcome.output = "kivscript: cannot read " + fixture.toUtf8() + '\n';
        return outcome;
    }
    // Points into the local outcome, so it has to be cleared before Run returns.
    g_output = &outcome.output;
    // Halt ends the run, not the process: its code becomes the run's exit code.
    struct Halted
    {
        int code;
    };
    // Swaps in a hook that throws, letting Halt unwind through the script to the catch below, and
    // puts the previous hook back on every way out of Run.
    struct ExitHookScope
    {
        ExitHookScope()
            : previous(SetScriptExitHook([](int code) { throw Halted {code}; }))
        { }
        ~ExitHookScope() { SetScriptExitHook(std::move(previous)); }
        TScriptExitHook previous;
    } exitHook;
    PrintingPresenter presenter(answers);
    ScopedMessagePresenter shown(presenter);
    // Declared last so that it is destroyed first: the fixture is freed while the presenter and
    // the exit hook are still in place.
    RunObjects objects;
    QString printed;
    // Tells whether a closing line is due: yes for a value or an error message, no after a
    // program's normal end, Halt or a silent abort.
    bool valueLine = true;
    try {
        if (!fixture.isEmpty())
            objects.readFixture(fixtureText);
        if (!connection.isEmpty())
            objects.connect(connection);
        Variant result;
        if (mode == u"-e"_s) {
            RootCls()->CalcFormula(result, textOf(text, input));
        } else if (mode == u"-r"_s) {
            RootCls()->RunFormula(result, nullptr, textOf(text, input));
        } else {
            runProgram(program);
            valueLine = false;
        }
        // Rendered inside the try, so an exception while converting the value is reported as a run
        // error. With -t an Integer 3 prints as "Integer", a tab and "3".
        printed = typed ? KindName(result) + u'\t' + ValueText(result) : ValueText(result);
    } catch (const Halted &halted) {
        // Lines echoed before Halt stay in the output; Halt with code 0 therefore looks like a
        // success without a value.
        outcome.exitCode = halted.code;
        valueLine = false;
    } catch (const EAbort &) {
        // The silent abort: the run ends without a message.
        valueLine = false;
    } catch (const ECompilerError &e) {
        outcome.exitCode = ExitCompileError;
        printed = e.message();
        valueLine = true;
    } catch (const std::exception &e) {
        outcome.exitCode = ExitRunError;
        // The platform's exceptions carry their message as a QString; for others the bytes of
        // what() are read as UTF-8.
        const auto *own = dynamic_cast<const Exception *>(&e);
        printed = own ? own->message() : QString::fromUtf8(e.what());
        valueLine = true;
    }
    // Cleared before the locals are destroyed, so anything shown while the fixture is being freed
    // adds nothing after the closing line.
    g_output = nullptr;
    if (valueLine)
        outcome.output.append(printed.toUtf8()).append('\n');
    return outcome;
}

CommandLine ReadCommandLine(int argc, char **argv)
{
    CommandLine line;
    bool wantsInput = false;
    for (int i = 1; i < argc; ++i) {
        line.arguments.append(utf8OrAnsi(QByteArrayView(argv[i])));
        // One "-" anywhere is enough, even as the value of an option that does not read standard
        // input; without one, standard input is left untouched and the program does not wait for
        // it.
        wantsInput = wantsInput || line.arguments.back() == u"-"_s;
    }
    setProgramArguments({QString::fromLocal8Bit(argv[0])});
    if (wantsInput) {
        char buffer[65536];
        for (;;) {
            // A read may return less than the buffer holds, so it repeats until end of input or an
            // error; what arrived before an error is kept.
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                break;
            line.input.append(buffer, got);
        }
    }
    return line;
}

int WriteOutcome(const Outcome &outcome)
{
    // Written by size, so zero bytes in the output do not cut it short.
    std::fwrite(outcome.output.constData(), 1, std::size_t(outcome.output.size()), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}

System::System()
    : System(nullptr, nullptr)
{ }

// Steps are gathered first and run by start() at the end. The harness routines are added last
// because they register into the root class, which the earlier steps must have set up. The fixture
// maker is shared by the whole process, so two System objects at once would overwrite each
// other's.
System::System(void (*moreSteps)(TStartup &), TComponent *(*readFixture)(const QByteArray &))
{
    g_readFixture = readFixture;
    AddCoreStartupSteps(m_startup);
    if (moreSteps)
        moreSteps(m_startup);
    m_startup.add({u"harness routines"_s,
        [] {
            static constexpr std::uint8_t kOneValue[] = {0};
            RootCls()->AddProc(u"Echo"_s, &echoRoutine, kOneValue);
            // The old name, while no library has taken it (the System library's Print wins).
            RootCls()->AddProc(u"Print"_s, &echoRoutine, kOneValue);
            RootCls()->AddProc(u"FreeObject"_s, &freeObjectRoutine, kOneValue);
            RootCls()->AddFunc(u"NewObject"_s, &newObjectRoutine, kOneValue);
            // Makes TObjectList known to scripts, so that NewObject("TObjectList") finds its
            // native class.
            RegisterScriptClasses<TObjectList>();
            RootCls()->AddFunc(u"NullValue"_s, &nullRoutine, {});
            RootCls()->AddFunc(u"TextLength"_s, &textLengthRoutine, kOneValue);
            RootCls()->AddFunc(u"Clock"_s, &clockRoutine, {});
        },
        {}});
    m_startup.start();
}

// The fixture maker is cleared after the shutdown, so a later System made without one reads
// fixtures the plain way.
System::~System()
{
    m_startup.stop();
    g_readFixture = nullptr;
}

} // namespace kiv::scriptharness
