/*
 * Checks in-place addition on variants: VarAddTo must leave the same type and value as VarBinaryOp
 * with VarOp::Add, must not touch another variant that shares the text, must reuse the spare room
 * of an unshared buffer, and must keep the old value when the addition raises.
 */
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "varianttesting.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// a := a + b in place gives what the addition gives, in value and type.
TEST(VariantAppend, sameResultAsTheAddition)
{
    const struct
    {
        const char *name;
        Variant a;
        Variant b;
    } rows[] = {
        {"textText", u"ab"_s, u"c"_s},
        {"wideWide", Variant::fromOleStr(u"ab"_s), Variant::fromOleStr(u"c"_s)},
        {"wideText", Variant::fromOleStr(u"ab"_s), u"c"_s},
        {"textWide", u"ab"_s, Variant::fromOleStr(u"c"_s)},
        {"emptyText", u""_s, u""_s},
        {"unassignedText", Variant(), u"c"_s},
        {"textUnassigned", u"ab"_s, Variant()},
        {"textNumber", u"12"_s, 3},
        {"numbers", 1, 2.5},
        {"nullText", Variant::null(), u"c"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The sum goes into a copy, since row.a is needed again for the addition that gives the
        // expected value.
        Variant inPlace = row.a;
        VarAddTo(inPlace, row.b);
        EXPECT_PRED2(identical, inPlace, VarBinaryOp(row.a, row.b, VarOp::Add));
    }
}

TEST(VariantAppend, sharedTextIsCopiedFirst)
{
    Variant text(u"ab"_s);
    const Variant sharer = text;
    VarAddTo(text, Variant(u"cd"_s));
    EXPECT_PRED2(identical, text, Variant(u"abcd"_s));
    EXPECT_PRED2(identical, sharer, Variant(u"ab"_s));
}

TEST(VariantAppend, unsharedTextGrowsWithoutMoving)
{
    Variant text(u"a"_s);
    VarAddTo(text, Variant(u"b"_s));
    // The first append may move the text, so the block and its capacity are read only after it.
    // The loop stops when size reaches capacity, before a reallocation is due.
    const QChar *block = text.textRef().constData();
    const qsizetype room = text.textRef().capacity();
    ASSERT_GT(room, text.textRef().size());
    while (text.textRef().size() < room)
        VarAddTo(text, Variant(u"x"_s));
    EXPECT_EQ(text.textRef().constData(), block);
}

TEST(VariantAppend, failedAdditionLeavesTheValue)
{
    Variant text(u"abc"_s);
    EXPECT_THROW(VarAddTo(text, Variant(1)), EVariantTypeCastError);
    EXPECT_PRED2(identical, text, Variant(u"abc"_s));
}

} // namespace
