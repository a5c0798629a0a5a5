/*
 * Drives RunKeyText over short key texts with a table of recording procedures and compares the log
 * of calls with the expected order. The log lives in LoopRecorder, which is reached two ways: the
 * fixture's callbacks write to it directly, and the table's plain functions cast the owner pointer
 * back to it. Start and end entries carry the token cursor as it stood at the call, so one
 * comparison checks both order and position. A test sets start actions or flags, calls run, then
 * reads the log. The parsed object stays in the recorder, so tests that run another text reset it
 * in between.
 */
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "reports/language/kivvornloop.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// The fake run object: the handlers are plain functions and reach it through the owner pointer,
// which the loop only passes on.
struct LoopRecorder
{
    // Filled during run, or put here beforehand when run is told not to parse. The recording
    // functions dereference it, so they need a run in progress.
    std::unique_ptr<TVornPars> pars;
    std::vector<std::string> log;
    // What a start procedure does beside recording, by key row; without one it skips its arguments.
    std::map<int, std::function<void(TVornPars &)>> starts;
    // The loop sees changes to this flag and the next one while it runs, so a start procedure can
    // switch them in the middle of a text.
    bool stop = false;
    bool beforeKey = false;
};

LoopRecorder &recorderOf(TRF *owner)
{
    // The pointer was made from a LoopRecorder in VornLoop::owner(); only the cast back to that
    // same type makes it usable, and nothing here may touch it as a TRF.
    return *reinterpret_cast<LoopRecorder *>(owner);
}

void recordStart(TRF *owner)
{
    LoopRecorder &r = recorderOf(owner);
    TVornPars &p = *r.pars;
    // Logged before the action runs, so the number is the index of the key's own token even when
    // the action then moves the cursor.
    r.log.push_back(std::string(DisplayName(p.ProcKey)) + '@' + std::to_string(p.Pos));
    const auto it = r.starts.find(p.ProcKey);
    if (it != r.starts.end())
        it->second(p);
    else
        p.SkipArgs();
}

void recordEnd(TRF *owner)
{
    LoopRecorder &r = recorderOf(owner);
    TVornPars &p = *r.pars;
    // Once the start has consumed its arguments, the cursor stands on the next token to process:
    // "-PAGE WIDTH 20" logs "/WIDTH@3" and then "/PAGE@3".
    r.log.push_back('/' + std::string(DisplayName(p.ProcKey)) + '@' + std::to_string(p.Pos));
}

int keyRow(const char *key)
{
    // Callers pass the key with its dash. The row found is the index into both
    // LoopRecorder::starts and the procedure table.
    return FindKey(key, -1);
}

// Every row records its start and end.
TKeyProcArray recordingTable()
{
    TKeyProcArray table;
    // With no row left out, a key that is run by mistake shows up in the log instead of passing
    // unnoticed.
    for (TKeyProc &proc : table)
        proc = {recordStart, recordEnd};
    return table;
}

class VornLoop : public testing::Test
{
protected:
    // With parse false the text plays no part and the tokens already in recorder.pars are walked.
    bool run(const std::string &text, bool parse = true)
    {
        return RunKeyText(
            text, &table, owner(), parse, recorder.pars,
            [this](TRF *, TVornPars *) { log("parse error"); },
            [this](TRF *, int number, const AnsiString &word) {
                // The number counts words from 1, unlike the cursor: in "-MES a b" the word b is
                // token 2 and is logged as "unknown 3 b".
                log("unknown " + std::to_string(number) + ' ' + word);
            },
            abortOnParseError, [this](TRF *) { log("before"); }, recorder.beforeKey,
            [this](TRF *) { log("stop"); }, recorder.stop,
            [this](TRF *, const AnsiString &message) { log("error " + message); }, unknownFound,
            parseTime, "main");
    }
    TRF *owner() { return reinterpret_cast<TRF *>(&recorder); }
    void log(const std::string &line) { recorder.log.push_back(line); }
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < recorder.pars->Count(); ++i)
            result.push_back(std::to_string(recorder.pars->GetItem(i)->Kind));
        return result;
    }

    LoopRecorder recorder;
    // The loop gets the address of this table, so a test can replace a single row before it calls
    // run.
    TKeyProcArray table = recordingTable();
    bool abortOnParseError = false;
    bool unknownFound = false;
    // Starts below zero so that a check for 0 or more proves the loop has written it.
    int parseTime = -1;
};

using Log = std::vector<std::string>;

TEST_F(VornLoop, EmptyTextRunsNothing)
{
    EXPECT_TRUE(run("  // none"));
    EXPECT_EQ(recorder.log, Log {});
    EXPECT_FALSE(unknownFound);
    EXPECT_GE(parseTime, 0);
}

TEST_F(VornLoop, KeysSubKeysAndEndsInOrder)
{
    EXPECT_TRUE(run("-PAGE WIDTH 20 HEADER h FOR f PAPER A4 -MES hi"));
    // FOR is a sub-key of HEADER, so it ends first; both end at 7, where PAPER falls back to PAGE.
    // PAGE itself ends only at 9, when the next top-level key is reached.
    EXPECT_EQ(recorder.log,
        (Log {"PAGE@0", "WIDTH@1", "/WIDTH@3", "HEADER@3", "FOR@5", "/FOR@7", "/HEADER@7",
            "PAPER@7", "/PAPER@9", "/PAGE@9", "MES@9", "/MES@11"}));
    // Only top-level keys are entered in Executed; the four sub-keys of PAGE are not.
    ASSERT_EQ(recorder.pars->Executed.size(), 2u);
    EXPECT_EQ(recorder.pars->Executed[0].Position, 0);
    EXPECT_EQ(recorder.pars->Executed[1].Position, 9);
    // Keys run are marked 0 or 1 whatever their depth.
    EXPECT_EQ(kinds(), (Log {"0", "1", "-1", "1", "-1", "1", "-1", "1", "-1", "0", "-1"}));
    EXPECT_EQ(recorder.pars->CurKey, keyRow("-MES"));
}

TEST_F(VornLoop, UnknownWordsAreReportedAndSkipped)
{
    EXPECT_TRUE(run("nonsense"));
    EXPECT_EQ(recorder.log, (Log {"unknown 1 nonsense"}));
    EXPECT_TRUE(unknownFound);
    // Cleared by hand so that the second check can pass only if the second run finds an unknown
    // word itself.
    unknownFound = false;
    recorder.log.clear();
    recorder.pars.reset();
    EXPECT_TRUE(run("-MES a b -MES c"));
    EXPECT_EQ(recorder.log, (Log {"MES@0", "/MES@2", "unknown 3 b", "MES@3", "/MES@5"}));
    EXPECT_TRUE(unknownFound);
}

TEST_F(VornLoop, JumpBackSkipsTheEndAndGoesOnAfterTheTarget)
{
    int runs = 0;
    // The first two calls move the cursor from 6 back to 2 and the loop goes on at token 3. The
    // third call skips its argument, so it alone has an end entry, at 8.
    recorder.starts[keyRow("-MES")] = [&runs](TVornPars &p) {
        if (p.GetText(p.Pos + 1) == "loop" && ++runs < 3)
            p.Pos = 2; // the token before the second SET
        else
            p.SkipArgs();
    };
    EXPECT_TRUE(run("-SET a 1 -SET b 2 -MES loop"));
    EXPECT_EQ(recorder.log,
        (Log {"SET@0", "/SET@3", "SET@3", "/SET@6", "MES@6", "SET@3", "/SET@6", "MES@6", "SET@3",
            "/SET@6", "MES@6", "/MES@8"}));
}

TEST_F(VornLoop, CursorSetToMinusOneStartsAgainAtTokenZero)
{
    int runs = 0;
    // The loop goes on after the token a jump names, so going on at token 0 takes a cursor of -1.
    recorder.starts[keyRow("-MES")] = [&runs](TVornPars &p) {
        if (++runs == 1)
            p.Pos = -1;
        else
            p.SkipArgs();
    };
    EXPECT_TRUE(run("-SET a b -MES x"));
    EXPECT_EQ(
        recorder.log, (Log {"SET@0", "/SET@3", "MES@3", "SET@0", "/SET@3", "MES@3", "/MES@5"}));
}

TEST_F(VornLoop, CursorOutOfRangeEndsCleanly)
{
    // One target lies below -1, the lowest useful value, and one far past the four tokens. Both
    // end the run as a success, without MES's end and without the second key.
    for (const int target : {-5, 1000}) {
        recorder.starts[keyRow("-MES")] = [target](TVornPars &p) { p.Pos = target; };
        recorder.log.clear();
        recorder.pars.reset();
        EXPECT_TRUE(run("-MES x -MES y")) << target;
        EXPECT_EQ(recorder.log, (Log {"MES@0"})) << target;
    }
}

TEST_F(VornLoop, ReadingMoreThanTheArgumentsSkipsSubKeysAndEnd)
{
    recorder.starts[keyRow("-HEAD")] = [](TVornPars &p) { p.Pos += 1; };
    EXPECT_TRUE(run("-HEAD HIDE -MES m"));
    // HIDE was consumed as an argument; processing goes on after it.
    EXPECT_EQ(recorder.log, (Log {"HEAD@0", "MES@2", "/MES@4"}));
}

TEST_F(VornLoop, ArgumentsLeftUnreadAreNotRunAsKeys)
{
    // The arguments' key index is 0, the first row of the table (DB): they must not run it.
    recorder.starts[keyRow("-SET")] = [](TVornPars &) {};
    EXPECT_TRUE(run("-SET a b -MES m"));
    // The start leaves the cursor alone, so the end is called at 1. Tokens 1 and 2 are then passed
    // over without being reported as unknown.
    EXPECT_EQ(recorder.log, (Log {"SET@0", "/SET@1", "MES@3", "/MES@5"}));
    EXPECT_FALSE(unknownFound);
}

TEST_F(VornLoop, StopEndsAfterTheTopLevelKey)
{
    recorder.starts[keyRow("-PAGE")] = [this](TVornPars &) { recorder.stop = true; };
    EXPECT_TRUE(run("-PAGE WIDTH 2 -MES never"));
    // The flag is raised before WIDTH is reached, yet WIDTH and PAGE's end still run, because
    // stopping waits until the top-level key is finished.
    EXPECT_EQ(recorder.log, (Log {"PAGE@0", "WIDTH@1", "/WIDTH@3", "/PAGE@3", "stop"}));
}

TEST_F(VornLoop, BeforeKeyWhileTheFlagIsSet)
{
    recorder.beforeKey = true;
    recorder.starts[keyRow("-SET")] = [this](TVornPars &p) {
        recorder.beforeKey = false;
        p.SkipArgs();
    };
    EXPECT_TRUE(run("-MES a -SET b c -MES d"));
    // The callback for SET comes before its start procedure clears the flag, so only the last MES
    // goes without one.
    EXPECT_EQ(recorder.log,
        (Log {"before", "MES@0", "/MES@2", "before", "SET@2", "/SET@5", "MES@5", "/MES@7"}));
}

TEST_F(VornLoop, ProcKeyIsSetBackForTheEndProcedure)
{
    // End procedures get only the owner and learn their key from ProcKey. Running HEADER and FOR
    // changed it, so it must hold PAGE's row again by now.
    table[std::size_t(keyRow("-PAGE"))].End = [](TRF *owner) {
        recorderOf(owner).log.push_back(std::to_string(recorderOf(owner).pars->ProcKey));
    };
    EXPECT_TRUE(run("-PAGE HEADER h FOR f"));
    EXPECT_EQ(recorder.log.back(), std::to_string(keyRow("-PAGE")));
    EXPECT_EQ(recorder.log[recorder.log.size() - 2], "/HEADER@5");
}

TEST_F(VornLoop, CheckOnlyWalksWithoutCallingProcedures)
{
    auto pars = std::make_unique<TVornPars>(nullptr, nullptr);
    // Parsed apart from the run because CheckOnly has to be set on the finished object before the
    // loop walks it.
    ASSERT_TRUE(ParseKeyText("-PAGE WIDTH 2 HEADER h FOR f -MES m x", pars, "main"));
    pars->CheckOnly = true;
    recorder.pars = std::move(pars);
    EXPECT_TRUE(run("", false));
    // No start or end entry appears although the table is filled, while unknown words are still
    // reported, kinds marked and Executed filled.
    EXPECT_EQ(recorder.log, (Log {"unknown 10 x"}));
    EXPECT_EQ(kinds(), (Log {"0", "1", "-1", "1", "-1", "1", "-1", "0", "-1", "-2"}));
    EXPECT_EQ(recorder.pars->Executed.size(), 2u);
}

TEST_F(VornLoop, ReferenceRowsAreResolvedBeforeTheCall)
{
    int reference = -1;
    for (int r = 0; r < kKeyCount && reference < 0; ++r)
        if (IsReferenceRow(r))
            reference = r;
    // The row is searched for rather than named, so the test does not depend on where the table
    // keeps its reference rows.
    ASSERT_GE(reference, 0);
    TVornPars pars(&table, owner());
    pars.CheckOnly = true;
    pars.ProcessKey(reference, true);
    EXPECT_EQ(pars.ProcKey, ResolveKeyRow(reference));
    EXPECT_NE(pars.ProcKey, reference);
}

TEST_F(VornLoop, ExceptionBecomesOneMessageWithTheParameter)
{
    recorder.starts[keyRow("-MES")] = [](TVornPars &p) {
        ++p.Pos;
        if (p.GetText(p.Pos) == "boom")
            throw EConvertError(QStringLiteral("Плохое значение"));
    };
    EXPECT_FALSE(run("-MES a -SET n v -MES boom -MES after"));
    // The cursor is already at 6 when the exception is thrown, but the message names 5, the token
    // of the key itself, counted from 0.
    EXPECT_EQ(recorder.log.back(), "error " + toAnsi(u"Плохое значение\r\nПараметр: 5 ") + "-MES");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "MES@7"), 0);
}

TEST_F(VornLoop, SilentAbortAndForeignObjects)
{
    // EAbort makes the run fail without an error message, whereas an exception that is no engine
    // type, such as the int below, passes through to the caller.
    recorder.starts[keyRow("-MES")] = [](TVornPars &) { throw EAbort(QString()); };
    EXPECT_FALSE(run("-MES a"));
    EXPECT_EQ(recorder.log, (Log {"MES@0"}));
    recorder.starts[keyRow("-MES")] = [](TVornPars &) { throw 7; };
    recorder.pars.reset();
    EXPECT_THROW(run("-MES a"), int);
}

TEST_F(VornLoop, SeparatorsRestoredHoweverTheRunEnds)
{
    const ScopedFormatSettings kept {TFormatSettings {}};
    const QChar decimal = formatSettings().DecimalSeparator;
    const QChar thousand = formatSettings().ThousandSeparator;
    // Changes three separators and then, by its argument, returns, fails with an error or aborts
    // silently, so each way out of the loop is tried.
    recorder.starts[keyRow("-MES")] = [](TVornPars &p) {
        TFormatSettings changed = formatSettings();
        changed.DecimalSeparator = u'.';
        changed.ThousandSeparator = u',';
        changed.DateSeparator = u'/';
        setFormatSettings(changed);
        ++p.Pos;
        if (p.GetText(p.Pos) == "fail")
            throw EConvertError(QStringLiteral("x"));
        if (p.GetText(p.Pos) == "abort")
            throw EAbort(QString());
    };
    for (const char *text : {"-MES ok", "-MES fail", "-MES abort"}) {
        recorder.pars.reset();
        run(text);
        EXPECT_EQ(formatSettings().DecimalSeparator, decimal) << text;
        EXPECT_EQ(formatSettings().ThousandSeparator, thousand) << text;
        // Only the separators are the loop's to restore.
        EXPECT_EQ(formatSettings().DateSeparator, u'/') << text;
    }
}

TEST_F(VornLoop, FailedParseRunsNothing)
{
    EXPECT_FALSE(run("-MES a -PARAMFILE \"/nonexistent/inc.txt\" -MES b"));
    // The first MES was parsed before the include failed, yet it is not run either.
    EXPECT_EQ(recorder.log, (Log {"parse error"}));
    // The owner is set even when the parse fails.
    EXPECT_EQ(recorder.pars->Owner, owner());
    abortOnParseError = true;
    recorder.pars.reset();
    recorder.log.clear();
    // The parse error callback still comes first; the exception follows it, as the log shows.
    EXPECT_THROW(run("-PARAMFILE \"/nonexistent/inc.txt\""), EAbort);
    EXPECT_EQ(recorder.log, (Log {"parse error"}));
}

} // namespace
