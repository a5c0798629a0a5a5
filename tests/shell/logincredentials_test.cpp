/*
 * Checks how FillCredentials puts a typed user and password into the empty User ID and Password
 * pairs of a connection text. Most results are read back by key through the connection text
 * parser, so they do not depend on how a value is quoted; one test fixes the exact text instead.
 * The cases go from odd typed values to odd templates: pairs missing, repeated, hidden inside a
 * quoted value, or behind a quote left open, which must end in an exception.
 */
#include "env/connectiontext.h"
#include "platform/core/exceptions.h"
#include "shell/login/logincredentials.h"
#include "shell/shellmessages.h"
#include "shell/shellsettings.h"

#include <gtest/gtest.h>

namespace kiv::logincredentials_test {
using namespace Qt::StringLiterals;

// Keys stay in the order of the text, neither sorted nor merged, so comparing two lists shows a
// pair that was added, lost or moved.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    for (const ConnectionTextPair &pair : ConnectionTextPairs(text))
        keys.append(pair.first);
    return keys;
}

// Whatever is typed comes back as typed, and the text has the template's keys and no others.
TEST(FillCredentials, hostileValuesStayValues)
{
    const QString templateText = BuiltInConnectionText(u"db.example"_s);
    struct Case
    {
        const char *name;
        QString user;
        QString password;
    };
    const Case cases[] {
        {"plain", u"operator"_s, u"demo123"_s},
        {"Cyrillic", u"Петрова"_s, u"весна2024"_s},
        {"a semicolon starts no key", u"x;HostName=evil"_s, u"p;LibraryLocation=/tmp/x.so"_s},
        {"double quotes", u"a\"b"_s, u"\"\";Port=1"_s},
        {"single quotes", u"o'brien"_s, u"'x';Database=other"_s},
        {"an equals sign", u"a=b"_s, u"=="_s},
        {"the empty pairs typed", u";Password=;"_s, u";User ID=;"_s},
        {"empty", u""_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString filled = FillCredentials(templateText, c.user, c.password);
        EXPECT_EQ(ConnectionTextValue(filled, u"User ID"_s), c.user);
        EXPECT_EQ(ConnectionTextValue(filled, u"Password"_s), c.password);
        // Catches a typed value that breaks out of its pair: written in unquoted,
        // "x;HostName=evil" would read as user x plus a new HostName key, and the lists would
        // differ.
        EXPECT_EQ(keysOf(filled), keysOf(templateText));
        EXPECT_EQ(ConnectionTextValue(filled, u"Data Source"_s), u"db.example"_s);
    }
}

// One failed attempt must not fix the credentials of every later one.
TEST(FillCredentials, regressionEveryAttemptFillsAFreshCopy)
{
    const QString templateText = BuiltInConnectionText(u"db"_s);
    const QString templateCopy = templateText;
    const QString first = FillCredentials(templateText, u"u"_s, u"wrong"_s);
    // Takes the same template as the first call. Had that call written into it, the Password pair
    // would already hold "wrong" and no longer be empty.
    const QString second = FillCredentials(templateText, u"u"_s, u"right"_s);
    EXPECT_EQ(templateText, templateCopy);
    EXPECT_EQ(ConnectionTextValue(first, u"Password"_s), u"wrong"_s);
    EXPECT_EQ(ConnectionTextValue(second, u"Password"_s), u"right"_s);
}

TEST(FillCredentials, aTextWithoutBothEmptyPairsPassesUnchanged)
{
    // One empty pair is not enough: with User ID=tech given, the empty Password stays empty, so a
    // typed password is not joined to a user it was not typed for.
    const QString texts[] {
        u"Protocol=postgresql-8;HostName=127.0.0.1;Database=kivb_demo;User=kiv_demo"_s,
        u"Provider=x;User ID=tech;Password=;Data Source=db"_s,
        u"Provider=x;User ID=;Data Source=db"_s,
        // Only the exact, case-sensitive pairs are filled.
        u"Provider=x;user id=;password=;Data Source=db"_s,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(qPrintable(text));
        EXPECT_EQ(FillCredentials(text, u"u"_s, u"p"_s), text);
    }
}

TEST(FillCredentials, onlyTheFirstEmptyPairsAreFilled)
{
    const QString filled
        = FillCredentials(u"A=1;User ID=;Password=;B=2;User ID=;Password=;"_s, u"u"_s, u"p"_s);
    // Compared as exact text, because with two User ID pairs a lookup by key would not show which
    // of them was filled.
    EXPECT_EQ(filled, u"A=1;User ID=\"u\";Password=\"p\";B=2;User ID=;Password=;"_s);
}

// Regression: the empty pairs were found by plain text search, so text inside another pair's
// quoted value took the typed name, and a quote left open let a typed name close it and add
// pairs of its own.
TEST(FillCredentials, onlyPairsOfTheirOwnAreFilledAndAnOpenQuoteIsRefused)
{
    // Placed after an open double quote, its first quote ends that value, HostName=evil becomes a
    // pair, and A=" opens a new value that takes in what follows.
    const QString hostile = u"x\";HostName=evil;A=\""_s;
    struct Case
    {
        const char *name;
        QString templateText;
        QString quotedKey; // the value that must read back unchanged
        QString openQuoteKey; // empty: filled, else refused naming this key
    };
    const Case cases[] {
        {"the empty pairs inside a quoted value",
            u"Extended=\"a;User ID=;Password=;b\";"
            "HostName=db;User ID=;Password=;"_s,
            u"Extended"_s, {}},
        {"only inside a quoted value", u"Extended='a;User ID=;Password=;b';HostName=db"_s,
            u"Extended"_s, {}},
        {"a double quote left open", u"HostName=db;Extended=\"a;User ID=;Password=;"_s, {},
            u"Extended"_s},
        {"a single quote left open after the pairs", u"HostName=db;User ID=;Password=;Role='x"_s,
            {}, u"Role"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.openQuoteKey.isEmpty()) {
            QString refusal;
            try {
                FillCredentials(c.templateText, hostile, u"p"_s);
            } catch (const Exception &e) {
                refusal = e.message();
            }
            // Without an exception the refusal is still empty, so a template that is filled
            // instead of refused fails here too.
            EXPECT_EQ(
                refusal, QString::fromUtf16(shellmsg::kLoginTemplateQuoteOpen).arg(c.openQuoteKey));
            continue;
        }
        const QString filled = FillCredentials(c.templateText, hostile, u"p"_s);
        // The template's own reading is the expected value: Extended must still give "a;User
        // ID=;Password=;b", with nothing typed inside it.
        EXPECT_EQ(ConnectionTextValue(filled, c.quotedKey),
            ConnectionTextValue(c.templateText, c.quotedKey));
        EXPECT_EQ(keysOf(filled), keysOf(c.templateText));
        EXPECT_EQ(ConnectionTextValue(filled, u"HostName"_s), u"db"_s);
        // The row with the pairs only inside quotes has just the keys Extended and HostName, so
        // there is no user to read back.
        if (keysOf(c.templateText).contains(u"User ID"_s)) {
            EXPECT_EQ(ConnectionTextValue(filled, u"User ID"_s), hostile);
        }
    }
}

} // namespace kiv::logincredentials_test
