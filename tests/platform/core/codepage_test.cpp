/*
 * Checks the conversions between Unicode and the single-byte Cyrillic code pages, plus UTF-16LE
 * reading and the case tables of 1251. kPages feeds two tests that complement each other: the
 * round trip shows that no byte is lost, and the samples show that each character sits at its
 * right place, which a consistently swapped table would otherwise hide. The rest covers characters
 * a page lacks, recoding between pages and case conversion.
 */
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Takes int values because a braced list of char would reject constants above 0x7F as narrowing
// where char is signed.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

struct PageRow
{
    const char *name;
    CodePage page;
    // Known places of the page, so that a shifted or swapped table shows.
    QString sample;
    std::string sampleBytes;
};

const PageRow kPages[] = {
    {"1251", CodePage::Windows1251, u"АЯаяЁё№€ЎІ"_s,
        bytes({0xC0, 0xDF, 0xE0, 0xFF, 0xA8, 0xB8, 0xB9, 0x88, 0xA1, 0xB2})},
    {"866", CodePage::Dos866, u"АПРЯапрЯЁё№░╔"_s,
        bytes({0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xAF, 0xE0, 0x9F, 0xF0, 0xF1, 0xFC, 0xB0, 0xC9})},
    {"KOI8-R", CodePage::Koi8R, u"АаЯяЁё═"_s, bytes({0xE1, 0xC1, 0xF1, 0xD1, 0xB3, 0xA3, 0xA0})},
    {"KOI8-U", CodePage::Koi8U, u"АаЁёЄєІіЇїҐґ"_s,
        bytes({0xE1, 0xC1, 0xB3, 0xA3, 0xB4, 0xA4, 0xB6, 0xA6, 0xB7, 0xA7, 0xBD, 0xAD})},
    {"ISO 8859-5", CodePage::Iso8859_5, u"АЯаяЁё№"_s,
        bytes({0xB0, 0xCF, 0xD0, 0xEF, 0xA1, 0xF1, 0xF0})},
};

TEST(CodePage, everyByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const PageRow &r : kPages) {
        SCOPED_TRACE(r.name);
        const QString text = fromCodePage(all, r.page);
        // One byte gives exactly one UTF-16 unit, also for places a page might leave undefined.
        // The lower half must equal ASCII.
        ASSERT_EQ(text.size(), 256);
        EXPECT_EQ(QStringView(text).left(128), QString::fromLatin1(all.data(), 128));
        // Starts at -1, so a call that never writes the count cannot pass for one that found
        // nothing unmapped.
        qsizetype unmapped = -1;
        EXPECT_EQ(toCodePage(text, r.page, &unmapped), all);
        EXPECT_EQ(unmapped, 0);
    }
}

TEST(CodePage, knownCharactersSitWhereThePageHasThem)
{
    for (const PageRow &r : kPages) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(toCodePage(r.sample, r.page), r.sampleBytes);
        EXPECT_EQ(fromCodePage(r.sampleBytes, r.page), r.sample);
    }
}

TEST(CodePage, charactersOutsideThePageBecomeQuestionMarksAndAreCounted)
{
    qsizetype unmapped = -1;
    // "ä", "中" and an emoji (two UTF-16 units, one character) are not in 1251.
    EXPECT_EQ(toAnsi(u"Дä中\U0001F600ж"_s, &unmapped), bytes({0xC4, '?', '?', '?', 0xE6}));
    EXPECT_EQ(unmapped, 3);
    // "Ђ" is a letter of 1251 that KOI8-R lacks, so the result depends on the page asked for.
    EXPECT_EQ(toCodePage(u"Ђ"_s, CodePage::Koi8R, &unmapped), "?");
    EXPECT_EQ(unmapped, 1);
    EXPECT_EQ(toAnsi(u"plain"_s, &unmapped), "plain");
    // Each call sets the count anew; the 1 from the call before must not remain.
    EXPECT_EQ(unmapped, 0);
    EXPECT_EQ(toAnsi(QString(QChar(0xD800))), "?"); // a lone surrogate
}

TEST(CodePage, dosAndWindowsRecodeBothWays)
{
    const std::string dosCyrillic = bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0x20, 0xF0, 0xF1});
    const std::string winCyrillic = bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x20, 0xA8, 0xB8});
    EXPECT_EQ(fromCodePage(dosCyrillic, CodePage::Dos866), u"Привет Ёё"_s);
    EXPECT_EQ(recodeCodePage(dosCyrillic, CodePage::Dos866, CodePage::Windows1251), winCyrillic);
    EXPECT_EQ(recodeCodePage(winCyrillic, CodePage::Windows1251, CodePage::Dos866), dosCyrillic);

    // Box drawing exists only in 866; the 1251 typographic quotes only in 1251.
    qsizetype unmapped = -1;
    // Four box characters around an ASCII "x": only the "x" survives the way to 1251, and the
    // count is 4.
    const std::string box = bytes({0xC9, 0xCD, 0xBB, 'x', 0xB3});
    EXPECT_EQ(recodeCodePage(box, CodePage::Dos866, CodePage::Windows1251, &unmapped), "???x?");
    EXPECT_EQ(unmapped, 4);
    const std::string quotes = bytes({0xAB, 0x93, 0x94, 0xBB});
    EXPECT_EQ(recodeCodePage(quotes, CodePage::Windows1251, CodePage::Dos866, &unmapped), "????");
    EXPECT_EQ(unmapped, 4);
    // The no-break space is in both.
    EXPECT_EQ(
        recodeCodePage(bytes({0xA0}), CodePage::Windows1251, CodePage::Dos866), bytes({0xFF}));
}

TEST(CodePage, utf16LittleEndianBytes)
{
    // The low byte comes first: 14 04 is U+0414. The ten bytes before "!" make five units, the
    // last two a surrogate pair. The length is given because the literal contains a zero byte.
    const QByteArray data("\x14\x04\x3E\x04\x3C\x04\x3D\xD8\x00\xDE!", 11);
    EXPECT_EQ(fromUtf16LE(data), u"Дом\U0001F600"_s); // the odd final byte is ignored
    // The literal is split because "a" is a hex digit and would be read as part of the \xFE
    // escape.
    EXPECT_EQ(fromUtf16LE(QByteArray("\xFF\xFE"
                                     "a\0",
                  4)),
        u"\uFEFFa"_s); // a BOM is kept
    EXPECT_EQ(fromUtf16LE(QByteArray()), QString());
}

struct CodePageCaseRow
{
    const char *name;
    QString text;
    QString latinUpper;
    QString cyrillicUpper;
    QString latinLower;
    QString cyrillicLower;
};

TEST(CodePage, cp1251CaseTables)
{
    // Cyrillic mode converts Latin letters as well, while LatinOnly leaves the Cyrillic ones
    // alone. А to Я and а to я lie 0x20 apart in 1251, but pairs such as І at 0xB2 and і at 0xB3
    // do not, so they have a row of their own. The Unicode capital of "µ" is a Greek letter the
    // page lacks, so the sign stays.
    const CodePageCaseRow rows[] = {
        {"latin", u"Form1"_s, u"FORM1"_s, u"FORM1"_s, u"form1"_s, u"form1"_s},
        {"cyrillic", u"Жук жук"_s, u"Жук жук"_s, u"ЖУК ЖУК"_s, u"Жук жук"_s, u"жук жук"_s},
        {"yo", u"Ёлка ёж"_s, u"Ёлка ёж"_s, u"ЁЛКА ЁЖ"_s, u"Ёлка ёж"_s, u"ёлка ёж"_s},
        {"digits and signs", u"12 №,-"_s, u"12 №,-"_s, u"12 №,-"_s, u"12 №,-"_s, u"12 №,-"_s},
        {"other letters of the page", u"ўЎіІєЄїЇґҐђЂ"_s, u"ўЎіІєЄїЇґҐђЂ"_s, u"ЎЎІІЄЄЇЇҐҐЂЂ"_s,
            u"ўЎіІєЄїЇґҐђЂ"_s, u"ўўіієєїїґґђђ"_s},
        {"micro sign has no partner", u"µ"_s, u"µ"_s, u"µ"_s, u"µ"_s, u"µ"_s},
    };
    for (const CodePageCaseRow &r : rows) {
        SCOPED_TRACE(r.name);
        // The rows use only characters of 1251; any other would come back as "?" and spoil the
        // comparison.
        const AnsiString ansi = toAnsi(r.text);
        EXPECT_EQ(fromAnsi(cp1251UpperCase(ansi, Cp1251Case::LatinOnly)), r.latinUpper);
        EXPECT_EQ(fromAnsi(cp1251UpperCase(ansi, Cp1251Case::Cyrillic)), r.cyrillicUpper);
        EXPECT_EQ(fromAnsi(cp1251LowerCase(ansi, Cp1251Case::LatinOnly)), r.latinLower);
        EXPECT_EQ(fromAnsi(cp1251LowerCase(ansi, Cp1251Case::Cyrillic)), r.cyrillicLower);
    }
}

} // namespace
} // namespace kiv
