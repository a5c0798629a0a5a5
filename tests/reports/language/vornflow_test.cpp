#include "env/trootenv.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "script/code/runpoll.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// The outcome of one run: the variables it left, the errors it recorded, its messages.
struct Outcome
{
    bool done = false;
    std::string vars; // "NAME=VALUE;" for each user and synonym variable, in list order
    std::vector<int> errors;
    QStringList messages;
    int callDepth = 0;
};

// A text and the variable T it leaves.
struct TrailCase
{
    const char16_t *text;
    const char *trail;
    bool done = true;
};

class VornFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        const TKeyProcRegistration families[]
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFlowKeys};
        m_procs = BuildKeyProcs(families);
        SetFormatExpander([](TRF &, const AnsiString &text) { return text; });
    }
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
    }

    Outcome run(const QString &text)
    {
        Outcome outcome;
        std::unique_ptr<TReports> reports;
        outcome.done = RunReportByKey(
            toAnsi(text), reports,
            [&outcome](const AnsiString &message) { outcome.messages.append(fromAnsi(message)); },
            &m_procs,
            [&outcome](TRF &run) {
                outcome.callDepth = run.CallDepth;
                for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
                    const TDef &def = *run.Pars->Defs.GetItem(i);
                    if (def.VarKind != vkSystem)
                        outcome.vars += def.Name + '=' + def.Value + ';';
                }
                for (int i = 0; i < run.Pars->Errs.Count(); ++i)
                    outcome.errors.push_back(int(run.Pars->Errs.GetItem(i).Code));
            });
        return outcome;
    }
    // The value of one variable after the run, "?" when it was not set.
    static std::string var(const Outcome &outcome, const std::string &name)
    {
        const std::string key = ';' + name + '=';
        const std::string all = ';' + outcome.vars;
        const std::size_t at = all.find(key);
        if (at == std::string::npos)
            return "?";
        const std::size_t from = at + key.size();
        return all.substr(from, all.find(';', from) - from);
    }

    // Runs each text: how it ended, the variable T it left, no procedure call left open.
    template<std::size_t N> void expectTrails(const TrailCase (&cases)[N])
    {
        for (const TrailCase &c : cases) {
            const QString text = QString::fromUtf16(c.text);
            const Outcome outcome = run(text);
            EXPECT_EQ(outcome.done, c.done)
                << text.toStdString() << " " << outcome.messages.join('|').toStdString();
            EXPECT_EQ(var(outcome, "T"), c.trail) << text.toStdString();
            EXPECT_EQ(outcome.callDepth, 0) << text.toStdString();
        }
    }

    TKeyProcArray m_procs {};
};

TEST_F(VornFlow, TheFamiliesFillTheirRows)
{
    const TKeyProcRegistration variables[] = {RegisterVariableKeys};
    const TKeyProcRegistration flow[] = {RegisterFlowKeys};
    EXPECT_EQ(
        KeyProcFaults(BuildKeyProcs(variables), VariableKeyRows()), std::vector<std::string>());
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(flow), FlowKeyRows()), std::vector<std::string>());
    EXPECT_EQ(KeyProcFaults(m_procs), std::vector<std::string>());
}

TEST_F(VornFlow, VariableKeys)
{
    struct Case
    {
        const char16_t *text;
        const char *name;
        const char *value;
    };
    const Case cases[] = {
        {u"-DEF A,x,y", "A", "x,y"},
        {u"-DEF novalue", "", "novalue"},
        {u"-SET N 2+3", "N", "5"},
        {u"-SET N \"Result := 'a' + 'b'\"", "N", "ab"},
        {u"-LET B \"two words\"", "B", "two words"},
        {u"-SYN short LongName", "SHORT", "LongName"},
        {u"-LET V aXbXc -REPLACEINVAR V X \"--\"", "V", "a--b--c"},
        // case-sensitive: the lower-case x stays
        {u"-LET V aXbx -REPLACEINVAR V X Y", "V", "aYbx"},
        // no such variable: the two other arguments are skipped, not run as keys
        {u"-REPLACEINVAR NONE -LET -LET -LET Z 1", "Z", "1"},
        // a value holding "%" is inserted once and not expanded again
        {u"-LET P a%Q -LET Q 7 -LET R %P", "R", "a%Q"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const Outcome outcome = run(text);
        EXPECT_TRUE(outcome.done) << text.toStdString() << " "
                                  << outcome.messages.join('|').toStdString();
        EXPECT_EQ(var(outcome, c.name), c.value) << text.toStdString() << " -> " << outcome.vars;
    }
}

TEST_F(VornFlow, Branches)
{
    const TrailCase cases[] = {
        {u"-LET T a -IF 1=1 -LET T b -END", "b"},
        {u"-LET T a -IF 1=2 -LET T b -END", "a"},
        {u"-IF 1=1 -LET T then -ELSE -LET T else -END", "then"},
        {u"-IF 1=2 -LET T then -ELSE -LET T else -END", "else"},
        // the inner ELSE of a skipped block does not end the scan; the outer one does
        {u"-IF 0 -IF 1 -LET T in -ELSE -LET T inelse -END -LET T out -ELSE -LET T outer -END",
            "outer"},
        // the true branch runs into ELSE and skips past the outer END over a nested block
        {u"-IF 1 -LET T a -ELSE -IF 1 -LET T b -END -LET T c -END -SET T \"'%T'+'d'\"", "ad"},
        {u"-IF \"'TRUE'\" -LET T yes -END", "yes"},
        {u"-LET T none -IF \"'false'\" -LET T yes -END", "none"},
        // an IF without END skips to the end
        {u"-LET T a -IF 0 -LET T b", "a"},
    };
    expectTrails(cases);
}

TEST(VornFlowBoolean, OneRuleForEveryCondition)
{
    struct Case
    {
        Variant value;
        int expected; // 0 false, 1 true, -1 error 26
    };
    const Case cases[] = {
        {Variant(true), 1},
        {Variant(false), 0},
        {Variant(0), 0},
        {Variant(-3), 1},
        {Variant(0.5), 1},
        {Variant(0.0), 0},
        {Variant(u"True"_qs), 1},
        {Variant(u"fALSE"_qs), 0},
        {Variant(), 0},
        {Variant::null(), 0},
        {Variant(u"yes"_qs), -1},
        {Variant(u"1"_qs), -1},
        {Variant(u""_qs), -1},
    };
    for (const Case &c : cases) {
        const QString shown = c.value.isNull() ? u"Null"_qs : c.value.toString();
        if (c.expected < 0) {
            // Without a run object the error ends in the silent abort at once.
            EXPECT_THROW(VornBoolean(nullptr, c.value), EAbort) << shown.toStdString();
        } else {
            EXPECT_EQ(VornBoolean(nullptr, c.value), c.expected == 1) << shown.toStdString();
        }
    }
}

TEST_F(VornFlow, ANonBooleanConditionIsError26)
{
    const Outcome outcome = run(u"-LET T n -IF \"'yes'\" -LET T y -END"_qs);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(var(outcome, "T"), "n");
    EXPECT_EQ(outcome.errors, std::vector<int>({int(recErrInFormula)}));
}

TEST_F(VornFlow, Loops)
{
    const TrailCase cases[] = {
        {u"-SET I 0 -LET T \"\" -WHILE %I<3 -SET I %I+1 -SET T \"'%T'+'x'\" -WHILEEND", "xxx"},
        {u"-LET T a -WHILE 0 -LET T b -WHILEEND", "a"},
        // nested loops: 2 x 2
        {u"-SET I 0 -LET T \"\" -WHILE %I<2 -SET I %I+1 -SET J 0 -WHILE %J<2 -SET J %J+1 "
         u"-SET T \"'%T'+'y'\" -WHILEEND -WHILEEND",
            "yyyy"},
        // WHILEBREAK leaves the loop after its WHILEEND, over a nested loop
        {u"-LET T \"\" -WHILE 1 -SET T \"'%T'+'z'\" -IF \"'%T'='zz'\" -WHILEBREAK -END "
         u"-WHILE 0 -WHILEEND -WHILEEND -SET T \"'%T'+'!'\"",
            "zz!"},
        // a WHILEEND without WHILE starts the text again; EXIT ends it on the third pass (T is
        // not there on the first, so "%T" stays as written)
        {u"-SET T \"'%T'+'p'\" -IF \"'%T'='%'+'Tppp'\" -EXIT -END -WHILEEND", "%Tppp"},
    };
    expectTrails(cases);
}

TEST_F(VornFlow, Choices)
{
    const TrailCase cases[] = {
        {u"-SWITCH b -CASE a,b -LET T ab -CASE B -LET T B -CASEELSE -LET T else -SWITCHEND", "ab"},
        {u"-SWITCH B -CASE a,b -LET T ab -CASE B -LET T B -CASEELSE -LET T else -SWITCHEND", "B"},
        {u"-SWITCH c -CASE a,b -LET T ab -CASEELSE -LET T else -SWITCHEND", "else"},
        {u"-LET T none -SWITCH c -CASE a -LET T a -SWITCHEND", "none"},
        // no fall-through into the next CASE
        {u"-SWITCH a -CASE a -LET T a -CASE b -LET T b -SWITCHEND -SET T \"'%T'+'.'\"", "a."},
        // an escaped comma belongs to the item
        {u"-SWITCH \"a,b\" -CASE \"a\\,b\" -LET T comma -CASEELSE -LET T no -SWITCHEND", "comma"},
        // a nested SWITCH and its CASEs are passed over, its argument too
        {u"-SWITCH x -CASE a -SWITCH x -CASE x -LET T inner -SWITCHEND -CASE x -LET T outer "
         u"-SWITCHEND",
            "outer"},
        {u"-SWITCH x -CASE x -SWITCH y -CASE y -LET T y -SWITCHEND -SET T \"'%T'+'x'\" -CASE z "
         u"-LET T z -SWITCHEND",
            "yx"},
    };
    expectTrails(cases);
}

TEST_F(VornFlow, UnfinishedSwitchIsError16)
{
    for (const char16_t *text :
        {u"-SWITCH a -CASE b -LET T b", u"-SWITCH a -CASE a -LET T a -CASE b"}) {
        const Outcome outcome = run(QString::fromUtf16(text));
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.errors, std::vector<int>({int(recNoSequelSwitch)}));
        EXPECT_TRUE(outcome.messages.contains(u"Не найдено продолжение ключа -Switch"_qs))
            << outcome.messages.join('|').toStdString();
    }
}

TEST_F(VornFlow, Procedures)
{
    const TrailCase cases[] = {
        // bodies run only when called; called twice; names ignore case
        {u"-LET T \"\" -SUBBEGIN Add -SET T \"'%T'+'s'\" -SUBEND -SUB add -SUB ADD -SET T "
         u"\"'%T'+'.'\"",
            "ss."},
        // called before it is written
        {u"-LET T \"\" -SUB p -SET T \"'%T'+'.'\" -EXIT -SUBBEGIN p -SET T \"'%T'+'p'\" -SUBEND",
            "p."},
        // a nested definition is passed over with the outer one
        {u"-LET T a -SUBBEGIN o -SUBBEGIN i -LET T i -SUBEND -LET T o -SUBEND -SET T \"'%T'+'.'\"",
            "a."},
        // a call from a procedure comes back to its caller
        {u"-LET T \"\" -SUBBEGIN in -SET T \"'%T'+'i'\" -SUBEND -SUBBEGIN out -SUB in -SET T "
         u"\"'%T'+'o'\" -SUBEND -SUB out -SET T \"'%T'+'.'\"",
            "io."},
        // no such procedure: nothing happens
        {u"-LET T a -SUB nowhere -SET T \"'%T'+'.'\"", "a."},
        // a SUBEND reached in order does nothing
        {u"-LET T a -SUBEND -SET T \"'%T'+'.'\"", "a."},
    };
    expectTrails(cases);
}

TEST_F(VornFlow, EndlessRecursionStopsAt999Calls)
{
    const Outcome outcome = run(u"-SET N 0 -SUBBEGIN r -SET N %N+1 -SUB R -SUBEND -SUB r"_qs);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.errors, std::vector<int>({int(recSubLimit)}));
    EXPECT_EQ(var(outcome, "N"), "999");
    EXPECT_EQ(outcome.callDepth, 999);
    EXPECT_TRUE(
        outcome.messages.contains(u"Переполнен стек вызова вложенных процедур -Sub \"R\""_qs))
        << outcome.messages.join('|').toStdString();
}

// The polls a run made, by the turns they were given; the second raises.
std::vector<std::int64_t> &loopPolls()
{
    static std::vector<std::int64_t> polls;
    return polls;
}

void stopAtTheSecondPoll(std::int64_t turns)
{
    loopPolls().push_back(turns);
    if (loopPolls().size() == 2)
        throw Exception(u"остановлен"_qs);
}

// Keys count as turns of the script runs' poll: a long loop of any kind (WHILE, GOTO back, a
// WHILEEND that starts the text again) reaches it, and the poll's error ends the run.
TEST_F(VornFlow, LongLoopsReachTheScriptRunsPoll)
{
    const TScriptRunPolling previous = SetScriptRunPoll({&stopAtTheSecondPoll, 1000});
    const char16_t *const loops[] = {
        u"-SET I 0 -WHILE %I<100000 -SET I %I+1 -WHILEEND",
        u"-SET I 0 -LABEL Again -SET I %I+1 -IF %I<100000 -GOTO again -END",
        u"-SET T \"'%T'+'p'\" -IF \"'%T'='%'+'Tpppppppppppppppppppp'\" -EXIT -END -WHILEEND",
    };
    for (const char16_t *text : loops) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        loopPolls().clear();
        const Outcome outcome = run(QString::fromUtf16(text));
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(loopPolls(), (std::vector<std::int64_t> {1000, 2000}));
        EXPECT_EQ(outcome.errors, std::vector<int>({int(recGeneralError)}));
        EXPECT_TRUE(outcome.messages.join('|').contains(u"остановлен"_qs))
            << outcome.messages.join('|').toStdString();
    }
    // A run of a few keys ends before its first poll.
    loopPolls().clear();
    EXPECT_TRUE(run(u"-SET I 0 -SET I %I+1"_qs).done);
    EXPECT_TRUE(loopPolls().empty());
    SetScriptRunPoll(previous);
}

TEST_F(VornFlow, CallSubAtTheLimit)
{
    // Tokens: 0 SUBBEGIN, 1 p, 2 SUBEND, 3 SUB, 4 p.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        std::unique_ptr<TVornPars> pars;
        ASSERT_TRUE(ParseKeyText("-SUBBEGIN p -SUBEND -SUB p", pars, "t"));
        TRF run;
        QStringList messages;
        run.OnMessage = [&messages](const AnsiString &text) { messages.append(fromAnsi(text)); };
        run.Pars = pars.get();
        pars->Pos = 4;
        run.CallDepth = TRF::kCallStackSize;
        if (refuse) {
            EXPECT_THROW(CallSub(&run, "P", true), EAbort);
            EXPECT_EQ(run.CallDepth, TRF::kCallStackSize);
            EXPECT_EQ(pars->Pos, 4);
            EXPECT_TRUE(
                messages.contains(u"Переполнен стек вызова вложенных процедур -Sub \"P\""_qs))
                << messages.join('|').toStdString();
        } else {
            CallSub(&run, "P", false);
            EXPECT_TRUE(
                messages.contains(u"Переполнен стек вызова вложенных процедур, но продолжено "
                                  u"выполнение процедуры: \"P\""_qs))
                << messages.join('|').toStdString();
            EXPECT_EQ(run.CallDepth, 1);
            EXPECT_EQ(run.CallStack[0], 4);
            EXPECT_EQ(pars->Pos, 1);
        }
        run.Pars = nullptr;
    }
}

TEST_F(VornFlow, Jumps)
{
    const TrailCase cases[] = {
        {u"-LET T a -GOTO over -LET T b -LABEL OVER -SET T \"'%T'+'.'\"", "a."},
        // backwards, counted
        {u"-SET N 0 -LABEL Again -SET N %N+1 -IF %N<4 -GOTO again -END -LET T %N", "4"},
    };
    expectTrails(cases);
    const Outcome missing = run(u"-LET T a -GOTO nowhere -LET T b"_qs);
    EXPECT_FALSE(missing.done);
    EXPECT_EQ(var(missing, "T"), "a");
    EXPECT_EQ(missing.errors, std::vector<int>({int(recNoLabel)}));
    EXPECT_TRUE(missing.messages.contains(u"Не найдена метка для перехода по -GoTo: NOWHERE"_qs))
        << missing.messages.join('|').toStdString();
}

TEST_F(VornFlow, UnbalancedTextsEnd)
{
    // Each ends without hanging and without reading past the tokens.
    const TrailCase cases[] = {
        {u"-END -END -LET T ok", "ok"},
        {u"-LET T a -ELSE -LET T no", "a"},
        {u"-LET T a -WHILEBREAK -LET T no", "a"},
        {u"-LET T a -SUBBEGIN x -LET T no", "a"},
        {u"-LET T a -IF 0 -LET T no", "a"},
        {u"-LET T ok -LABEL", "ok"},
        {u"-LET T a -CASEELSE -LET T no", "a", false},
        {u"-LET T a -CASE x", "a", false},
        {u"-SWITCHEND -LET T ok", "ok"},
        {u"-LET T a -WHILE 0", "a"},
        {u"-LET T a -SUB", "a"},
        {u"-LET T a -GOTO", "a", false},
        // into a procedure body: its SUBEND at depth 0 is passed
        {u"-GOTO in -SUBBEGIN p -LABEL in -LET T body -SUBEND -SET T \"'%T'+'.'\"", "body."},
    };
    expectTrails(cases);
}

} // namespace
