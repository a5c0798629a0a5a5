#include "foundation/tsparsetexts.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Steps run on the sparse texts and on a plain array side by side: after each, every text reads
// the same, nullness included, and the texts are held out of line exactly when some text set
// since the start was not empty.
TEST(SparseTexts, ReadBackAsSetNullAndEmptyApart)
{
    struct Step
    {
        std::size_t index;
        std::optional<QString> text; // nullopt: a null text
        bool held;
    };
    const Step steps[] = {
        {0, u""_s, false},
        {2, std::nullopt, false},
        {2, u""_s, false},
        {0, std::nullopt, false},
        {1, u""_s, false},
        {2, u"Параметр"_s, true},
        {2, u""_s, true},
        {0, u"x"_s, true},
        {0, std::nullopt, true},
        {1, u"y"_s, true},
        {1, u""_s, true},
    };
    TSparseTexts<3> sparse;
    std::array<QString, 3> plain;
    EXPECT_FALSE(sparse.isHeld());
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(s);
        const QString text = steps[s].text.value_or(QString());
        sparse.set(steps[s].index, text);
        plain[steps[s].index] = text;
        EXPECT_EQ(sparse.isHeld(), steps[s].held);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sparse[i], plain[i]);
            EXPECT_EQ(sparse[i].isNull(), plain[i].isNull());
        }
    }
}

} // namespace
} // namespace kiv
