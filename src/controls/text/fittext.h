#pragma once

#include <QString>

#include <functional>

namespace kiv {

// How wide a text is drawn (the canvas's TextWidth).
using TextWidthFunction = std::function<int(const QString &)>;

// The text cut to fit a cell of `width` pixels beside `reserved` pixels and a margin, as the text
// grid draws it. When the text with reserve, margin and 3 pixels does not fit, the width loses
// reserve and 2 and the margin becomes 0; when the text still does not fit, it is cut at whole
// characters (a surrogate pair stays whole) to the longest prefix, at least one character, that
// fits with "..." and 3 pixels, "..." is appended and `truncated` set; a result of at most 4
// characters then loses trailing characters while wider than the width less 3 (it may end
// empty). The prefix is found by a doubling and halving search, not character by character:
// widths grow with the prefix, so the result is the same.
QString FitText(const QString &text, int width, int reserved, int &margin, bool &truncated,
    const TextWidthFunction &textWidth);

} // namespace kiv
