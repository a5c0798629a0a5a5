/*
 * Checks the rules around refused and accepted logins: the count, pause and message of repeated
 * refusals, and the flags that mark a user as privileged or built in. The refusal test swaps in
 * its own clock and message presenter, so pauses and boxes are recorded instead of waited for. The
 * flag tests look at what LoginFlagsFor computes and at the program-wide flags that SetLoginFlags
 * stores.
 */
#include "platform/core/tickcount.h"
#include "platform/ui/messagebox.h"
#include "shell/login/kivusers.h"
#include "shell/login/loginrefusals.h"
#include "support/answeringpresenter.h"

#include <gtest/gtest.h>

namespace kiv::loginrules_test {
using namespace Qt::StringLiterals;

// A clock that only moves when slept on, and remembers each pause.
class FakeTicks : public TickSource
{
public:
    quint64 now = 1000;
    std::vector<quint32> sleeps;

    quint64 ticks() override { return now; }
    void sleep(quint32 milliseconds) override
    {
        sleeps.push_back(milliseconds);
        // Moving the clock by the pause keeps elapsed time consistent for code that reads ticks
        // after sleeping: from 1000, a sleep of 7000 gives 8000.
        now += milliseconds;
    }
};

class LoginRefusals : public ::testing::Test
{
protected:
    LoginRefusals() { setTickSource(&ticks); }
    // The tick source points at a member of this fixture, so it is taken back before ticks is
    // destroyed.
    ~LoginRefusals() override { setTickSource(nullptr); }

    FakeTicks ticks;
    AnsweringPresenter presenter {std::deque<int> {IDOK, IDOK, IDOK, IDOK, IDOK}};
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(LoginRefusals, theFirstTwoAttentionAtOnceThenEachPausesBeforeTheWarning)
{
    TLoginRefusals refusals;
    struct Step
    {
        int count;
        std::vector<quint32> sleeps;
        QString text;
        QString caption;
    };
    const QString notKnown = QString::fromUtf16(kUserNotKnown);
    const QString breakIn = QString::fromUtf16(kBreakInWarning);
    const QString attention = u"Внимание!"_s;
    const QString warning = u"Предупреждение пользователю"_s;
    const Step steps[] {
        {1, {}, notKnown, attention},
        {2, {}, notKnown, attention},
        {3, {7000}, breakIn, warning},
        {4, {7000, 7000}, breakIn, warning},
    };
    // One refusals object lives through all the steps, so counts and sleeps add up: the fourth
    // call adds a second 7000 to the list.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.count);
        refusals.Refuse();
        EXPECT_EQ(refusals.Count(), step.count);
        EXPECT_EQ(ticks.sleeps, step.sleeps);
        ASSERT_EQ(presenter.requests.size(), step.count);
        EXPECT_EQ(presenter.requests.last().text, step.text);
        EXPECT_EQ(presenter.requests.last().caption, step.caption);
    }
}

TEST(LoginFlags, privilegeAndBuiltInRules)
{
    struct Case
    {
        const char *name;
        QString user;
        bool checked;
        QString builtIn;
        bool privileged;
        bool builtInUser;
    };
    const Case cases[] {
        {"a plain user", u"operator"_s, false, u"ADM"_s, false, false},
        {"the check's mark", u"operator"_s, true, u"ADM"_s, true, false},
        {"the built-in name", u"ADM"_s, false, u"ADM"_s, true, true},
        {"the built-in name in another case", u"aDm"_s, false, u"ADM"_s, true, true},
        {"only ASCII letters fold", u"аdm"_s /* Cyrillic а */, false, u"ADM"_s, false, false},
        {"no built-in name set", u""_s, false, u""_s, false, false},
    };
    // Either the check's mark or a match with the built-in name gives privilege, but only the
    // match sets BuiltInUser. An empty built-in name matches nobody, not even an empty user.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TLoginFlags flags = LoginFlagsFor(c.user, c.checked, c.builtIn);
        EXPECT_EQ(flags.PrivilegedUser, c.privileged);
        EXPECT_EQ(flags.BuiltInUser, c.builtInUser);
    }
}

// Nothing is privileged before a login has accepted someone.
TEST(LoginFlags, regressionNotPrivilegedUntilALoginSaysSo)
{
    SetLoginFlags({});
    EXPECT_FALSE(PrivilegedUser());
    EXPECT_FALSE(BuiltInUser());
    SetLoginFlags(LoginFlagsFor(u"adm"_s, false, u"ADM"_s));
    EXPECT_TRUE(PrivilegedUser());
    EXPECT_TRUE(BuiltInUser());
    SetLoginFlags({});
}

} // namespace kiv::loginrules_test
