/*
 * Checks that failed reads and writes raise the right exception with the exact message, and leave
 * no half-built components behind. A table of malformed texts is read once into new roots and once
 * into an existing form; both runs compare the count of live objects in trace() before and after.
 * Damaged binary must name the line its text form would have had, whether it is read or converted.
 * The remaining tests cover a failure late in a read, values that cannot be written, custom
 * property writers that break the rules, and nesting that goes too deep.
 */
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "streamingtesting.h"

#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

// Lets a table row name the exception it expects as plain data; raised turns it into the template
// argument.
enum class Raises { Parser, Read, ClassNotFound, Component };

// The message of the exception of the expected kind the call raises.
template<class Call> QString raised(Raises kind, Call &&call)
{
    // Each case passes the call on to messageOf with its own exception type, as a template
    // argument cannot be chosen at run time.
    switch (kind) {
    case Raises::Parser:
        return messageOf<EParserError>(call);
    case Raises::Read:
        return messageOf<EReadError>(call);
    case Raises::ClassNotFound:
        return messageOf<EClassNotFound>(call);
    case Raises::Component:
        return messageOf<EComponentError>(call);
    }
    // Reached only for a value outside the enumeration; the empty text then matches no expected
    // message.
    return QString();
}

// The text uses bare \n, which each test replaces with the line ends it needs. The message is the
// complete one, line number included.
struct TextCase
{
    const char *name;
    const char *text;
    Raises kind;
    const char16_t *message;
};

const TextCase kTextCases[] = {
    {"a bad token on line 1", "object Form1: TStreamForm [x]\nend", Raises::Parser,
        u"Ожидается число on line 1"},
    {"a property that is no identifier", "object Form1: TStreamForm\n  'Caption' = 'x'\nend",
        Raises::Parser, u"Ожидается идентификатор on line 2"},
    {"a missing equals sign", "object Form1: TStreamForm\n  Caption 'x'\nend", Raises::Parser,
        u"Ожидается «=» on line 2"},
    {"an unknown property on line 5",
        "object Form1: TStreamForm\n  Caption = 'x'\n  object Button1: TStreamPanel\n"
        "    Caption = 'a'\n    Bogus = 1\n  end\nend",
        Raises::Read, u"Свойство 'Bogus' не существует on line 5"},
    {"an unterminated object ends on the last line",
        "object Form1: TStreamForm\n  object Button1: TStreamPanel\n    Count = 2\n  end\n",
        Raises::Parser, u"Неожиданный конец текста on line 4"},
    {"an unterminated string", "object Form1: TStreamForm\n  Caption = 'abc\nend", Raises::Parser,
        u"Незавершённая строка on line 2"},
    {"a character code without digits", "object Form1: TStreamForm\n  Caption = 'a'#\nend",
        Raises::Parser, u"Недопустимая строковая константа on line 2"},
    {"a character code beyond Unicode", "object Form1: TStreamForm\n  Caption = #1114112\nend",
        Raises::Parser, u"Недопустимая строковая константа on line 2"},
    {"a string continued by no string", "object Form1: TStreamForm\n  Caption = 'a' +\n  3\nend",
        Raises::Parser, u"Ожидается строка on line 3"},
    {"an unknown class",
        "object Form1: TStreamForm\n  object Button1: TStreamPanel\n  end\n"
        "  object Panel2: TNoSuchPanel\n  end\nend",
        Raises::ClassNotFound, u"Класс 'TNoSuchPanel' не найден on line 4"},
    {"a class that is no component",
        "object Form1: TStreamForm\n  object L: TStringList\n  end\nend", Raises::Read,
        u"Класс 'TStringList' не является компонентом on line 2"},
    {"an inherited component that is not there",
        "object Form1: TStreamForm\n  inherited Nope: TStreamPanel\n  end\nend", Raises::Read,
        u"Не найден компонент-предок 'Nope' on line 2"},
    {"an unknown enumeration member", "object Form1: TStreamForm\n  Align = saMiddle\nend",
        Raises::Read, u"Недопустимое значение свойства 'Align' on line 2"},
    {"an enumeration given as a number", "object Form1: TStreamForm\n  Align = 1\nend",
        Raises::Read, u"Недопустимое значение свойства 'Align' on line 2"},
    {"an unknown set member", "object Form1: TStreamForm\n  Styles = [ssBold, ssWavy]\nend",
        Raises::Read, u"Недопустимое значение свойства 'Styles' on line 2"},
    {"a number for a string", "object Form1: TStreamForm\n  Caption = 12\nend", Raises::Read,
        u"Недопустимое значение свойства 'Caption' on line 2"},
    {"a path through a value that is no object", "object Form1: TStreamForm\n  Count.Size = 1\nend",
        Raises::Read, u"Свойство 'Count.Size' не существует on line 2"},
    {"an unknown handler", "object Form1: TStreamForm\n  OnClick = NoSuchHandler\nend",
        Raises::Read, u"Метод 'NoSuchHandler' не найден on line 2"},
    {"a duplicate component name",
        "object Form1: TStreamForm\n  object Button1: TStreamPanel\n  end\n"
        "  object button1: TStreamPanel\n  end\nend",
        Raises::Component, u"В форме 'Form1' уже есть компонент 'button1' on line 4"},
    {"a collection item property the item lacks",
        "object Form1: TStreamForm\n  Columns = <\n    item\n      Title = 'a'\n    end\n"
        "    item\n      Height = 3\n    end>\nend",
        Raises::Read, u"Свойство 'Height' не существует on line 7"},
    {"binary data that is not hexadecimal", "object Form1: TStreamForm\n  Data = {\n    0G}\nend",
        Raises::Parser, u"Недопустимые двоичные данные on line 3"},
    {"binary data with an odd digit", "object Form1: TStreamForm\n  Data = {ABC}\nend",
        Raises::Parser, u"Недопустимые двоичные данные on line 2"},
    {"a value that is no value", "object Form1: TStreamForm\n  Caption = )\nend", Raises::Parser,
        u"Недопустимое значение on line 2"},
};

// Line ends the reader must count alike.
const char *const kLineEnds[] = {"\n", "\r\n", "\r"};

// Replaces every \n of a table text, so one row serves for all line ends with the same expected
// line number.
QString withLineEnds(const char *text, const char *lineEnd)
{
    return QString::fromUtf8(text).replace(u'\n', QString::fromLatin1(lineEnd));
}

class StreamingErrors : public StreamingTest
{ };

TEST_F(StreamingErrors, malformedTextNamesItsLineAndLeavesNothingAlive)
{
    // Without this the TStringList row would fail with a class that is not found, instead of one
    // that is no component.
    RegisterClasses<TStringList>();
    for (const TextCase &row : kTextCases) {
        for (const char *lineEnd : kLineEnds) {
            // The line end is shown in hex, as 0d0a for instance, because the raw characters would
            // garble the trace.
            SCOPED_TRACE(std::string(row.name) + " / " + QByteArray(lineEnd).toHex().toStdString());
            const QString text = withLineEnds(row.text, lineEnd);
            // Taken just before the read, so the comparison after it sees only what this read
            // created.
            const int alive = trace().alive;
            EXPECT_EQ(raised(row.kind, [&] { readText(text); }), QString::fromUtf16(row.message));
            EXPECT_EQ(trace().alive, alive);
            // Syntax errors come from the text alone, so the converter must report them with the
            // same message and line. The other kinds come from classes, properties and components.
            if (row.kind == Raises::Parser) {
                EXPECT_EQ(messageOf<EParserError>([&] { toBinary(text); }),
                    QString::fromUtf16(row.message));
            }
        }
    }
}

TEST_F(StreamingErrors, failedReadIntoARootFreesWhatItCreatedAndClearsWhatPointedThere)
{
    RegisterClasses<TStringList>();
    // One form serves all rows, so anything a failed read left behind would also upset the rows
    // after it.
    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    // Owned by the form before any read starts. It must survive each failure and remain the only
    // component, which is why ComponentCount stays 1.
    TStreamPanel *kept = TStreamPanel::Create(form.get());
    kept->SetName(u"Kept"_s);
    const int alive = trace().alive;
    for (const TextCase &row : kTextCases) {
        SCOPED_TRACE(row.name);
        const QString text = crlf(row.text);
        TStringStream input(text);
        TReader reader(&input);
        EXPECT_EQ(raised(row.kind, [&] { reader.ReadRootComponent(form.get()); }),
            QString::fromUtf16(row.message));
        EXPECT_EQ(trace().alive, alive);
        EXPECT_EQ(form->ComponentCount(), 1);
        // Several rows create a Button1 before they fail. Once that panel is freed, the form's
        // field of the same name would dangle unless it was cleared.
        EXPECT_EQ(form->Button1, nullptr);
        // The loading and reading states are set on components that outlive the read, so they must
        // be taken back on failure too.
        EXPECT_FALSE(form->ComponentState().contains(csLoading));
        EXPECT_FALSE(kept->ComponentState().contains(csReading));
    }
}

// Fails in Loaded, after the references of the read were set.
class TFaultyPanel : public TStreamPanel
{
    KIV_CLASS(TFaultyPanel, TStreamPanel)

public:
    // Throws for any instance, so a text that is otherwise correct fails only at the very end of
    // the read.
    void Loaded() override { throw EInvalidOperation(QStringLiteral("loaded failed")); }

protected:
    using TStreamPanel::TStreamPanel;
};

TEST_F(StreamingErrors, referencesAndFieldsSetToComponentsOfAFailedReadAreCleared)
{
    RegisterClasses<TFaultyPanel>();
    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    TStreamPanel *kept = TStreamPanel::Create(form.get());
    kept->SetName(u"Kept"_s);
    const int alive = trace().alive;
    // Kept is already in the form and is only updated, while Fresh and Button1 are created. Buddy
    // names Fresh before Fresh appears in the text, so the reference can be set only after Fresh
    // exists.
    TStringStream input(crlf("object Form1: TStreamForm\n"
                             "  inherited Kept: TStreamPanel\n"
                             "    Buddy = Fresh\n"
                             "  end\n"
                             "  object Fresh: TStreamPanel\n"
                             "  end\n"
                             "  object Button1: TFaultyPanel\n"
                             "  end\n"
                             "end"));
    TReader reader(&input);
    // The exception passes through with its own type and message; no line number is added.
    EXPECT_EQ(messageOf<EInvalidOperation>([&] { reader.ReadRootComponent(form.get()); }),
        u"loaded failed"_s);
    // Kept outlives the failed read but Fresh does not, so a Buddy left set would point to a freed
    // panel.
    EXPECT_EQ(kept->Buddy, nullptr);
    EXPECT_EQ(form->Button1, nullptr);
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(trace().alive, alive);
}

// A small form whose binary form the truncation cases cut.
const char *const kSmallForm = "object Form1: TStreamForm\n"
                               "  Caption = 'Main form'\n"
                               "  object Panel1: TStreamPanel\n"
                               "  end\n"
                               "end\n";

TEST_F(StreamingErrors, truncatedBinaryNamesTheLineOfItsTextForm)
{
    const QByteArray binary = toBinary(crlf(kSmallForm));
    // Finds the first character of the caption. The length byte 9 stands right before it and the
    // value tag before that, which is why the bad tag goes to caption - 2.
    const qsizetype caption = binary.indexOf("Main form");
    ASSERT_GT(caption, 0);
    QByteArray badTag = binary;
    badTag[caption - 2] = char(99);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        const char16_t *message;
    };
    const Row rows[] = {
        {"the signature alone", binary.left(4), u"Неожиданный конец потока компонентов on line 1"},
        {"inside a string", binary.left(caption + 3),
            u"Неожиданный конец потока компонентов on line 2"},
        {"before the child's end", binary.left(binary.size() - 2),
            u"Неожиданный конец потока компонентов on line 4"},
        {"before the root's end", binary.left(binary.size() - 1),
            u"Неожиданный конец потока компонентов on line 5"},
        {"an unknown value tag", badTag, u"Недопустимый тип значения 99 on line 2"},
        {"a length beyond the end",
            QByteArray("TPF0\x0CTStreamPanel\x01P\x04"
                       "Data",
                24)
                + QByteArray::fromHex("0AFFFFFF7F0102"),
            u"Неожиданный конец потока компонентов on line 2"},
        {"an infinite float",
            QByteArray("TPF0\x0CTStreamPanel\x01P\x05Ratio", 25)
                + QByteArray::fromHex("0500000000000000"
                                      "80FF7F0000"),
            u"Недопустимое число on line 2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int alive = trace().alive;
        EXPECT_EQ(
            messageOf<EReadError>([&] { readStream(row.bytes); }), QString::fromUtf16(row.message));
        EXPECT_EQ(trace().alive, alive);
        // The converter builds no components, yet must count lines as the component reader does
        // and fail with the same message.
        EXPECT_EQ(
            messageOf<EReadError>([&] { toText(row.bytes); }), QString::fromUtf16(row.message));
    }
}

TEST_F(StreamingErrors, floatsNeitherFormCanHoldAreNotWritten)
{
    OwnedPtr<TStreamPanel> panel(TStreamPanel::Create(nullptr));
    // Infinity is tried in the text form and NaN, below, in the binary form. Neither message has a
    // line number, as nothing is being read.
    panel->Ratio = std::numeric_limits<double>::infinity();
    EXPECT_EQ(messageOf<EWriteError>([&] { writeText(panel.get()); }), u"Недопустимое число"_s);
    // Set back so that only Scale can make the second write fail.
    panel->Ratio = 0;
    panel->Scale = std::numeric_limits<float>::quiet_NaN();
    TMemoryStream binary;
    EXPECT_EQ(messageOf<EWriteError>([&] { WriteComponent(&binary, panel.get()); }),
        u"Недопустимое число"_s);
}

// Defines one property "Custom" whose writer is given by the test.
class TCustomDataPanel : public TStreamPanel
{
    KIV_CLASS(TCustomDataPanel, TStreamPanel)

public:
    void DefineProperties(TFiler *filer) override
    {
        // There is no reader, so the property can be written but not read back. The last argument
        // says that there is data to write; with false the writer would not be called.
        filer->DefineProperty(u"Custom"_s, nullptr, writeCustom, true);
    }
    // Shared by all instances and read anew at each write, so a test must set it before it writes
    // the panel.
    static inline TWriterProc writeCustom;

protected:
    using TStreamPanel::TStreamPanel;
};

TEST_F(StreamingErrors, customDataWritersWriteExactlyOneValue)
{
    OwnedPtr<TCustomDataPanel> panel(TCustomDataPanel::Create(nullptr));
    struct Row
    {
        const char *name;
        TWriterProc write;
        const char16_t *message;
    };
    // The second integer fails because the property already has its value. The open list can be
    // noticed only after the writer returns, while the extra WriteListEnd fails at once, with no
    // list left to close.
    const Row rows[] = {
        {"two values",
            [](TWriter *w) {
                w->WriteInteger(1);
                w->WriteInteger(2);
            },
            u"Значение вне свойства"},
        {"a list left open", [](TWriter *w) { w->WriteListBegin(); }, u"Ожидается конец списка"},
        {"a list closed twice",
            [](TWriter *w) {
                w->WriteListBegin();
                w->WriteListEnd();
                w->WriteListEnd();
            },
            u"Конец списка без начала"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TCustomDataPanel::writeCustom = row.write;
        EXPECT_EQ(messageOf<EWriteError>([&] { writeText(panel.get()); }),
            QString::fromUtf16(row.message));
    }
    // A single value is accepted, even after three failed writes of the same panel. The panel has
    // no name, so its header gives only the class.
    TCustomDataPanel::writeCustom = [](TWriter *w) { w->WriteIdent(u"ok"_s); };
    EXPECT_EQ(writeText(panel.get()), crlf("object TCustomDataPanel\n  Custom = ok\nend\n"));
}

TEST_F(StreamingErrors, textThatIsNoObjectIsRefusedByTheConverter)
{
    EXPECT_EQ(messageOf<EParserError>([] { toBinary(u"\r\n  Caption = 'x'"_s); }),
        u"Ожидается object, inherited или inline on line 2"_s);
}

TEST_F(StreamingErrors, nestingBeyondTheLimitIsRefusedInBothForms)
{
    const QString deepList = u"object Form1: TStreamForm\r\n  Value = "_s + QString(500, u'(')
        + QString(500, u')') + u"\r\nend"_s;
    EXPECT_EQ(messageOf<EParserError>([&] { readText(deepList); }),
        u"Слишком глубокая вложенность on line 2"_s);

    QString deepObjects;
    for (int i = 0; i < 500; ++i)
        deepObjects += u"object P%1: TStreamPanel\r\n"_s.arg(i);
    deepObjects += u"end\r\n"_s.repeated(500);
    EXPECT_EQ(messageOf<EParserError>([&] { readText(deepObjects); }),
        u"Слишком глубокая вложенность on line 101"_s);

    // The first literal ends after \x05 because the F of Form1 is a hex digit; the V of Value is
    // not, so no split is needed there. The length is 4 + 1 + 11 + 1 + 5 + 1 + 5 = 28.
    QByteArray binary("TPF0\x0BTStreamForm\x05"
                      "Form1\x05Value",
        28);
    // The lists are opened but never closed, so the depth must be checked while they open.
    // Otherwise the reader would reach the end of the data and report that instead.
    binary += QByteArray(500, char(vaList));
    EXPECT_EQ(messageOf<EReadError>([&] { readStream(binary); }),
        u"Слишком глубокая вложенность on line 2"_s);
}

} // namespace
} // namespace kiv
