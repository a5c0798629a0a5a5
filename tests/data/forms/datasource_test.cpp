/*
 * Tests a data source that keeps its data set open while controls are linked to it and answers
 * whether deleting, editing and inserting are allowed. The fixture joins a source to a data set
 * whose permissions hang on one flag. The linking tests add and remove plain components and then
 * look at Active and the control count. The answer tests put an action into a slot of the source;
 * asking the source updates the action, whose handler sets its enabled and visible state, and the
 * answer combines that with the data set's permission. The registration test sets up and takes
 * down the root environment itself.
 */
#include "data/forms/tkivdatasource.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/event.h"
#include "platform/forms/actions/tcustomaction.h"
#include "support/datafixture.h"
#include "support/fakeclsroot.h"

#include <functional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace datasource_test {

using datatest::DataLayerTest;
using datatest::TProbeDataSet;

// Turns its action off or hides it when the action is updated.
class TActionSwitch : public TComponent
{
    KIV_CLASS(TActionSwitch, TComponent)

public:
    // Both flags are read when the action is updated, so they take effect only through
    // ActionUpdate and not when they are set.
    bool enable = true;
    bool show = true;

    // An action without an execute handler disables itself on update.
    void ActionExecute(TObject *) { }
    // The cast is unchecked, so this handler may be attached only to a TAction, which passes
    // itself as the sender.
    void ActionUpdate(TObject *sender)
    {
        auto *action = static_cast<TAction *>(sender);
        action->SetEnabled(enable);
        action->SetVisible(show);
    }

protected:
    using TComponent::TComponent;
};

// A data set that forbids what it is told to.
class TRestrictedDataSet : public TProbeDataSet, public IDataActions
{
    KIV_CLASS(TRestrictedDataSet, TProbeDataSet)

public:
    // Declares the interface to the class system as well; the C++ base class by itself is a
    // separate matter.
    static void describe(ClassBuilder<TRestrictedDataSet> &c) { c.implements<IDataActions>(); }

    // One flag drives all three permissions, so a test can't tell from it which of them was asked.
    bool allows = true;
    bool CanDelete() override { return allows; }
    bool CanEdit() override { return allows; }
    bool CanInsert() override { return allows; }

protected:
    using TProbeDataSet::TProbeDataSet;
};

class KivDataSource : public DataLayerTest
{
protected:
    KivDataSource()
    {
        // The constructor body runs after the member initialisers below, so dataSet and source
        // already exist here.
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        source->SetDataSet(dataSet);
    }

    // A bare component is enough to stand for a control, since the source is handed a TComponent.
    TComponent *control(const QString &name)
    {
        TComponent *made = TComponent::Create(owner());
        made->SetName(name);
        return made;
    }
    // The returned action doesn't have the requested state yet; it takes it from the switcher at
    // its first update. A test that sees the state therefore proves that the source updated the
    // action before answering. The execute handler is attached because an action without one would
    // disable itself and spoil the enabled case.
    TAction *action(bool enable, bool show)
    {
        TActionSwitch *switcher = TActionSwitch::Create(owner());
        switcher->enable = enable;
        switcher->show = show;
        TAction *made = TAction::Create(owner());
        made->OnExecute = MakeMethod<&TActionSwitch::ActionExecute>(switcher);
        made->OnUpdate = MakeMethod<&TActionSwitch::ActionUpdate>(switcher);
        return made;
    }

    TRestrictedDataSet *dataSet = TRestrictedDataSet::Create(owner());
    TKIVDataSource *source = TKIVDataSource::Create(owner());
};

// The count goes 1, 2, 2, 1, 0, and the data set must be open at each value but the last.
TEST_F(KivDataSource, TheDataSetIsOpenExactlyWhileControlsAreLinked)
{
    TComponent *grid = control(u"Grid"_s);
    TComponent *edit = control(u"Edit"_s);
    source->AddControl(grid);
    EXPECT_TRUE(dataSet->Active()) << "the first control opens";
    // Linking with true and adding are the same operation, so the edit is passed twice and counted
    // once.
    source->LinkControl(edit, true);
    source->AddControl(edit);
    EXPECT_EQ(source->ControlCount(), 2) << "a control is linked once";
    source->RemoveControl(grid);
    EXPECT_TRUE(dataSet->Active());
    source->LinkControl(edit, false);
    EXPECT_FALSE(dataSet->Active()) << "the last control closes";
    EXPECT_EQ(source->ControlCount(), 0);
}

// A null control leaves the list as it is, yet the call still brings the data set in line with the
// list, whichever of the two methods is used.
TEST_F(KivDataSource, NilIsNotAddedAndSetsActiveFromTheList)
{
    source->AddControl(nullptr);
    EXPECT_EQ(source->ControlCount(), 0);
    EXPECT_FALSE(dataSet->Active());
    // Opened past the source while no control is linked, so the next call on the source has
    // something to correct.
    dataSet->Open();
    source->RemoveControl(nullptr);
    EXPECT_FALSE(dataSet->Active()) << "no list yet: closed";

    source->AddControl(control(u"Grid"_s));
    // The reverse case: closed past the source while one control is linked, so the null call must
    // open it again.
    dataSet->Close();
    source->AddControl(nullptr);
    EXPECT_TRUE(dataSet->Active()) << "the list holds a control";
}

// Freeing a control shortens the list without touching the data set. Open with zero controls is
// thus a possible state, and it lasts until the next call that applies the list.
TEST_F(KivDataSource, AControlFreedWhileLinkedLeavesTheListAndTheDataSetOpen)
{
    TComponent *grid = control(u"Grid"_s);
    source->AddControl(grid);
    grid->Free();
    EXPECT_EQ(source->ControlCount(), 0);
    EXPECT_TRUE(dataSet->Active());
    source->AddControl(nullptr);
    EXPECT_FALSE(dataSet->Active()) << "the next change applies the empty list";
}

// The plain source shares the data set with the tested one, so if the functions acted on it, the
// data set would open.
TEST_F(KivDataSource, TheFreeFunctionsIgnoreNilAndOtherSources)
{
    TComponent *grid = control(u"Grid"_s);
    TDataSource *plain = TDataSource::Create(owner());
    plain->SetDataSet(dataSet);
    // The cast gives both list elements one type; a bare nullptr beside plain would not let the
    // loop's list be deduced.
    for (TDataSource *other : {static_cast<TDataSource *>(nullptr), plain}) {
        AddDataSourceControl(other, grid);
        LinkDataSourceControl(other, grid, true);
        RemoveDataSourceControl(other, grid);
    }
    EXPECT_FALSE(dataSet->Active());
    AddDataSourceControl(source, grid);
    EXPECT_TRUE(dataSet->Active());
    LinkDataSourceControl(source, grid, false);
    EXPECT_FALSE(dataSet->Active());
    LinkDataSourceControl(source, grid, true);
    RemoveDataSourceControl(source, grid);
    EXPECT_FALSE(dataSet->Active());
}

// None means an empty slot; the other values name the state that the action has after its update.
enum class ActionKind { None, Enabled, Hidden, Disabled };

struct AnswerCase
{
    const char *name;
    bool dataSetAllows;
    ActionKind action;
    bool answer;
};

// One of the three actions of the source and the answer that reads it.
struct ActionSlot
{
    const char *name;
    // Plain function pointers suffice because the lambdas in the table capture nothing.
    void (*set)(TKIVDataSource *, TAction *);
    bool (*ask)(TKIVDataSource *);
};

class KivDataSourceAnswers : public KivDataSource
{
protected:
    // None leaves the switch and returns nullptr, the same value that empties a slot.
    TAction *makeAction(ActionKind kind)
    {
        switch (kind) {
        case ActionKind::None:
            break;
        case ActionKind::Enabled:
            return action(true, true);
        case ActionKind::Hidden:
            return action(true, false);
        case ActionKind::Disabled:
            return action(false, true);
        }
        return nullptr;
    }
};

// Runs six cases for each of three slots, 18 checks in all. An action can only narrow the
// permission: the last case has an enabled action, yet the data set's refusal stands.
TEST_F(KivDataSourceAnswers, EachAnswerIsThePermissionThenTheAction)
{
    const std::vector<ActionSlot> actionSlots = {
        {"delete", [](TKIVDataSource *s, TAction *a) { s->SetDeleteAction(a); },
            [](TKIVDataSource *s) { return s->CanDelete(); }},
        {"edit", [](TKIVDataSource *s, TAction *a) { s->SetEditAction(a); },
            [](TKIVDataSource *s) { return s->CanEdit(); }},
        {"insert", [](TKIVDataSource *s, TAction *a) { s->SetInsertAction(a); },
            [](TKIVDataSource *s) { return s->CanInsert(); }},
    };
    const std::vector<AnswerCase> cases = {
        {"no action", true, ActionKind::None, true},
        {"no action, forbidden by the data set", false, ActionKind::None, false},
        {"enabled action", true, ActionKind::Enabled, true},
        {"action hidden by its update", true, ActionKind::Hidden, false},
        {"action disabled by its update", true, ActionKind::Disabled, false},
        {"enabled action, forbidden by the data set", false, ActionKind::Enabled, false},
    };
    EXPECT_EQ(QueryObjectInterface<IDataActions>(source), static_cast<IDataActions *>(source))
        << "the forms' permission helpers ask the source";
    for (const ActionSlot &slot : actionSlots) {
        SCOPED_TRACE(slot.name);
        for (const AnswerCase &c : cases) {
            SCOPED_TRACE(c.name);
            dataSet->allows = c.dataSetAllows;
            slot.set(source, makeAction(c.action));
            EXPECT_EQ(slot.ask(source), c.answer);
            // Empties the slot so that the next case doesn't start with this case's action.
            slot.set(source, nullptr);
        }
    }
}

TEST_F(KivDataSourceAnswers, AFreedActionCountsAsNone)
{
    // A hidden action is used because it gives false where an empty slot gives true, so the change
    // after Free is visible.
    TAction *hidden = makeAction(ActionKind::Hidden);
    source->SetDeleteAction(hidden);
    EXPECT_FALSE(source->CanDelete());
    hidden->Free();
    // The slot must read as null and not keep the freed pointer, or the next question would update
    // a dead object.
    EXPECT_EQ(source->DeleteAction(), nullptr);
    EXPECT_TRUE(source->CanDelete());
}

TEST(KivDataFormsClasses, TheDataSourceIsRegisteredForFormsAndScripts)
{
    InitRootEnv();
    auto host = std::make_shared<scripttest::FakeClsRoot>();
    // The host has to be in place before registration, since the test looks for the class in what
    // registration logged there.
    RootEnv()->SetHost(host);
    RegisterDataFormsClasses();
    EXPECT_EQ(GetClass(u"TKIVDataSource"_s), TKIVDataSource::classInfo());
    EXPECT_TRUE(host->log.join(u'\n').contains(u"ClassDescOf TKIVDataSource"_s));
    // Registration is shared by the whole process, so it is undone here, which also tests that the
    // class name is forgotten.
    UnregisterDataFormsClasses();
    EXPECT_EQ(GetClass(u"TKIVDataSource"_s), nullptr);
    DoneRootEnv();
}

} // namespace datasource_test
} // namespace kiv
