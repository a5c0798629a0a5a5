/*
 * Checks how FitText cuts a text to a pixel width, in three ways: a table of worked cases, a
 * comparison with a slow loop on random texts, and a count of measurements on a very long text.
 * The width functions replace real fonts, so results do not depend on the machine. The slow loop
 * serves as the reference: text, truncation flag and margin must all agree with it.
 */
#include "controls/text/fittext.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

namespace kiv::fittext_test {
using namespace Qt::StringLiterals;

// 7 pixels per whole character.
int sevenPixels(const QString &text)
{
    // Counts code points and not UTF-16 units, so an emoji is 7 wide and not 14.
    return int(text.toUcs4().size()) * 7;
}

// The cut as written: one character less per measurement.
QString literalFitText(const QString &text, int width, int reserved, int &margin, bool &truncated,
    const TextWidthFunction &textWidth)
{
    truncated = false;
    if (width >= textWidth(text) + reserved + margin + 3)
        return text;
    // From here on the margin is given up, whether or not the text is cut. "abcd" at width 33 with
    // margin 10 fails the first test, 41 being needed, but then fits: 33 - 2 = 31, and 28 + 3 =
    // 31.
    width -= reserved + 2;
    margin = 0;
    if (width >= textWidth(text) + 3)
        return text;
    // Cutting in code points keeps a surrogate pair from being split.
    QList<uint> chars = text.toUcs4();
    const auto prefix = [&chars](qsizetype n) {
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), n);
    };
    qsizetype n = chars.size();
    // At width 50 there are 48 left, and "abc..." needs 42 + 3, while one more character would
    // need 52. The loop stops at one character even if that is still too wide.
    while (n > 1 && textWidth(prefix(n) + u"..."_s) + 3 > width)
        --n;
    QString result = prefix(n) + u"..."_s;
    truncated = true;
    // One character with its dots may still be too wide, so the end is trimmed further, dots
    // first. Width 30 leaves 28, so at most 25 may be filled: 28 is too much, and "a.." with 21
    // fits. The empty check ends the loop for zero or negative widths.
    if (result.toUcs4().size() <= 4) {
        while (!result.isEmpty() && textWidth(result) > width - 3)
            result
                = QString::fromUcs4(reinterpret_cast<const char32_t *>(result.toUcs4().constData()),
                    result.toUcs4().size() - 1);
    }
    return result;
}

struct Case
{
    const char *name;
    QString text;
    int width;
    int reserved;
    int margin;
    QString expected;
    bool truncated;
    // Zero as soon as the text does not fit with its margin, even where it is then shown whole.
    int marginAfter;
};

TEST(FitText, cutsAtWholeCharactersAndReportsIt)
{
    const QString smile = QString::fromUcs4(U"a😀b😀c😀d");
    const Case cases[] {
        {"fits with margin", u"abcd"_s, 28 + 10 + 3, 0, 10, u"abcd"_s, false, 10},
        {"fits without margin", u"abcd"_s, 28 + 5, 0, 10, u"abcd"_s, false, 0},
        {"cut with ellipsis", u"abcdefghij"_s, 50, 0, 10, u"abc..."_s, true, 0},
        {"reserve counts", u"abcdefghij"_s, 64, 14, 0, u"abc..."_s, true, 0},
        {"one character at least", u"abcdefghij"_s, 30, 0, 0, u"a.."_s, true, 0},
        {"four characters shrink further", u"abcdefghij"_s, 20, 0, 0, u"a."_s, true, 0},
        {"zero width leaves nothing", u"abcdefghij"_s, 0, 0, 0, u""_s, true, 0},
        {"negative width leaves nothing", u"abc"_s, -40, 0, 0, u""_s, true, 0},
        {"surrogate pairs stay whole", smile, 7 * 5 + 5, 0, 0, QString::fromUcs4(U"a😀..."), true,
            0},
        {"Cyrillic", u"Количество"_s, 60, 0, 10, u"Коли..."_s, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int margin = c.margin;
        // Starts as the opposite of the expected value, so FitText has to write it in both
        // outcomes.
        bool truncated = !c.truncated;
        const QString result = FitText(c.text, c.width, c.reserved, margin, truncated, sevenPixels);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(truncated, c.truncated);
        EXPECT_EQ(margin, c.marginAfter);
        if (c.truncated) {
            // The floor of four characters covers widths too narrow for one character and its
            // dots.
            EXPECT_LE(sevenPixels(result), std::max(c.width - c.reserved - 2, 7 * 4));
        }
    }
}

// Widths that differ per character, as real fonts have.
int unevenWidths(const QString &text)
{
    // Gives 3 to 11 pixels per character, so a cut cannot be found by dividing the width.
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += 3 + int(c % 9);
    return width;
}

TEST(FitText, randomTextsGiveTheLiteralLoopsResult)
{
    // The fixed seed repeats the same texts in each run, so a failure can be reproduced.
    QRandomGenerator random(48);
    const char32_t alphabet[] = U"abcdefgh ijklmnXYZ0123456789жщыЁ😀𝄞";
    // Leaves out the terminating zero of the literal.
    const int letters = int(std::size(alphabet)) - 1;
    for (int i = 0; i < 600; ++i) {
        std::u32string chars;
        const int length = random.bounded(0, 40);
        for (int k = 0; k < length; ++k)
            chars.push_back(alphabet[random.bounded(letters)]);
        const QString text = QString::fromStdU32String(chars);
        // Includes negative widths, as the lengths above include the empty text.
        const int width = random.bounded(-10, 300);
        const int reserved = random.bounded(0, 20);
        const int startMargin = random.bounded(0, 12);
        for (const TextWidthFunction &measure :
            {TextWidthFunction(sevenPixels), TextWidthFunction(unevenWidths)}) {
            int fastMargin = startMargin;
            int slowMargin = startMargin;
            bool fastTruncated = false;
            bool slowTruncated = false;
            const QString fast = FitText(text, width, reserved, fastMargin, fastTruncated, measure);
            const QString slow
                = literalFitText(text, width, reserved, slowMargin, slowTruncated, measure);
            ASSERT_EQ(fast, slow) << "text " << text.toStdString() << " width " << width;
            ASSERT_EQ(fastTruncated, slowTruncated);
            ASSERT_EQ(fastMargin, slowMargin);
        }
    }
}

TEST(FitText, aLongTextIsMeasuredFarFewerTimesThanItHasCharacters)
{
    // The slow loop would measure this text almost 100000 times. Halving the range takes about 17
    // steps, so the limit of 60 leaves room but rules out a walk character by character.
    const QString text(100000, u'x');
    int measurements = 0;
    int margin = 10;
    bool truncated = false;
    const QString result = FitText(text, 120, 0, margin, truncated, [&](const QString &part) {
        ++measurements;
        return sevenPixels(part);
    });
    EXPECT_TRUE(truncated);
    // Of 120 pixels 118 are left; 16 characters need 112 + 3, and a seventeenth would not fit.
    EXPECT_EQ(result, QString(13, u'x') + u"..."_s);
    EXPECT_LT(measurements, 60);
}

} // namespace kiv::fittext_test
