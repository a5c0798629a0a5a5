#pragma once

#include "platform/forms/graphics/textmeasurer.h"
#include "platform/ui/trect.h"

#include <ostream>

namespace kiv {

inline void PrintTo(const TRect &rect, std::ostream *os)
{
    *os << '(' << rect.Left << ", " << rect.Top << ") - (" << rect.Right << ", " << rect.Bottom
        << ')';
}

// Every character 7 pixels wide, lines 13 pixels high, whatever fonts the machine has.
class FixedMeasurer : public TextMeasurer
{
public:
    QSize textExtent(const QFont &, const QString &text) override
    {
        return {int(text.size()) * 7, 13};
    }
    int lineHeight(const QFont &) override { return 13; }
};

} // namespace kiv
