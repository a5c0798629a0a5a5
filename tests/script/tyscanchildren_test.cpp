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
    TDataSet *data = nullptr;
    std::int32_t DoBeforeIt(TYA *args) override
    {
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
    KIV_CLASS(TDeclaredEvenAdd, TEvenAdd)
    KIV_TY_STEPS(TDeclaredEvenAdd)

protected:
    using TEvenAdd::TEvenAdd;
};

class TyScanChildren : public TyTest
{
protected:
    // Records N = 1 … 4.
    TMemDataSet *records()
    {
        TMemDataSet *made = dataSet({{u"N"_s, ftInteger}});
        for (int i = 1; i <= 4; ++i)
            made->AppendRecord({i});
        return made;
    }
    tyFieldAsFloat *readN(TY *scan, TDataSet *data)
    {
        tyFieldAsFloat *read = tyFieldAsFloat::Create(scan);
        read->SetDataSet(data);
        read->SetFieldName(u"N"_s);
        return read;
    }
    static tyFloat *constant(TY *parent, double value, std::int32_t onResult = 0)
    {
        tyFloat *made = tyFloat::Create(parent);
        made->SetValue(value);
        made->SetOnResult(onResult);
        return made;
    }
    // A plain TY whose AfterIt counts the records and runs `step` with the record's number.
    TY *actor(TY *scan, std::function<void(int)> step)
    {
        TY *made = TY::Create(scan);
        TRecorder *recorder = TRecorder::Create(owner());
        recorder->tag = u"actor"_s;
        recorder->inAfter = [step, count = 0]() mutable { step(++count); };
        made->AfterIt = MakeMethod<&TRecorder::After>(recorder);
        return made;
    }
};

struct Outcome
{
    std::int32_t code = 0;
    QStringList contents;
    QStringList log;
    int shown = 0;

    bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *out)
{
    *out << "code " << outcome.code << " [" << outcome.contents.join(u", "_s).toStdString()
         << "] log [" << outcome.log.join(u", "_s).toStdString() << "] shown " << outcome.shown;
}

TEST_F(TyScanChildren, PlainChildrenGiveWhatTheirWholeRunGives)
{
    using Build = std::function<void(TY *, TDataSet *)>;
    struct Case
    {
        const char *name;
        Build build;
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
                readN(scan, data);
                tyAdd::Create(scan);
            },
            texts({10}), 0, 0, 0},
        {"a class's own DoBeforeIt",
            [this](TY *scan, TDataSet *data) {
                readN(scan, data);
                TEvenAdd::Create(scan)->data = data;
                TY::Create(scan)->SetOnResult(5);
            },
            texts({0, 3, 7}), 0, 0, 0},
        {"a declared class's own DoBeforeIt",
            [this](TY *scan, TDataSet *data) {
                readN(scan, data);
                TDeclaredEvenAdd::Create(scan)->data = data;
                TY::Create(scan)->SetOnResult(5);
            },
            texts({0, 3, 7}), 0, 0, 0},
        {"a failed division selects the child waiting for 1",
            [this](TY *scan, TDataSet *data) {
                readN(scan, data);
                constant(scan, 0);
                tyDiv::Create(scan);
                constant(scan, 100, 1);
            },
            texts({0, 1, 0, 100, 2, 0, 100, 3, 0, 100, 4, 0, 100}), 0, 0, 0},
        {"a raising child is shown once per record",
            [this](TY *scan, TDataSet *data) {
                readN(scan, data);
                tyRound::Create(scan);
                constant(scan, 7, 1);
            },
            texts({0, 1, 7, 2, 7, 3, 7, 4, 7}), 0, 0, 4},
        {"a handler given on the second record is heard from then on",
            [this](TY *scan, TDataSet *) {
                const auto later = std::make_shared<TY *>();
                actor(scan, [this, later](int record) {
                    if (record == 2)
                        (*later)->BeforeIt = MakeMethod<&TRecorder::Before>(recorders[u"F"_s]);
                });
                *later = constant(scan, 1);
                TRecorder *recorder = TRecorder::Create(owner());
                recorder->tag = u"F"_s;
                recorder->log = &log;
                recorders[u"F"_s] = recorder;
            },
            texts({0, 1, 1, 1, 1}), 0, 3, 0},
        {"an owned TY given on the third record runs",
            [this](TY *scan, TDataSet *) {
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
                const auto later = std::make_shared<TY *>();
                actor(scan, [later](int record) {
                    if (record == 2)
                        (*later)->SetOnResult(3);
                });
                *later = constant(scan, 1);
            },
            texts({0, 1}), 0, 0, 0},
        {"a sibling freed on the third record",
            [this](TY *scan, TDataSet *) {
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
        for (int whole = 0; whole < 2; ++whole) {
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
        const ClassInfo *answeredFor;
        bool ownBeforeIt;
        bool ownScanIt;
        bool ownScanChild;
    };
    TMemDataSet *data = records();
    const Case cases[] = {
        {TY::Create(owner()), TY::classInfo(), false, false, false},
        {tyAdd::Create(owner()), tyAdd::classInfo(), false, false, false},
        {readN(TY::Create(owner()), data), tyFieldAsFloat::classInfo(), false, false, false},
        {tyCheckField::Create(owner()), tyCheckField::classInfo(), true, false, false},
        {tyDSForward::Create(owner()), tyDSForward::classInfo(), false, true, false},
        {tyDSDefVal::Create(owner()), tyDSDefVal::classInfo(), true, false, false},
        {TEvenAdd::Create(owner()), tyAdd::classInfo(), false, false, false},
        {TDeclaredEvenAdd::Create(owner()), TDeclaredEvenAdd::classInfo(), true, false, false},
        {TWholeRunScan::Create(owner()), tyDSForward::classInfo(), false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ty->ClassName().toStdString());
        const TYSteps steps = c.ty->Steps();
        EXPECT_EQ(steps.classType, c.answeredFor);
        EXPECT_EQ(steps.ownBeforeIt, c.ownBeforeIt);
        EXPECT_EQ(steps.ownScanIt, c.ownScanIt);
        EXPECT_EQ(steps.ownScanChild, c.ownScanChild);
    }
}

} // namespace
} // namespace kiv::tytest
