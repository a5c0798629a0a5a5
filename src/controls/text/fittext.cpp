#include "controls/text/fittext.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

const QString kEllipsis = QStringLiteral("...");

// The whole characters (code points) of a text, found as far as they are asked for: a long
// text is never walked beyond what fits in a cell.
class Characters
{
public:
    explicit Characters(const QString &text)
        : m_text(text)
    { }

    // Where the first n characters end, in UTF-16 units; -1 when the text has fewer.
    qsizetype endOf(qsizetype n)
    {
        if (n <= 0)
            return 0;
        while (qsizetype(m_ends.size()) < n && m_position < m_text.size()) {
            const bool pair = m_text.at(m_position).isHighSurrogate()
                && m_position + 1 < m_text.size() && m_text.at(m_position + 1).isLowSurrogate();
            m_position += pair ? 2 : 1;
            m_ends.push_back(m_position);
        }
        return qsizetype(m_ends.size()) >= n ? m_ends[std::size_t(n - 1)] : -1;
    }
    bool hasMoreThan(qsizetype n) { return endOf(n + 1) >= 0; }
    qsizetype count()
    {
        endOf(m_text.size());
        return qsizetype(m_ends.size());
    }
    QString prefix(qsizetype n) { return n <= 0 ? QString() : m_text.left(endOf(n)); }

private:
    const QString &m_text;
    std::vector<qsizetype> m_ends;
    qsizetype m_position = 0;
};

// Whether the text is at most `limit` wide. A long text is decided on growing prefixes first:
// one already too wide decides without measuring the rest.
bool fitsWithin(
    const QString &text, Characters &characters, int limit, const TextWidthFunction &textWidth)
{
    for (qsizetype n = 64;; n *= 4) {
        if (!characters.hasMoreThan(n))
            return textWidth(text) <= limit;
        if (textWidth(characters.prefix(n)) > limit)
            return false;
    }
}

// The longest prefix of n >= 1 characters that fits with the ellipsis (the whole text does not:
// the caller knows it is too wide even without one), or 1. Doubling from short prefixes keeps
// each measurement near the cell's width.
qsizetype fittingCharacters(Characters &characters, int width, const TextWidthFunction &textWidth)
{
    const auto fits
        = [&](qsizetype n) { return textWidth(characters.prefix(n) + kEllipsis) + 3 <= width; };
    if (!characters.hasMoreThan(1))
        return characters.count();
    qsizetype good = 1;
    qsizetype bad = 2;
    while (true) {
        if (!characters.hasMoreThan(bad)) {
            bad = std::min(bad, characters.count());
            break;
        }
        if (!fits(bad))
            break;
        good = bad;
        bad *= 2;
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
    Characters characters(text);
    if (fitsWithin(text, characters, width - reserved - margin - 3, textWidth))
        return text;
    width -= reserved + 2;
    margin = 0;
    if (fitsWithin(text, characters, width - 3, textWidth))
        return text;
    QString result = characters.prefix(fittingCharacters(characters, width, textWidth));
    result += kEllipsis;
    truncated = true;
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
