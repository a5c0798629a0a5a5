/*
 * Runs ReadLoginCommandLine over a table of argument lists and compares the connection text, user
 * and password it returns. Each row is read on top of the same kStart, so a part the arguments do
 * not set must come back with its starting value. The loop holds no logic of its own, so a new
 * rule needs just a new row.
 */
#include "shell/login/logincommandline.h"

#include <gtest/gtest.h>

namespace kiv::logincommandline_test {
using namespace Qt::StringLiterals;

struct Case
{
    const char *name;
    QStringList arguments;
    TLoginCommandLine expected;
};

// The user is filled in so that keeping and replacing differ: "/тайна" must leave иванов in place,
// while "петров/" must replace it.
const TLoginCommandLine kStart {u"Provider=MSDASQL.1;User ID=;Password=;"_s, u"иванов"_s, u""_s};

TEST(ReadLoginCommandLine, table)
{
    // Longer than the limit, so the cut shows; the "u/" put in front must not count towards
    // kMaxArgumentPassword.
    const QString longPassword(1200, u'x');
    const Case cases[] {
        {"no arguments keep everything", {}, kStart},
        {"a connection text then user/password",
            {u"Protocol=postgresql-8;HostName=h"_s, u"operator/demo123"_s},
            {u"Protocol=postgresql-8;HostName=h"_s, u"operator"_s, u"demo123"_s}},
        {"a leading slash sets only the password", {u"/тайна"_s},
            {kStart.ConnectionText, u"иванов"_s, u"тайна"_s}},
        {"a trailing slash sets the user and an empty password", {u"петров/"_s},
            {kStart.ConnectionText, u"петров"_s, u""_s}},
        {"the password is split at the first slash only", {u"a/b/c"_s},
            {kStart.ConnectionText, u"a"_s, u"b/c"_s}},
        {"later arguments win", {u"A=1"_s, u"u1/p1"_s, u"B=2"_s, u"u2/p2"_s},
            {u"B=2"_s, u"u2"_s, u"p2"_s}},
        {"an argument with = and / is a connection text", {u"Data Source=a/b"_s},
            {u"Data Source=a/b"_s, u"иванов"_s, u""_s}},
        {"a plain word changes nothing", {u"verbose"_s}, kStart},
        {"the password is cut at 999 characters", {u"u/"_s + longPassword},
            {kStart.ConnectionText, u"u"_s, QString(kMaxArgumentPassword, u'x')}},
        // Program parameters share the name=value form and are read elsewhere.
        {"DEBUG=Y is not a connection text", {u"Protocol=postgresql-8"_s, u"DEBUG=Y"_s},
            {u"Protocol=postgresql-8"_s, u"иванов"_s, u""_s}},
        {"debug=n in any case is not one either", {u"debug=n"_s}, kStart},
        {"FASTSCROLL=N is not one", {u"FASTSCROLL=N"_s}, kStart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TLoginCommandLine read = ReadLoginCommandLine(c.arguments, kStart);
        // EXPECT rather than ASSERT, so one run reports the wrong parts of all rows.
        EXPECT_EQ(read.ConnectionText, c.expected.ConnectionText);
        EXPECT_EQ(read.UserName, c.expected.UserName);
        EXPECT_EQ(read.Password, c.expected.Password);
    }
}

} // namespace kiv::logincommandline_test
