/*
 * Checks the text form of components in both directions. The reading tests feed hand-written
 * property lines to the reader and inspect the resulting panel, including string codes in several
 * encodings and one refused value. The writing test sets properties on a new panel and compares
 * the whole text, then sends that text through binary and back. Every form here is small, so the
 * expected strings show the full syntax of a value.
 */
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "streamingtesting.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

// Adds a helper to the shared fixture, whose SetUp registers the classes that the texts name.
class StreamingText : public StreamingTest
{
protected:
    // Reads the lines as the properties of a panel "P".
    OwnedPtr<TComponent> readPanel(const char *lines)
    {
        return readText(crlf("object P: TStreamPanel\n") + crlf(lines) + crlf("\nend"));
    }
};

TEST_F(StreamingText, valuesAreReadInEveryWrittenForm)
{
    struct Row
    {
        // One or more property lines without the first indent; a row with several lines carries
        // its own breaks and further indents.
        const char *lines;
        std::function<void(TStreamPanel *)> check;
    };
    // Some rows pin less obvious rules. "12345c" is a raw currency amount, 1.2345, while "1.5"
    // without the letter is the amount itself, raw 15000. A second, empty "Columns = <>" leaves
    // the item read before it. "Buddy = nil" after "Buddy = P" wins, so the earlier reference must
    // not be filled in later.
    const Row rows[] = {
        {"Caption = 'it''s'", [](TStreamPanel *p) { EXPECT_EQ(p->Caption(), u"it's"_s); }},
        {"Caption = #1044'a'#$41#13#10",
            [](TStreamPanel *p) { EXPECT_EQ(p->Caption(), u"ДaA\r\n"_s); }},
        {"Caption = 'Привет'", [](TStreamPanel *p) { EXPECT_EQ(p->Caption(), u"Привет"_s); }},
        {"Caption = 'ab' +\n    'cd' + #100",
            [](TStreamPanel *p) { EXPECT_EQ(p->Caption(), u"abcdd"_s); }},
        {"Caption = #128512#0",
            [](TStreamPanel *p) {
                // Code 128512 lies above 0xFFFF and becomes a surrogate pair. The zero character
                // is appended separately because it has to count as part of the caption.
                EXPECT_EQ(p->Caption(), QString::fromUcs4(U"\U0001F600") + QChar(0));
            }},
        {"caption = 'any case'", [](TStreamPanel *p) { EXPECT_EQ(p->Caption(), u"any case"_s); }},
        {"Count = $FF", [](TStreamPanel *p) { EXPECT_EQ(p->Count, 255); }},
        {"Count = -12", [](TStreamPanel *p) { EXPECT_EQ(p->Count, -12); }},
        {"Ratio = 1.5E3", [](TStreamPanel *p) { EXPECT_EQ(p->Ratio, 1500.0); }},
        {"Ratio = -0.25", [](TStreamPanel *p) { EXPECT_EQ(p->Ratio, -0.25); }},
        {"Ratio = 7", [](TStreamPanel *p) { EXPECT_EQ(p->Ratio, 7.0); }},
        {"Amount = 12345c", [](TStreamPanel *p) { EXPECT_EQ(p->Amount.raw(), 12345); }},
        {"Amount = 1.5", [](TStreamPanel *p) { EXPECT_EQ(p->Amount.raw(), 15000); }},
        {"Stamp = 2.5d", [](TStreamPanel *p) { EXPECT_EQ(p->Stamp, 2.5); }},
        {"Scale = 0.5s", [](TStreamPanel *p) { EXPECT_EQ(p->Scale, 0.5f); }},
        {"Styles = []", [](TStreamPanel *p) { EXPECT_EQ(p->Styles, TStreamStyles {}); }},
        {"Styles = [ SSBOLD , ssItalic ]",
            [](TStreamPanel *p) {
                // The outer parentheses keep the macro from splitting its arguments at the comma
                // inside the braces.
                EXPECT_EQ(p->Styles, (TStreamStyles {ssBold, ssItalic}));
            }},
        {"Enabled = false", [](TStreamPanel *p) { EXPECT_FALSE(p->Enabled); }},
        {"Align = SACLIENT", [](TStreamPanel *p) { EXPECT_EQ(p->Align, saClient); }},
        {"Letter = #1071", [](TStreamPanel *p) { EXPECT_EQ(p->Letter, u'Я'); }},
        {"Letter = 65", [](TStreamPanel *p) { EXPECT_EQ(p->Letter, u'A'); }},
        {"Value = Null", [](TStreamPanel *p) { EXPECT_TRUE(p->Value.isNull()); }},
        {"Value = 5000000000",
            [](TStreamPanel *p) { EXPECT_TRUE(identical(p->Value, Variant(5000000000LL))); }},
        {"Value = (1 'a')",
            [](TStreamPanel *p) {
                // Blanks alone separate the elements, and the second of the two sits at index 1.
                EXPECT_EQ(VarArrayHighBound(p->Value, 1), 1);
                EXPECT_TRUE(identical(VarArrayGet(p->Value, 1), Variant(u"a"_s)));
            }},
        {"Lines.Strings = ('a' 'b')",
            [](TStreamPanel *p) { EXPECT_EQ(p->Lines()->Text(), u"a\nb\n"_s); }},
        {"Font.Size = 10", [](TStreamPanel *p) { EXPECT_EQ(p->Font()->Size, 10); }},
        {"Columns = <item Title = 'x' end item [3] end>",
            [](TStreamPanel *p) {
                // The "[3]" of the second item does not set a position: two items are read, so the
                // count is 2.
                ASSERT_EQ(p->Columns()->Count(), 2);
                EXPECT_EQ(static_cast<TStreamColumn *>(p->Columns()->Items(0))->Title, u"x"_s);
            }},
        {"Columns = <item end>\n  Columns = <>",
            [](TStreamPanel *p) { EXPECT_EQ(p->Columns()->Count(), 1); }},
        {"Data = { 0A 0b\n    0C }",
            [](TStreamPanel *p) { EXPECT_EQ(p->Data, QByteArray("\x0A\x0B\x0C")); }},
        {"Buddy = P\n  Buddy = nil", [](TStreamPanel *p) { EXPECT_EQ(p->Buddy, nullptr); }},
        {"Buddy = P", [](TStreamPanel *p) { EXPECT_EQ(p->Buddy, p); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lines);
        // The temporary string lives until the call returns, and readPanel has copied its
        // characters by then.
        const OwnedPtr<TComponent> panel = readPanel((std::string("  ") + row.lines).c_str());
        row.check(static_cast<TStreamPanel *>(panel.get()));
    }
}

// The class library writes a string as the codes of its UTF-8 bytes; Windows-era writers wrote
// the codes of code page 1251, and others write code points.
TEST_F(StreamingText, byteCodesAreUtf8WhenTheyFormItElseCodePage1251)
{
    struct Row
    {
        const char *name;
        // Held as UTF-8 source bytes and decoded when the form is put together, so quoted Cyrillic
        // reaches the reader as real characters.
        const char *value;
        QString caption;
    };
    // #208#159 are the bytes D0 9F, which form "П". With #207 after them the run is no longer
    // valid UTF-8, so all three codes are taken as 1251 and give "РџП". A "+" does not break a
    // run, but a quoted piece does: #208'x'#159 leaves two lone bytes, "Р" and "џ". Codes above
    // 255, such as #1055, are code points.
    const Row rows[] = {
        {"UTF-8 bytes", "#208#159#209#128#208#184", u"При"_s},
        {"UTF-8 bytes around quoted pieces", "#208#159'x'#209#128' '#194#171", u"Пxр «"_s},
        {"UTF-8 bytes split by +", "'a'#208 +\n    #159'b'", u"aПb"_s},
        {"UTF-8 bytes in hexadecimal", "#$D0#$AF", u"Я"_s},
        {"code points beside UTF-8 bytes", "#1055#208#159", u"ПП"_s},
        {"a surrogate pair as two codes", "#55357#56832", QString::fromUcs4(U"\U0001F600")},
        {"1251 bytes", "#207#240#232", u"При"_s},
        {"a lead byte cut by a quoted piece", "#208'x'#159", u"Рxџ"_s},
        {"1251 bytes beside UTF-8 ones", "#208#159#207", u"РџП"_s},
        {"a Latin-1 sign 1251 shares", "#171'1'#187", u"«1»"_s},
        {"a lone code of a Latin-1 letter is a 1251 letter", "#233", u"й"_s},
        {"raw UTF-8 in quotes", "'Привет'", u"Привет"_s},
        {"raw UTF-8 beside byte codes", "'Ёж'#208#159", u"ЁжП"_s},
        {"ASCII codes", "#65#13#10", u"A\r\n"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString form
            = u"object P: TStreamPanel\n  Caption = "_s + QString::fromUtf8(row.value) + u"\nend"_s;
        const OwnedPtr<TComponent> panel = readText(form);
        EXPECT_EQ(static_cast<TStreamPanel *>(panel.get())->Caption(), row.caption);
        // The converter to binary has to decode the codes just as direct reading does, so the same
        // caption is expected by both routes.
        const OwnedPtr<TComponent> converted = readStream(toBinary(form));
        EXPECT_EQ(static_cast<TStreamPanel *>(converted.get())->Caption(), row.caption);
    }
}

TEST_F(StreamingText, aWholeObjectMayStandOnOneLine)
{
    // Line breaks carry no meaning here; blanks are enough between the header, the child object,
    // its property and both "end" words.
    const OwnedPtr<TComponent> form = readText(
        u"inherited Form1: TStreamForm  object P1: TStreamPanel Caption = #1092'x' end end"_s);
    // The lookup goes through the components the form owns, so it also shows that the root became
    // the owner of P1.
    EXPECT_EQ(child(form.get(), "P1")->Caption(), u"фx"_s);
}

TEST_F(StreamingText, nullIsRefusedInsideAList)
{
    EXPECT_EQ(messageOf<EParserError>([&] { readPanel("  Value = (1\n    Null)"); }),
        u"Недопустимое значение on line 3"_s);
}

TEST_F(StreamingText, writerLaysOutValuesAsTheClassLibraryDoes)
{
    // 64 characters is the longest string still written beside its name, so the rows build on it
    // to reach the limit and step one past it. The lambdas hold it by reference, which works
    // because it outlives the table.
    const QString a64(64, u'a');
    struct Row
    {
        const char *name;
        std::function<void(TStreamPanel *)> set;
        QString lines;
    };
    // Characters are counted, not the width on the page: a quote counts once though it is doubled,
    // and "#1103" counts once as well. 63 letters, a quote and "b" make 65, so the break falls
    // after the quote. In the row of Latin-1 letters "é" has to stay in quotes, because a lone
    // #233 would read back as "й".
    const Row rows[] = {
        {"64 characters stay on the line", [&](TStreamPanel *p) { p->SetCaption(a64); },
            u"  Caption = '"_s + a64 + u"'\n"_s},
        {"65 characters start on the next line",
            [&](TStreamPanel *p) { p->SetCaption(a64 + u'b'); },
            u"  Caption = \n    '"_s + a64 + u"' +\n    'b'\n"_s},
        {"a quote at the end of a piece",
            [&](TStreamPanel *p) { p->SetCaption(a64.left(63) + u"'b"_s); },
            u"  Caption = \n    '"_s + a64.left(63) + u"''' +\n    'b'\n"_s},
        {"codes count as one character each",
            [&](TStreamPanel *p) { p->SetCaption(QString(65, u'я')); },
            u"  Caption = \n    "_s + u"#1103"_s.repeated(64) + u" +\n    #1103\n"_s},
        {"a long line of a list leaves a line of blanks",
            [&](TStreamPanel *p) {
                // The short string stays on one line of the list; the next has 65 characters, so
                // it is split and indented two columns deeper than its neighbour.
                p->Lines()->Add(u"short"_s);
                p->Lines()->Add(a64 + u'c');
            },
            u"  Lines.Strings = (\n    'short'\n    \n      '"_s + a64 + u"' +\n      'c')\n"_s},
        {"32 bytes make one line of binary data",
            [&](TStreamPanel *p) { p->Data = QByteArray(32, '\xAB'); },
            u"  Data = {\n    "_s + u"AB"_s.repeated(32) + u"}\n"_s},
        {"a character and a control character", [&](TStreamPanel *p) { p->Letter = u'\t'; },
            u"  Letter = #9\n"_s},
        {"a float as the shortest text that reads back",
            [&](TStreamPanel *p) { p->Ratio = 0.30000000000000004; },
            u"  Ratio = 0.30000000000000004\n"_s},
        {"a whole float keeps its point", [&](TStreamPanel *p) { p->Ratio = 7; },
            u"  Ratio = 7.0\n"_s},
        {"an exponent without its plus sign", [&](TStreamPanel *p) { p->Ratio = -1.5e-300; },
            u"  Ratio = -1.5E-300\n"_s},
        {"a single as the shortest text of a single", [&](TStreamPanel *p) { p->Scale = 0.1f; },
            u"  Scale = 0.1\n"_s},
        {"currency as its exact amount, no letter",
            [&](TStreamPanel *p) { p->Amount = Currency::fromRaw(-9223372036854775807); },
            u"  Amount = -922337203685477.5807\n"_s},
        {"a date as its number, no letter", [&](TStreamPanel *p) { p->Stamp = -1.25; },
            u"  Stamp = -1.25\n"_s},
        {"Latin-1 letters in the quotes, the signs 1251 shares as codes",
            [&](TStreamPanel *p) { p->SetCaption(u"caf\u00E9 \u00AB1\u00BB\u00A0\u0439"_s); },
            u"  Caption = 'caf\u00E9 '#171'1'#187#160#1081\n"_s},
        {"properties in declaration order",
            [&](TStreamPanel *p) {
                // Value is set before Count on purpose: the text still has Count first, so the
                // order of assignment plays no part.
                p->Value = Variant(3);
                p->Count = 1;
            },
            u"  Count = 1\n  Value = 3\n"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The panel has no owner and is written as the root, which is why the expected text begins
        // with its own header.
        OwnedPtr<TStreamPanel> panel(TStreamPanel::Create(nullptr));
        panel->SetName(u"P"_s);
        row.set(panel.get());
        // The row is const, so its lines are copied before the line ends are replaced.
        const QString text = crlf("object P: TStreamPanel\n")
            + QString(row.lines).replace(u'\n', u"\r\n"_s) + crlf("end\n");
        // The whole text is compared, so a property that should have been left out as a default
        // also fails the row.
        EXPECT_EQ(writeText(panel.get()), text);
        // The converter back to text must lay out values exactly as the writer does, line breaks
        // and codes included.
        EXPECT_EQ(toText(toBinary(text)), text);
    }
}

} // namespace
} // namespace kiv
