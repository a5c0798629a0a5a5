/*
 * Drives an executor whose Data text splits into Name and Params, and checks that a change to one
 * of the three texts updates the others. A table of cases applies some preparing steps to a probe,
 * then one step under test, and compares the texts with what the probe recorded in Changed. The
 * later tests put the same probe inside a holder component to check ownership, streaming to and
 * from component text, assignment and interface lookup.
 */
#include "data/datasets/tcustomspexec.h"
#include "data/datasets/tcustomsqlexec.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Records every Changed call with what it reports and the texts at that moment.
class TProbeSPExec : public TCustomSQLExec
{
    KIV_CLASS(TProbeSPExec, TCustomSQLExec)

public:
    struct Call
    {
        TSPExecChanges what;
        QString data;
        QString name;
        QString params;
    };
    std::vector<Call> calls;
    bool nameStored = false;

    // The getters are read inside the call, so a setter that reported before updating its texts
    // would leave the old ones in the record.
    void Changed(TSPExecChanges what) override
    {
        calls.push_back({what, Data(), Name(), Params()});
    }
    // A test flips this flag to make SPExec.Name appear in the component text; while it is false,
    // the text carries Params alone.
    bool IsNameStored() const override { return nameStored; }

protected:
    using TCustomSQLExec::TCustomSQLExec;
};

// A data set's stand-in that owns an executor and publishes it, as the select-procedure data set
// does.
class TExecHolder : public TComponent
{
    KIV_CLASS(TExecHolder, TComponent)

public:
    static void describe(ClassBuilder<TExecHolder> &c)
    {
        c.prop(u"SPExec"_s, &TExecHolder::SPExec, &TExecHolder::SetSPExec);
    }

    TCustomSPExec *SPExec() const { return m_exec.get(); }
    // Copies into the owned executor instead of taking the pointer: the caller keeps its object,
    // and a pointer got earlier from probe() stays valid.
    void SetSPExec(TCustomSPExec *exec) { m_exec->Assign(exec); }
    TProbeSPExec *probe() const { return m_exec.get(); }

protected:
    using TComponent::TComponent;

private:
    OwnedPtr<TProbeSPExec> m_exec {TProbeSPExec::Create(this)};
};

enum class Op { Data, Name, Params };

struct Step
{
    Op op;
    QString text;
};

struct ChangeCase
{
    const char *name;
    std::vector<Step> before;
    Step step;
    // Texts after the step and what its Changed call reported (nullopt: no call).
    QString data;
    QString procName;
    QString params;
    std::optional<TSPExecChanges> what;
};

void apply(TCustomSPExec &exec, const Step &step)
{
    switch (step.op) {
    case Op::Data:
        exec.SetData(step.text);
        break;
    case Op::Name:
        exec.SetName(step.text);
        break;
    case Op::Params:
        exec.SetParams(step.text);
        break;
    }
}

// An empty set still expects one Changed call that reports neither part, as when "sp :ID" is set
// twice. A case that expects no call uses nullopt instead.
const TSPExecChanges kNone;
const TSPExecChanges kName {secName};
const TSPExecChanges kParams {secParams};
const TSPExecChanges kBoth {secName, secParams};

class KivSPExecChanges : public ::testing::TestWithParam<ChangeCase>
{ };

TEST_P(KivSPExecChanges, ReportsWhatChangedAndKeepsTheThreeTextsInStep)
{
    const ChangeCase &c = GetParam();
    OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    // Declared after owner and so destroyed before it, while the owner still exists.
    OwnedPtr<TProbeSPExec> exec(TProbeSPExec::Create(owner.get()));
    for (const Step &step : c.before)
        apply(*exec, step);
    // The preparing steps record calls too; without this the count below would include them.
    exec->calls.clear();

    apply(*exec, c.step);
    EXPECT_EQ(exec->Data(), c.data);
    EXPECT_EQ(exec->Name(), c.procName);
    EXPECT_EQ(exec->Params(), c.params);
    // Returns here because front() below needs a recorded call.
    if (!c.what) {
        EXPECT_TRUE(exec->calls.empty());
        return;
    }
    ASSERT_EQ(exec->calls.size(), 1u);
    const TProbeSPExec::Call &call = exec->calls.front();
    EXPECT_EQ(call.what, *c.what);
    // Changed sees the new texts.
    EXPECT_EQ(call.data, c.data);
    EXPECT_EQ(call.name, c.procName);
    EXPECT_EQ(call.params, c.params);
}

// Setting Data splits at the first blank and trims the parts: "sp   :ID  " gives "sp" and ":ID"
// while Data keeps its spacing, and " :ID" has its first blank at the start, so the name is empty.
// Setting Name or Params rebuilds Data as name, one blank, params, even when a part is empty: name
// "sp" alone gives "sp ". An equal Name or Params returns early, so "sp   :ID" keeps its three
// blanks; an equal Data still calls Changed.
const ChangeCase kChangeCases[] = {
    {"Fresh", {}, {Op::Data, u"dbo.sp_orders :ID, :NAME"_s}, u"dbo.sp_orders :ID, :NAME"_s,
        u"dbo.sp_orders"_s, u":ID, :NAME"_s, kBoth},
    {"SameTextAgainStillCallsChanged", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u"sp :ID"_s},
        u"sp :ID"_s, u"sp"_s, u":ID"_s, kNone},
    {"NameOnly", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u"sp2 :ID"_s}, u"sp2 :ID"_s, u"sp2"_s,
        u":ID"_s, kName},
    {"ParamsOnly", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u"sp :ID, :X"_s}, u"sp :ID, :X"_s, u"sp"_s,
        u":ID, :X"_s, kParams},
    {"BothPartsTrimmedDataKeptAsGiven", {}, {Op::Data, u"sp   :ID  "_s}, u"sp   :ID  "_s, u"sp"_s,
        u":ID"_s, kBoth},
    {"NoBlankMeansNoParams", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u"sp"_s}, u"sp"_s, u"sp"_s,
        u""_s, kParams},
    {"LeadingBlankLeavesNoName", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u" :ID"_s}, u" :ID"_s, u""_s,
        u":ID"_s, kName},
    {"EmptyTextClearsBoth", {{Op::Data, u"sp :ID"_s}}, {Op::Data, u""_s}, u""_s, u""_s, u""_s,
        kBoth},
    {"SetNameRebuildsData", {{Op::Data, u"sp :ID"_s}}, {Op::Name, u"sp2"_s}, u"sp2 :ID"_s, u"sp2"_s,
        u":ID"_s, kName},
    {"SetParamsRebuildsData", {{Op::Data, u"sp :ID"_s}}, {Op::Params, u":X"_s}, u"sp :X"_s, u"sp"_s,
        u":X"_s, kParams},
    {"ParamsWithoutNameLeadingBlank", {}, {Op::Params, u":ID"_s}, u" :ID"_s, u""_s, u":ID"_s,
        kParams},
    {"NameWithoutParamsTrailingBlank", {}, {Op::Name, u"sp"_s}, u"sp "_s, u"sp"_s, u""_s, kName},
    {"SameNameDoesNothing", {{Op::Data, u"sp   :ID"_s}}, {Op::Name, u"sp"_s}, u"sp   :ID"_s,
        u"sp"_s, u":ID"_s, std::nullopt},
    {"SameParamsDoesNothing", {{Op::Data, u"sp   :ID"_s}}, {Op::Params, u":ID"_s}, u"sp   :ID"_s,
        u"sp"_s, u":ID"_s, std::nullopt},
};

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KivSPExecChanges, ::testing::ValuesIn(kChangeCases),
    [](const auto &row) { return std::string(row.param.name); });

class KivSPExec : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the holder class is registered before its
    // text is written or read.
    static void SetUpTestSuite() { RegisterClasses<TExecHolder>(); }

    OwnedPtr<TExecHolder> holder {TExecHolder::Create(nullptr)};
    // Points into holder, so it must stay declared after it: members are initialised in
    // declaration order.
    TProbeSPExec *exec = holder->probe();
};

TEST_F(KivSPExec, TheOwnerIsTheDataSet)
{
    EXPECT_EQ(exec->GetOwner(), holder.get());
}

// Data is set but does not appear in the text under either flag value; Name joins Params once
// IsNameStored returns true.
TEST_F(KivSPExec, ComponentTextHoldsOnlyTheParameters)
{
    holder->SetName(u"Orders"_s);
    exec->SetData(u"sp_orders :ID"_s);
    EXPECT_EQ(ComponentToText(holder.get()),
        u"object Orders: TExecHolder\r\n  SPExec.Params = ':ID'\r\nend\r\n"_s);

    exec->nameStored = true;
    EXPECT_EQ(ComponentToText(holder.get()),
        u"object Orders: TExecHolder\r\n  SPExec.Name = 'sp_orders'\r\n"
        u"  SPExec.Params = ':ID'\r\nend\r\n"_s)
        << "a descendant may store the name";
}

TEST_F(KivSPExec, ReadingComponentTextSetsTheParameters)
{
    // The text read below brings no name, so it has to be there already for Params to be joined to
    // it in Data.
    exec->SetName(u"sp_orders"_s);
    ASSERT_TRUE(ComponentFromText(
        u"object Orders: TExecHolder\r\n  SPExec.Params = ':ID, :NAME'\r\nend\r\n"_s,
        holder.get()));
    EXPECT_EQ(exec->Params(), u":ID, :NAME"_s);
    EXPECT_EQ(exec->Data(), u"sp_orders :ID, :NAME"_s);
}

// The three blanks in the source text tell the paths apart: copying Name and Params one by one
// would rebuild Data with a single blank and call Changed twice, whereas one SetData keeps the
// text and reports both parts in one call.
TEST_F(KivSPExec, AssigningAnotherExecutorCopiesItsDataThroughSetData)
{
    OwnedPtr<TCustomSPExec> source(TCustomSPExec::Create(nullptr));
    source->SetData(u"sp_other   :A"_s);
    exec->SetData(u"sp :ID"_s);
    exec->calls.clear();

    holder->SetSPExec(source.get());
    EXPECT_EQ(exec->Data(), u"sp_other   :A"_s);
    EXPECT_EQ(exec->Name(), u"sp_other"_s);
    EXPECT_EQ(exec->Params(), u":A"_s);
    ASSERT_EQ(exec->calls.size(), 1u);
    EXPECT_EQ(exec->calls.front().what, kBoth);
}

TEST_F(KivSPExec, AssigningAnythingElseIsTheInheritedError)
{
    OwnedPtr<TComponent> other(TComponent::Create(nullptr));
    EXPECT_THROW(exec->Assign(other.get()), EConvertError);
    // Null takes the same error path as a component of the wrong kind.
    EXPECT_THROW(exec->Assign(nullptr), EConvertError);
}

TEST_F(KivSPExec, AnswersISelectProcWithItsSixOperationsAndNeverIMasterControl)
{
    EXPECT_EQ(Supports<IMasterControl>(exec), nullptr);
    EXPECT_EQ(QueryObjectInterface<IMasterControl>(exec), nullptr);

    ISelectProc *proc = QueryObjectInterface<ISelectProc>(exec);
    ASSERT_NE(proc, nullptr);
    proc->SetData(u"sp :ID"_s);
    EXPECT_EQ(proc->GetData(), u"sp :ID"_s);
    EXPECT_EQ(proc->GetName(), u"sp"_s);
    EXPECT_EQ(proc->GetParams(), u":ID"_s);
    proc->SetName(u"sp2"_s);
    proc->SetParams(u":X"_s);
    EXPECT_EQ(proc->GetData(), u"sp2 :X"_s);
    // Calls 0, 1 and 2 come from SetData, SetName and SetParams in that order, so the indexes
    // below depend on the sequence above.
    ASSERT_EQ(exec->calls.size(), 3u) << "each setter goes through the executor's own";
    EXPECT_EQ(exec->calls[1].what, kName);
    EXPECT_EQ(exec->calls[2].what, kParams);

    void *byText = nullptr;
    ASSERT_TRUE(
        QueryObjectInterface(exec, GuidQuery("{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}"), &byText));
    // The lookup hands back an untyped pointer, so the cast is valid just because it stored an
    // ISelectProc address; comparing with proc confirms that.
    EXPECT_EQ(static_cast<ISelectProc *>(byText), proc) << "the shared GUID text finds it too";
}

} // namespace
} // namespace kiv
