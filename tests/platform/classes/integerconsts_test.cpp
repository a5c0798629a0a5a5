/*
 * Checks the table that gives names to integer values, both directly and through component
 * streaming. The fixture registers two names for one integer type before a test and removes them
 * afterwards. TShaded publishes a property of that type, so text read into it passes through the
 * name lookup and text written from it through the reverse lookup.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/integerconsts.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "streamingtesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

const TypeInfo *shadeType()
{
    // The static gives callers one TypeInfo at a stable address, so the property, the registration
    // and the lookups refer to the same type.
    static const TypeInfo info
        = TypeInfo::ordinal(u"TShade"_s, tkInteger, TOrdType::otSLong, INT32_MIN, INT32_MAX);
    return &info;
}

// A component with an integer property whose values have names.
class TShaded : public TComponent
{
    KIV_CLASS(TShaded, TComponent)

public:
    static void describe(ClassBuilder<TShaded> &c)
    {
        // The default equals the member's initial 0. The streaming rows use other values, so the
        // property appears in the written text.
        c.prop(u"Shade"_s, &TShaded::Shade).type(shadeType()).defaultValue(0);
    }
    int Shade = 0;

protected:
    using TComponent::TComponent;
};

class IntegerConsts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TShaded>();
        // 0x80000005 is 2147483653, above INT32_MAX. It must come back as that positive 64-bit
        // number, not as a negative one.
        RegisterIntegerConsts(shadeType(), {{u"shDark", -11}, {u"shLight", 0x80000005}});
    }
    // A leftover registration would win over the next one for this type, so it has to go after the
    // test.
    void TearDown() override { UnregisterIntegerConsts(shadeType()); }

    static QString text(const char *value)
    {
        return crlf("object S: TShaded\n  Shade = ") + QString::fromLatin1(value) + crlf("\nend\n");
    }
};

TEST_F(IntegerConsts, namesAndNumbersConvertBothWaysIgnoringCase)
{
    struct Row
    {
        const char *ident;
        std::int64_t value;
    } const rows[] = {{"shDark", -11}, {"SHDARK", -11}, {"shlight", 0x80000005}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ident);
        std::int64_t value = 0;
        ASSERT_TRUE(IdentToInt(shadeType(), QString::fromLatin1(row.ident), value));
        EXPECT_EQ(value, row.value);
    }
    QString ident;
    ASSERT_TRUE(IntToIdent(shadeType(), -11, ident));
    EXPECT_EQ(ident, u"shDark"_s);
    EXPECT_FALSE(IntToIdent(shadeType(), 7, ident));
    // The 3 is a marker: a failed lookup must leave the output argument alone.
    std::int64_t untouched = 3;
    EXPECT_FALSE(IdentToInt(shadeType(), u"shGrey"_s, untouched));
    EXPECT_EQ(untouched, 3);
}

TEST_F(IntegerConsts, theFirstRegistrationStaysUntilUnregistered)
{
    // The second registration is ignored, so shDark stays -11 and does not become 1.
    RegisterIntegerConsts(shadeType(), {{u"shDark", 1}});
    std::int64_t value = 0;
    ASSERT_TRUE(IdentToInt(shadeType(), u"shDark"_s, value));
    EXPECT_EQ(value, -11);
    UnregisterIntegerConsts(shadeType());
    // One removal is enough, which shows that the ignored registration was not queued behind the
    // first.
    EXPECT_FALSE(IdentToInt(shadeType(), u"shDark"_s, value));
}

TEST_F(IntegerConsts, streamsWriteNamedValuesByNameAndReadNamesOrNumbers)
{
    const struct Row
    {
        const char *written;
        int value;
        // Writing goes by value, not by the text that was read: -11 returns as shDark, while 42
        // has no name and stays a number.
        const char *rewritten;
    } rows[] = {
        {"shDark", -11, "shDark"},
        {"ShDaRk", -11, "shDark"},
        {"-11", -11, "shDark"},
        {"42", 42, "42"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.written);
        const OwnedPtr<TComponent> read = readText(text(row.written));
        auto *shaded = static_cast<TShaded *>(read.get());
        EXPECT_EQ(shaded->Shade, row.value);
        EXPECT_EQ(writeText(shaded), text(row.rewritten));
    }
}

TEST_F(IntegerConsts, anUnknownNameIsABadValueWithItsLine)
{
    try {
        readText(text("shGrey"));
        FAIL() << "no error";
    } catch (const EReadError &e) {
        EXPECT_TRUE(e.message().endsWith(u" on line 2"_s)) << e.message().toStdString();
    }
}

} // namespace
} // namespace kiv
