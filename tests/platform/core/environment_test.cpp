/*
 * Checks program arguments, environment variables, the random generator and the tick counter.
 * Argument list, random seed and tick source are shared by the whole process, so the tests that
 * replace the first and the last put the default back.
 */
#include "platform/core/environment.h"
#include "platform/core/random.h"
#include "platform/core/tickcount.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The count leaves out the program itself, so three entries give 2. An index outside the list
// answers an empty string.
TEST(Environment, paramStrFollowsTheArgumentList)
{
    setProgramArguments({u"/opt/kiv/bin/kivb"_s, u"DEBUG=Y"_s, u"с пробелом"_s});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0), u"/opt/kiv/bin/kivb"_s);
    EXPECT_EQ(ParamStr(1), u"DEBUG=Y"_s);
    EXPECT_EQ(ParamStr(2), u"с пробелом"_s);
    EXPECT_EQ(ParamStr(3), QString());
    EXPECT_EQ(ParamStr(-1), QString());
    EXPECT_EQ(programPath(), u"/opt/kiv/bin/kivb"_s);
    EXPECT_EQ(programFolder(), u"/opt/kiv/bin/"_s);

    // An empty list switches back to the arguments Qt holds, which also undoes this test's change.
    setProgramArguments({});
    EXPECT_EQ(ParamStr(0), QCoreApplication::applicationFilePath());
    EXPECT_EQ(ParamCount(), QCoreApplication::arguments().size() - 1);
    EXPECT_TRUE(programFolder().endsWith(u'/'));
}

TEST(Environment, variablesProcessAndUser)
{
    qputenv("KIV_TEST_VARIABLE", "значение");
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_VARIABLE"_s), u"значение"_s);
    qunsetenv("KIV_TEST_VARIABLE");
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_VARIABLE"_s), QString());
    EXPECT_EQ(processId(), qint64(::getpid()));
    EXPECT_FALSE(userName().isEmpty());
}

TEST(Random, aSeedRepeatsItsSequenceWithinRange)
{
    setRandomSeed(2024);
    QList<int> first;
    for (int i = 0; i < 1000; ++i)
        first.append(Random(2147483647));
    setRandomSeed(2024);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Random(2147483647), first[i]);
    // Guards against a generator that repeats itself but hardly varies; a few duplicates in 1000
    // draws are tolerated.
    EXPECT_GT(QSet<int>(first.begin(), first.end()).size(), 990);

    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const int r = Random(3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        ++seen[r];
    }
    // An even spread gives about 1000 of each value in 3000 draws, so 800 leaves room for chance.
    EXPECT_GT(seen[0], 800);
    EXPECT_GT(seen[2], 800);
    // A range of zero or less answers 0 and does not raise.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    for (int i = 0; i < 1000; ++i) {
        const double d = Random();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

// Sleeping only moves the counter forward, so a seven-second sleep takes no real time.
class FakeTicks : public TickSource
{
public:
    quint64 ticks() override { return m_now; }
    void sleep(quint32 milliseconds) override { m_now += milliseconds; }

    quint64 m_now = 5'000'000'000; // past the 32-bit range
};

TEST(TickCount, injectedSourceAnswersTicksAndSleep)
{
    FakeTicks fake;
    setTickSource(&fake);
    const quint64 start = GetTickCount64();
    Sleep(7000);
    const quint64 after = GetTickCount64();
    // Restored before the checks, because the fake is a local object that must not stay installed
    // after the test returns.
    setTickSource(nullptr);
    EXPECT_EQ(start, 5'000'000'000u);
    EXPECT_EQ(after - start, 7000u);

    const quint64 real = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64() - real, 20u);
}

} // namespace
} // namespace kiv
