// A scan runs an owned TY that has nothing to do around its DoAfterIt by calling DoAfterIt alone.
// These tests hold that to the whole run: every case runs under tyDSForward and under a scan
// whose own ScanChild sends each child through Execute, and both must give the expected answer.
#include "script/operations/tyarith.h"
#include "script/operations/tyconst.h"
#include "script/operations/tydsscan.h"
#include "script/operations/tyfield.h"
#include "tyfixture.h"

#include <functional>
#include <memory>
#include <ostream>

namespace kiv::tytest {
namespace {

// Sends each child through TY's ScanChild (Execute) and counts them. It says nothing of its
// steps, so a scan by it runs every child whole.
class TWholeRunScan : public tyDSForward
{
    KIV_CLASS(TWholeRunScan, tyDSForward)

public:
    // The main test requires this to be above 0, which shows that the second run really went
    // through ScanChild.
    int childRuns = 0;
    std::int32_t ScanChild(TYA *args, std::int32_t code, TY *child) override
    {
        ++childRuns;
        return tyDSForward::ScanChild(args, code, child);
    }

protected:
    using tyDSForward::tyDSForward;
};

// An addition that answers 5 before adding on records with an odd N; it says nothing of its
// steps either.
class TEvenAdd : public tyAdd
{
    KIV_CLASS(TEvenAdd, tyAdd)

public:
    // Not owned. The build step sets it before the scan starts, as DoBeforeIt reads it without a
    // check.
    TDataSet *data = nullptr;
    std::int32_t DoBeforeIt(TYA *args) override
    {
        // A code other than 0 ends this child before its DoAfterIt, so the two values stay in the
        // array and are not added.
        if (data->FieldByName(u"N"_s)->AsInteger() % 2 != 0)
            return 5;
        return tyAdd::DoBeforeIt(args);
    }

protected:
    using tyAdd::tyAdd;
};

// The same addition declaring its steps: its own DoBeforeIt is seen.
class TDeclaredEvenAdd : public TEvenAdd
{
    // The override it inherits from TEvenAdd counts as its own step, because tyAdd's declared
    // steps do not include it.
    KIV_CLASS(TDeclaredEvenAdd, TEvenAdd)
    KIV_TY_STEPS(TDeclaredEvenAdd)

protected:
    using TEvenAdd::TEvenAdd;
};

// An arithmetic of its own that raises when B is 3; it keeps tyArith's steps, the fold included.
class TRaisingAdd : public tyArith
{
    KIV_CLASS(TRaisingAdd, tyArith)
    KIV_TY_STEPS(TRaisingAdd)

protected:
    using tyArith::tyArith;
    // The raise comes before result is set, so both operands must still be in the array
    // afterwards.
    bool Compute(double a, double b, double &result) override
    {
        if (b == 3)
            throw Exception(u"no threes"_s);
        result = a + b;
        return true;
    }
};

// A read that pushes the value twice: its own DoAfterIt, so the read's fold does not stand for it.
class TTwiceRead : public tyFieldAsFloat
{
    KIV_CLASS(TTwiceRead, tyFieldAsFloat)
    KIV_TY_STEPS(TTwiceRead)

public:
    std::int32_t DoAfterIt(TYA *args) override
    {
        const std::int32_t code = tyFieldAsFloat::DoAfterIt(args);
        // The second push happens only if the first one gave 0; otherwise the code of the failed
        // read is passed on.
        return code == 0 ? tyFieldAsFloat::DoAfterIt(args) : code;
    }

protected:
    using tyFieldAsFloat::tyFieldAsFloat;
};

class TyScanChildren : public TyTest
{
protected:
    // Records N = 1 … 4; S the same as text but "x" on the third; Z 0 on the first, else 2.
    TMemDataSet *records()
    {
        TMemDataSet *made = dataSet({{u"N"_s, ftInteger}, {u"S"_s, ftString}, {u"Z"_s, ftFloat}});
        // Text "x" on the third record cannot be read as a number, and the 0 in Z on the first
        // makes a division fail. Each thus breaks one known record and leaves the others usable.
        for (int i = 1; i <= 4; ++i)
            made->AppendRecord({i, i == 3 ? u"x"_s : QString::number(i), i == 1 ? 0.0 : 2.0});
        return made;
    }
    template<class Read = tyFieldAsFloat>
    Read *readN(TY *scan, TDataSet *data, const QString &field = u"N"_s)
    {
        // Being created with the scan as owner makes it a child of the scan, so the order of these
        // calls is the order of running.
        Read *read = Read::Create(scan);
        read->SetDataSet(data);
        read->SetFieldName(field);
        return read;
    }
    static tyFloat *constant(TY *parent, double value, std::int32_t onResult = 0)
    {
        tyFloat *made = tyFloat::Create(parent);
        made->SetValue(value);
        // A constant with a code other than 0 runs only after a sibling has answered that code,
        // which makes its value in the array a marker for that branch.
        made->SetOnResult(onResult);
        return made;
    }
    // A plain TY whose AfterIt counts the records and runs `step` with the record's number.
    TY *actor(TY *scan, std::function<void(int)> step)
    {
        TY *made = TY::Create(scan);
        // Belongs to the fixture's owner and not to the scan. It gets no log, so an actor adds
        // nothing to the outcome.
        TRecorder *recorder = TRecorder::Create(owner());
        recorder->tag = u"actor"_s;
        // The count lives in the lambda itself, so each actor starts from 1 again in the second
        // run.
        recorder->inAfter = [step, count = 0]() mutable { step(++count); };
        made->AfterIt = MakeMethod<&TRecorder::After>(recorder);
        return made;
    }
};

// What a run leaves behind, gathered so that the two runs can be compared in one step.
struct Outcome
{
    std::int32_t code = 0;
    QStringList contents;
    QStringList log;
    int shown = 0;

    // Compares each field, including one added later; PrintTo has to be extended by hand.
    bool operator==(const Outcome &) const = default;
};

// GoogleTest finds this by name and uses it to print both outcomes when they differ.
void PrintTo(const Outcome &outcome, std::ostream *out)
{
    *out << "code " << outcome.code << " [" << outcome.contents.join(u", "_s).toStdString()
         << "] log [" << outcome.log.join(u", "_s).toStdString() << "] shown " << outcome.shown;
}

// Each case is built twice from scratch, once for each kind of scan. The two outcomes must agree
// with each other and with the values worked out in the table.
TEST_F(TyScanChildren, PlainChildrenGiveWhatTheirWholeRunGives)
{
    using Build = std::function<void(TY *, TDataSet *)>;
    struct Case
    {
        const char *name;
        Build build;
        // The array from the bottom up; it starts with a single 0 in each case.
        QStringList contents;
        std::int32_t code;
        int befores; // "F:before" in the log
        int shown;
    };
    const auto texts = [](std::initializer_list<double> values) {
        QStringList out;
        for (double value : values)
            out << u"tyrFloat %1"_s.arg(value);
        return out;
    };
    const Case cases[] = {
        {"a sum",
            [this](TY *scan, TDataSet *data) {
                // The 0 already in the array takes up the sum: 1, 3, 6, 10.
                readN(scan, data);
                tyAdd::Create(scan);
            },
            texts({10}), 0, 0, 0},
        {"a class's own DoBeforeIt",
            [this](TY *scan, TDataSet *data) {
                // Records 1 and 3 only push. Record 2 gives 1 + 2 = 3, record 4 gives 3 + 4 = 7,
                // and the 0 below is not touched. The TY waiting for 5 turns the code back to 0.
                readN(scan, data);
                TEvenAdd::Create(scan)->data = data;
                TY::Create(scan)->SetOnResult(5);
            },
            texts({0, 3, 7}), 0, 0, 0},
        {"a declared class's own DoBeforeIt",
            [this](TY *scan, TDataSet *data) {
                // Expects the same as the case before: whether the class declares its steps must
                // not change the result.
                readN(scan, data);
                TDeclaredEvenAdd::Create(scan)->data = data;
                TY::Create(scan)->SetOnResult(5);
            },
            texts({0, 3, 7}), 0, 0, 0},
        {"a failed division selects the child waiting for 1",
            [this](TY *scan, TDataSet *data) {
                // A failed division leaves both operands in place and answers 1 without a message.
                // So each record leaves its number, 0 and the marker 100.
                readN(scan, data);
                constant(scan, 0);
                tyDiv::Create(scan);
                constant(scan, 100, 1);
            },
            texts({0, 1, 0, 100, 2, 0, 100, 3, 0, 100, 4, 0, 100}), 0, 0, 0},
        {"a raising child is shown once per record",
            [this](TY *scan, TDataSet *data) {
                // tyRound raises on each of the four records. The number read stays, 7 marks the
                // branch for 1, and the error is shown each time.
                readN(scan, data);
                tyRound::Create(scan);
                constant(scan, 7, 1);
            },
            texts({0, 1, 7, 2, 7, 3, 7, 4, 7}), 0, 0, 4},
        {"a handler given on the second record is heard from then on",
            [this](TY *scan, TDataSet *) {
                // The actor must come first to act before its sibling within a record, yet it
                // needs that sibling, which does not exist yet. The shared pointer is filled once
                // the sibling is made.
                const auto later = std::make_shared<TY *>();
                actor(scan, [this, later](int record) {
                    if (record == 2)
                        (*later)->BeforeIt = MakeMethod<&TRecorder::Before>(recorders[u"F"_s]);
                });
                *later = constant(scan, 1);
                // Ready before the scan starts, so the actor finds it on record 2. The handler is
                // then heard on records 2, 3 and 4, even though the child had none on record 1.
                TRecorder *recorder = TRecorder::Create(owner());
                recorder->tag = u"F"_s;
                recorder->log = &log;
                recorders[u"F"_s] = recorder;
            },
            texts({0, 1, 1, 1, 1}), 0, 3, 0},
        {"an owned TY given on the third record runs",
            [this](TY *scan, TDataSet *) {
                // The new child runs inside its parent's run and so pushes 9 before the parent
                // pushes 1, on records 3 and 4.
                const auto later = std::make_shared<TY *>();
                actor(scan, [later](int record) {
                    if (record == 3)
                        constant(*later, 9);
                });
                *later = constant(scan, 1);
            },
            texts({0, 1, 1, 9, 1, 9, 1}), 0, 0, 0},
        {"a result code changed on the second record",
            [this](TY *scan, TDataSet *) {
                // From record 2 the constant waits for 3, which nobody answers, so its value is
                // pushed just once.
                const auto later = std::make_shared<TY *>();
                actor(scan, [later](int record) {
                    if (record == 2)
                        (*later)->SetOnResult(3);
                });
                *later = constant(scan, 1);
            },
            texts({0, 1}), 0, 0, 0},
        // A read followed by an arithmetic: the value goes straight into the holder below.
        {"every arithmetic after a read",
            [this](TY *scan, TDataSet *data) {
                // Each record works out ((a + N) * N - N) / N from the value a below: 0, then 1, 3
                // and finally 6.
                readN(scan, data);
                tyAdd::Create(scan);
                readN(scan, data);
                tyMul::Create(scan);
                readN(scan, data);
                tySub::Create(scan);
                readN(scan, data);
                tyDiv::Create(scan);
            },
            texts({6}), 0, 0, 0},
        {"two reads, a minimum and a maximum",
            [this](TY *scan, TDataSet *data) {
                // The minimum of N and N leaves one N, and the maximum merges it with the value
                // below. This way the second arithmetic follows another arithmetic and not a read.
                readN(scan, data);
                readN(scan, data);
                tyMin::Create(scan);
                tyMax::Create(scan);
            },
            texts({4}), 0, 0, 0},
        {"a read whose own DoAfterIt pushes twice",
            [this](TY *scan, TDataSet *data) {
                // The addition joins only the two new copies: 1 + 1, 2 + 2 and so on. Adding the
                // value straight to the one below would give a single number instead.
                readN<TTwiceRead>(scan, data);
                tyAdd::Create(scan);
            },
            texts({0, 2, 4, 6, 8}), 0, 0, 0},
        {"an addition waiting for another code",
            [this](TY *scan, TDataSet *data) {
                // The addition does not run, so the values read must all be pushed and kept.
                readN(scan, data);
                tyAdd::Create(scan)->SetOnResult(3);
            },
            texts({0, 1, 2, 3, 4}), 0, 0, 0},
        {"a division by a read zero",
            [this](TY *scan, TDataSet *data) {
                // Record 1 divides 0 by 0, which fails and leaves both, and 400 is pushed on top.
                // The next three records halve it: 200, 100, 50.
                readN(scan, data, u"Z"_s);
                tyDiv::Create(scan);
                constant(scan, 400, 1);
            },
            texts({0, 0, 50}), 0, 0, 0},
        {"a handler given to the addition on the second record",
            [this](TY *scan, TDataSet *data) {
                // From record 2 the read and the addition may no longer be taken as one step,
                // since the handler has to be called between them. The sum still comes to 10.
                const auto later = std::make_shared<TY *>();
                actor(scan, [this, later](int record) {
                    if (record == 2)
                        (*later)->BeforeIt = MakeMethod<&TRecorder::Before>(recorders[u"F"_s]);
                });
                readN(scan, data);
                *later = tyAdd::Create(scan);
                TRecorder *recorder = TRecorder::Create(owner());
                recorder->tag = u"F"_s;
                recorder->log = &log;
                recorders[u"F"_s] = recorder;
            },
            texts({10}), 0, 3, 0},
        {"a holder below that is not a float",
            [this](TY *scan, TDataSet *data) {
                // The addition finds text under the number, answers 1 without raising and leaves
                // both holders where they were.
                tyString::Create(scan)->SetValue(u"x"_s);
                readN(scan, data);
                tyAdd::Create(scan);
                constant(scan, 100, 1);
            },
            {u"tyrFloat 0"_s, u"tyrString x"_s, u"tyrFloat 1"_s, u"tyrFloat 100"_s,
                u"tyrString x"_s, u"tyrFloat 2"_s, u"tyrFloat 100"_s, u"tyrString x"_s,
                u"tyrFloat 3"_s, u"tyrFloat 100"_s, u"tyrString x"_s, u"tyrFloat 4"_s,
                u"tyrFloat 100"_s},
            0, 0, 0},
        {"a field that cannot be read as a number on the third record",
            [this](TY *scan, TDataSet *data) {
                // On record 3 the read raises and pushes nothing, so the addition is skipped and 7
                // goes on top of 1 + 2 = 3. Record 4 then adds its 4 to the 7.
                readN(scan, data, u"S"_s);
                tyAdd::Create(scan);
                constant(scan, 7, 1);
            },
            texts({3, 11}), 0, 0, 1},
        {"an arithmetic raising on the third record",
            [this](TY *scan, TDataSet *data) {
                // On record 3 the sum so far and the value read are both 3. The raise leaves both
                // in the array, 7 is pushed, and record 4 makes it 11.
                readN(scan, data);
                TRaisingAdd::Create(scan);
                constant(scan, 7, 1);
            },
            texts({3, 3, 11}), 0, 0, 1},
        {"a sibling freed on the third record",
            [this](TY *scan, TDataSet *) {
                // The actor frees the next child while the scan is under way. Records 3 and 4 then
                // push only 2, so the child after the freed one must not be missed.
                const auto later = std::make_shared<TY *>();
                actor(scan, [later](int record) {
                    if (record == 3)
                        FreeAndNil(*later);
                });
                *later = constant(scan, 1);
                constant(scan, 2);
            },
            texts({0, 1, 2, 1, 2, 2, 2}), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcomes[2];
        // Run 0 uses the plain scan, run 1 the one that sends children through Execute.
        for (int whole = 0; whole < 2; ++whole) {
            // The log and the messages belong to the fixture, so what the first run left would
            // otherwise count in the second.
            log.clear();
            presenter.requests.clear();
            TDataSet *data = records();
            tyDSForward *scan
                = whole ? TWholeRunScan::Create(owner()) : tyDSForward::Create(owner());
            scan->SetDataSet(data);
            c.build(scan, data);
            const OwnedPtr<TYA> array(TyTest::floats({0}));
            Outcome &outcome = outcomes[whole];
            outcome.code = scan->Execute(array.get());
            outcome.contents = contents(array.get());
            outcome.log = log;
            outcome.shown = int(presenter.requests.size());
            if (whole) {
                EXPECT_GT(static_cast<TWholeRunScan *>(scan)->childRuns, 0);
            }
            // The run's own objects go now, so the next run starts alike.
            FreeAndNil(scan);
        }
        // With this equality checked, comparing only the first outcome with the table is enough.
        EXPECT_EQ(outcomes[0], outcomes[1]);
        EXPECT_EQ(outcomes[0].code, c.code);
        EXPECT_EQ(outcomes[0].contents, c.contents);
        EXPECT_EQ(outcomes[0].log.filter(u"F:before"_s).size(), c.befores);
        EXPECT_EQ(outcomes[0].shown, c.shown);
    }
}

// What each class says of its steps: a class that does not declare them answers for an
// ancestor, so its run is never shortened.
TEST_F(TyScanChildren, ClassesDeclareTheStepsTheyTakeOver)
{
    struct Case
    {
        TY *ty;
        // The nearest class that declares its steps, which is not always the object's own class.
        const ClassInfo *answeredFor;
        bool ownBeforeIt;
        bool ownScanIt;
        bool ownScanChild;
        bool pushesFloat;
        bool foldsFloat;
    };
    TMemDataSet *data = records();
    // TEvenAdd and TWholeRunScan override a step but are reported under their ancestor with the
    // flag false, so the flags mean something only together with classType. TTwiceRead loses
    // pushesFloat through its own DoAfterIt, while TRaisingAdd changes only Compute and keeps
    // foldsFloat.
    const Case cases[] = {
        {TY::Create(owner()), TY::classInfo(), false, false, false, false, false},
        {tyAdd::Create(owner()), tyAdd::classInfo(), false, false, false, false, true},
        {tyDiv::Create(owner()), tyDiv::classInfo(), false, false, false, false, true},
        {tySign::Create(owner()), tySign::classInfo(), false, false, false, false, false},
        {readN(TY::Create(owner()), data), tyFieldAsFloat::classInfo(), false, false, false, true,
            false},
        {tyFloat::Create(owner()), tyFloat::classInfo(), false, false, false, false, false},
        {tyCheckField::Create(owner()), tyCheckField::classInfo(), true, false, false, false,
            false},
        {tyDSForward::Create(owner()), tyDSForward::classInfo(), false, true, false, false, false},
        {tyDSDefVal::Create(owner()), tyDSDefVal::classInfo(), true, false, false, false, false},
        {TEvenAdd::Create(owner()), tyAdd::classInfo(), false, false, false, false, true},
        {TDeclaredEvenAdd::Create(owner()), TDeclaredEvenAdd::classInfo(), true, false, false,
            false, true},
        {TWholeRunScan::Create(owner()), tyDSForward::classInfo(), false, true, false, false,
            false},
        {TRaisingAdd::Create(owner()), TRaisingAdd::classInfo(), false, false, false, false, true},
        {TTwiceRead::Create(owner()), TTwiceRead::classInfo(), false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ty->ClassName().toStdString());
        const TYSteps steps = c.ty->Steps();
        // Checked first, as it tells whose steps the flags below describe.
        EXPECT_EQ(steps.classType, c.answeredFor);
        EXPECT_EQ(steps.ownBeforeIt, c.ownBeforeIt);
        EXPECT_EQ(steps.ownScanIt, c.ownScanIt);
        EXPECT_EQ(steps.ownScanChild, c.ownScanChild);
        EXPECT_EQ(steps.pushesFloat, c.pushesFloat);
        EXPECT_EQ(steps.foldsFloat, c.foldsFloat);
    }
}

} // namespace
} // namespace kiv::tytest
