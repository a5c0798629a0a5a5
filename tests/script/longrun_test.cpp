#include "compprep_fixture.h"
#include "platform/core/streamstring.h"
#include "platform/ui/messagebox.h"
#include "script/app/longrun.h"
#include "script/code/runpoll.h"
#include "script/scriptmessages.h"

#include <gtest/gtest.h>

namespace kiv::hostingtest {
namespace {

// The turns each poll was given; the poll stops the run once `stopAfter` polls came.
struct PollLog
{
    static std::vector<std::int64_t> &turns()
    {
        static std::vector<std::int64_t> list;
        return list;
    }
    static std::size_t &stopAfter()
    {
        static std::size_t count = 0;
        return count;
    }
    static void poll(std::int64_t count)
    {
        turns().push_back(count);
        if (stopAfter() > 0 && turns().size() >= stopAfter())
            throw Exception(u"остановлен"_s);
    }
};

class LongRuns : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        PollLog::turns().clear();
        PollLog::stopAfter() = 0;
        previous = SetScriptRunPoll({&PollLog::poll, kPeriod});
    }
    void TearDown() override
    {
        SetScriptRunPoll(previous);
        PreparationTest::TearDown();
    }
    Variant run(const QString &text)
    {
        Variant result;
        root->RunFormula(result, nullptr, text);
        return result;
    }

    static constexpr std::int32_t kPeriod = 1000;
    TScriptRunPolling previous;
};

// Every kind of loop turns back through its own instruction: each endless one reaches the poll,
// and the poll's error ends the run with the routine's trace.
TEST_F(LongRuns, EveryEndlessLoopReachesThePollWhichEndsIt)
{
    const std::vector<std::pair<const char *, QString>> loops {
        {"while True", u"begin Result := 0; while True do Result := Result + 1 end;"_s},
        {"while compare", u"begin Result := 0; while Result >= 0 do Result := Result + 1 end;"_s},
        {"repeat", u"begin Result := 0; repeat Result := Result + 1 until False end;"_s},
        {"repeat compare",
            u"begin Result := 0; repeat Result := Result + 1 until Result < 0 end;"_s},
        {"for reset", u"begin for Result := 1 to 10 do Result := 1 end;"_s},
        {"while empty", u"begin while True do begin end end;"_s},
        {"routine", u"begin Result := Вечно(1) end;"_s},
    };
    TStringStream package(u"function Вечно(X: Variant): Variant;\nbegin\n  Result := X;\n"
                          u"  while X = X do\n    Result := Result + 1\nend;\n end."_s);
    ASSERT_EQ(root->CompileProgram(&package), QString());
    for (const auto &[what, text] : loops) {
        SCOPED_TRACE(what);
        PollLog::turns().clear();
        PollLog::stopAfter() = 2;
        try {
            run(text);
            ADD_FAILURE() << "the loop ended by itself";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(u"остановлен"_s)) << e.message().toStdString();
        }
        EXPECT_EQ(PollLog::turns(), (std::vector<std::int64_t> {kPeriod, 2 * kPeriod}));
    }
}

// Calls count towards the poll: a recursion that branches without a single loop reaches it and
// is ended there, and a loop whose turns call a routine reaches it in fewer turns than a bare
// loop does.
TEST_F(LongRuns, CallsCountTowardsThePoll)
{
    TStringStream package(u"function Ветви(N: Integer): Integer;\nbegin\n"
                          u"  if N = 0 then Result := 1\n"
                          u"  else Result := Ветви(N - 1) + Ветви(N - 1)\nend;\n end."_s);
    ASSERT_EQ(root->CompileProgram(&package), QString());
    PollLog::stopAfter() = 2;
    try {
        run(u"begin Result := Ветви(16) end;"_s);
        ADD_FAILURE() << "the branching recursion was never polled";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(u"остановлен"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"\nВЕТВИ."_s, Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_EQ(PollLog::turns(), (std::vector<std::int64_t> {kPeriod, 2 * kPeriod}));

    PollLog::turns().clear();
    PollLog::stopAfter() = 1;
    notes().clear();
    try {
        run(u"begin Result := 0; while True do begin Result := Result + 1; Note(Result) end "
            u"end;"_s);
        ADD_FAILURE() << "the loop ended by itself";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(u"остановлен"_s)) << e.message().toStdString();
    }
    EXPECT_GT(notes().size(), 0);
    EXPECT_LT(notes().size(), kPeriod / 4);
}

// A loop that ends is polled as it turns and gives its result; a run that jumps only forward
// is never polled, and the next run counts its turns from nothing.
TEST_F(LongRuns, FiniteRunsArePolledByTheirTurnsAndKeepTheirResult)
{
    EXPECT_EQ(run(u"begin Result := 0; while Result < 3500 do Result := Result + 1 end;"_s).toInt(),
        3500);
    EXPECT_EQ(PollLog::turns(), (std::vector<std::int64_t> {kPeriod, 2 * kPeriod, 3 * kPeriod}));
    PollLog::turns().clear();
    EXPECT_EQ(run(u"begin if 1 > 2 then Result := 1 else Result := 2 end;"_s).toInt(), 2);
    EXPECT_TRUE(PollLog::turns().empty());
    EXPECT_EQ(run(u"begin Result := 0; while Result < 1500 do Result := Result + 1 end;"_s).toInt(),
        1500);
    EXPECT_EQ(PollLog::turns(), (std::vector<std::int64_t> {kPeriod}));
}

// The program's poll asks at every kLongRunAskTurns turns only; "Нет" goes on, "Да" stops.
TEST_F(LongRuns, TheProgramsPollAsksAtItsTurnsAndStopsOnYes)
{
    presenter.addAnswer(IDNO);
    presenter.addAnswer(IDYES);
    AskToStopLongRun(kScriptRunPollPeriod);
    AskToStopLongRun(kLongRunAskTurns - kScriptRunPollPeriod);
    EXPECT_TRUE(boxes().isEmpty());
    AskToStopLongRun(kLongRunAskTurns);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().front(), QString::fromUtf16(scriptmsg::kLongRunQuestion));
    try {
        AskToStopLongRun(2 * kLongRunAskTurns);
        ADD_FAILURE() << "\"Да\" did not stop the run";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(scriptmsg::kRunStopped));
    }
    EXPECT_EQ(boxes().size(), 2);
}

} // namespace
} // namespace kiv::hostingtest
