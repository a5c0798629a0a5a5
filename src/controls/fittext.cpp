/*
 * Shortens a cell's text to a pixel width, with an ellipsis where it was cut. FitText first tries
 * the whole text with its margin, then without it, and then searches for the longest prefix that
 * fits, counted in whole code points so that a surrogate pair is not split. Widths come from the
 * caller's function, and the search relies on a longer prefix not being narrower than a shorter
 * one.
 */
#include "controls/fittext.h"

#include <vector>

namespace kiv {

namespace {

const QString kEllipsis = QStringLiteral("...");

// Where each whole character (code point) ends, in UTF-16 units.
std::vector<qsizetype> characterEnds(const QString &text)
{
    // For "a", an emoji and "b" the ends are 1, 3 and 4: the emoji takes two units.
    std::vector<qsizetype> ends;
    ends.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ends.push_back(i + 1);
    }
    return ends;
}

// The longest prefix of n >= 1 whole characters that fits with the ellipsis, or 1.
qsizetype fittingCharacters(const QString &text, const std::vector<qsizetype> &ends, int width,
    const TextWidthFunction &textWidth)
{
    const auto count = qsizetype(ends.size());
    const auto fits = [&](qsizetype n) {
        return textWidth(text.left(ends[std::size_t(n - 1)]) + kEllipsis) + 3 <= width;
    };
    if (count <= 1 || fits(count))
        return count;
    // Doubling from short prefixes keeps each measurement near the cell's width.
    qsizetype good = 1;
    // With 20 characters of which 11 fit, doubling accepts 2, 4 and 8 and refuses 16; halving then
    // refuses 12 and accepts 10 and 11. When bad reaches count it is a known failure, tested
    // above.
    qsizetype bad = 2;
    while (bad < count && fits(bad)) {
        good = bad;
        bad = std::min(bad * 2, count);
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

} // namespace

QString FitText(const QString &text, int width, int reserved, int &margin, bool &truncated,
    const TextWidthFunction &textWidth)
{
    truncated = false;
    const int full = textWidth(text);
    if (width >= full + reserved + margin + 3)
        return text;
    // With a full width of 100, nothing reserved and a margin of 4, the text stays whole with its
    // margin from 107 on; at 105 and 106 it stays whole with the margin set to 0.
    width -= reserved + 2;
    margin = 0;
    if (width >= full + 3)
        return text;
    const std::vector<qsizetype> ends = characterEnds(text);
    QString result = ends.empty()
        ? QString()
        : text.left(ends[std::size_t(fittingCharacters(text, ends, width, textWidth) - 1)]);
    result += kEllipsis;
    truncated = true;
    // At most one character and the ellipsis are left, and even that may be too wide: it is cut
    // from the end, down to an empty text if need be.
    if (result.toUcs4().size() <= 4) {
        while (!result.isEmpty() && textWidth(result) > width - 3) {
            result.chop(result.size() >= 2 && result.at(result.size() - 1).isLowSurrogate()
                        && result.at(result.size() - 2).isHighSurrogate()
                    ? 2
                    : 1);
        }
    }
    return result;
}

} // namespace kiv
