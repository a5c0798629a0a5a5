#include "env/connectiontext.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

struct ValueCase
{
    const char *name;
    QString text;
    QString key;
    QString expected; // the default is "<default>"
};

class ConnectionTextValueOf : public testing::TestWithParam<ValueCase>
{ };

TEST_P(ConnectionTextValueOf, ReadsTheFirstPairOfTheKey)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(ConnectionTextValue(c.text, c.key, u"<default>"_s), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ConnectionTextValueOf,
    testing::Values(ValueCase {"Plain", u"HostName=db;Port=5432"_s, u"Port"_s, u"5432"_s},
        ValueCase {"KeyIgnoresCase", u"hostname=db"_s, u"HostName"_s, u"db"_s},
        ValueCase {"BlanksAroundTheKey", u"User=a; User ID =sa"_s, u"User ID"_s, u"sa"_s},
        ValueCase {
            "ValueKeepsItsCaseAndBlanks", u"Database= Kiv Main "_s, u"Database"_s, u" Kiv Main "_s},
        ValueCase {"Absent", u"HostName=db"_s, u"Port"_s, u"<default>"_s},
        ValueCase {"EmptyValueGivesTheDefault", u"Port=;HostName=db"_s, u"Port"_s, u"<default>"_s},
        ValueCase {"KeyWithoutEquals", u"Port;HostName=db"_s, u"Port"_s, u"<default>"_s},
        ValueCase {"FirstOfTwoWins", u"User=a;User=b"_s, u"User"_s, u"a"_s},
        ValueCase {"KeyIsWholeNotAPrefix", u"User ID=sa;User=ivanov"_s, u"User"_s, u"ivanov"_s},
        ValueCase {"EqualsInsideAValue", u"Options=a=b;X=1"_s, u"Options"_s, u"a=b"_s},
        ValueCase {"DoubleQuotesRemoved", u"Password=\"secret\""_s, u"Password"_s, u"secret"_s},
        ValueCase {"SingleQuotesRemoved", u"Password='secret'"_s, u"Password"_s, u"secret"_s},
        ValueCase {"SemicolonInsideQuotes", u"Password=\"a;b\";User=x"_s, u"Password"_s, u"a;b"_s},
        ValueCase {
            "PairAfterAQuotedSemicolon", u"Password=\"a;User=evil\";User=x"_s, u"User"_s, u"x"_s},
        ValueCase {"DoubledQuoteIsOne", u"Password=\"a\"\"b\""_s, u"Password"_s, u"a\"b"_s},
        ValueCase {"OtherQuoteInsideStays", u"Password=\"it's\""_s, u"Password"_s, u"it's"_s},
        ValueCase {
            "QuoteInsideAnUnquotedValueStays", u"Password=ab\"c"_s, u"Password"_s, u"ab\"c"_s},
        ValueCase {
            "TextAfterTheClosingQuoteIsKept", u"Password=\"ab\"cd;X=1"_s, u"Password"_s, u"abcd"_s},
        ValueCase {"UnclosedQuoteEndsAtTheSemicolon", u"Password=\"ab;User=x"_s, u"User"_s, u"x"_s},
        ValueCase {
            "UnclosedQuoteLosesOnlyItself", u"Password=\"ab;User=x"_s, u"Password"_s, u"ab"_s},
        ValueCase {
            "EmptyQuotedValueGivesTheDefault", u"Password=\"\""_s, u"Password"_s, u"<default>"_s},
        ValueCase {"EmptyText", QString(), u"User"_s, u"<default>"_s}),
    [](const testing::TestParamInfo<ValueCase> &row) { return std::string(row.param.name); });

TEST(ConnectionTextPairs, EveryPairInOrderWithEmptyPartsSkipped)
{
    const std::vector<ConnectionTextPair> expected {{u"HostName"_s, u"db"_s},
        {u"Password"_s, u"a;b"_s}, {u"Flag"_s, QString()}, {u"User"_s, u"x"_s}};
    EXPECT_EQ(ConnectionTextPairs(u"HostName=db;;Password='a;b'; Flag ;User=x;"_s), expected);
}

} // namespace
} // namespace kiv
