/*
 * Checks the nested progress levels that a long operation pushes, steps and pops. PushProgress
 * puts a TProgressItem on one program-wide stack, StepProgressItem advances the level it is given,
 * and PopProgress frees the top one. A flag shared by the levels tells whether progress is on, and
 * it does not simply follow the depth of the stack. The stack, the flag and the chosen level class
 * outlive a single case, so the fixture shuts the stack down before and after each one.
 */
#include "data/listregistryfixture.h"
#include "data/services/tprogressitem.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tcollection.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class KivProgress : public ::testing::Test
{
protected:
    // Other cases of the program (a list load) may leave levels or the flag behind: each case
    // starts from the shut-down state.
    KivProgress() { DoneProgressStack(); }
    ~KivProgress() override { DoneProgressStack(); }

    // Asking for the depth makes the stack when there is none, so this may be called right after a
    // shut-down and then answers 0.
    static int depth() { return ProgressStack()->Count(); }
    // The cast is unchecked. It holds because SetProgressItemClass refuses a class that is not a
    // level.
    static TProgressItem *level(int index)
    {
        return static_cast<TProgressItem *>(ProgressStack()->Items(index));
    }
};

TEST_F(KivProgress, PushStartsALevelAtZeroSteppingByOne)
{
    TProgressItem *item = PushProgress(u"Загружаются списки"_s, 12);
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(level(0), item);
    EXPECT_EQ(item->Caption(), u"Загружаются списки"_s);
    EXPECT_EQ(item->CurValue(), 0);
    EXPECT_EQ(item->MaxValue(), 12);
    EXPECT_EQ(item->Step(), 1);
    EXPECT_TRUE(ProgressEnabled());
}

TEST_F(KivProgress, PushingTwoAndPoppingOneLeavesTheFirstUnchanged)
{
    TProgressItem *first = PushProgress(u"first"_s, 3);
    StepProgressItem(first);
    // Held weakly because PopProgress frees this level; a plain pointer could not show that
    // afterwards.
    WeakRef<TProgressItem> second = PushProgress(u"second"_s, 5);
    StepProgressItem(second.get());

    PopProgress();
    EXPECT_EQ(second.get(), nullptr) << "the top level is freed";
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(level(0), first);
    EXPECT_EQ(first->Caption(), u"first"_s);
    EXPECT_EQ(first->CurValue(), 1);
    EXPECT_EQ(first->MaxValue(), 3);
    EXPECT_EQ(first->Step(), 1);
}

TEST_F(KivProgress, PopOnAnEmptyStackDoesNothing)
{
    PopProgress();
    EXPECT_FALSE(ProgressEnabled());
    EXPECT_EQ(depth(), 0);

    // One push and two pops: the second pop meets an empty stack and must leave the depth at 0.
    PushProgress(u"one"_s, 1);
    PopProgress();
    PopProgress();
    EXPECT_EQ(depth(), 0);
}

TEST_F(KivProgress, StepAddsExactlyOneWhateverStepSays)
{
    TProgressItem *item = PushProgress(u"rows"_s, 10);
    // Step is stored but not used for the advance: two calls give 0 + 1 + 1 = 2, not 10.
    item->SetStep(5);
    StepProgressItem(item);
    StepProgressItem(item);
    EXPECT_EQ(item->CurValue(), 2);
    StepProgressItem(nullptr);
    EXPECT_EQ(item->CurValue(), 2);
}

TEST_F(KivProgress, FlashOnAnEmptyStackTurnsTheFlagOnAndLeavesNoLevel)
{
    // The flash pushes a level of its own and pops it again, so the depth returns to 0 while the
    // flag set by that push stays on.
    FlashProgress(u"Списки загружены"_s);
    EXPECT_TRUE(ProgressEnabled());
    EXPECT_EQ(depth(), 0);
}

TEST_F(KivProgress, FlashOnTopOfALevelLeavesThatLevel)
{
    TProgressItem *item = PushProgress(u"outer"_s, 4);
    FlashProgress(u"Открываются..."_s);
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(level(0), item);
}

TEST_F(KivProgress, TheFlagStaysOnUntilProgressOffAndComesBackOnlyFromAnEmptyStack)
{
    EXPECT_FALSE(ProgressEnabled()) << "off at start";
    PushProgress(u"outer"_s, 2);
    PushProgress(u"inner"_s, 2);
    PopProgress();
    PopProgress();
    EXPECT_TRUE(ProgressEnabled()) << "popping every level does not clear it";

    // ProgressOff clears the flag with a level still pushed. The next push finds depth 1 and
    // leaves the flag alone; after two pops the push finds depth 0 and sets it.
    PushProgress(u"outer"_s, 2);
    ProgressOff();
    EXPECT_FALSE(ProgressEnabled());
    PushProgress(u"inner"_s, 2);
    EXPECT_FALSE(ProgressEnabled()) << "a level above another leaves it off";
    PopProgress();
    PopProgress();
    PushProgress(u"again"_s, 2);
    EXPECT_TRUE(ProgressEnabled()) << "the bottom level turns it on again";
}

TEST_F(KivProgress, PublishedPropertiesReadTheLevelAndTheSharedFlag)
{
    TProgressItem *item = PushProgress(u"outer"_s, 9);
    StepProgressItem(item);
    EXPECT_EQ(GetStrProp(item, u"Caption"_s), u"outer"_s);
    EXPECT_EQ(GetOrdProp(item, u"CurValue"_s), 1);
    EXPECT_EQ(GetOrdProp(item, u"MaxValue"_s), 9);
    EXPECT_EQ(GetOrdProp(item, u"Step"_s), 1);
    EXPECT_EQ(GetOrdProp(item, u"ProgressEnabled"_s), 1);
    // ProgressOff takes no item, yet the level's property changes, because the property reads the
    // shared flag. It cannot be written through the property.
    ProgressOff();
    EXPECT_EQ(GetOrdProp(item, u"ProgressEnabled"_s), 0);
    EXPECT_THROW(SetOrdProp(item, u"ProgressEnabled"_s, 1), EPropertyError);
}

TEST_F(KivProgress, ShutDownFreesTheStackAndItsLevels)
{
    WeakRef<TProgressItem> item = PushProgress(u"outer"_s, 1);
    WeakRef<TCollection> stack = ProgressStack();
    DoneProgressStack();
    EXPECT_EQ(item.get(), nullptr);
    EXPECT_EQ(stack.get(), nullptr);
    EXPECT_FALSE(ProgressEnabled());
    EXPECT_EQ(depth(), 0) << "made again on first use";
}

TEST_F(KivProgress, AnotherLevelClassSeesEveryLevelUntilShutDown)
{
    using listtest::debugTexts;
    using listtest::TRecordingProgress;
    debugTexts().clear();
    SetProgressItemClass(TRecordingProgress::classInfo());
    TProgressItem *outer = PushProgress(u"outer"_s, 3);
    EXPECT_EQ(outer->ClassType(), TRecordingProgress::classInfo());
    FlashProgress(u"flash"_s);
    EXPECT_EQ(debugTexts(), (QStringList {u"progress: outer"_s, u"progress: flash"_s}));

    // Refused while a level is pushed, and for a class that is no level; nothing changes.
    EXPECT_THROW(SetProgressItemClass(nullptr), EInvalidOperation);
    // A level is pushed here too, yet the error is the cast one: the class is checked before the
    // depth.
    EXPECT_THROW(SetProgressItemClass(TCollectionItem::classInfo()), EInvalidCast);
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(level(0), outer);
    EXPECT_EQ(outer->MaxValue(), 3);
    PopProgress();
    EXPECT_EQ(PushProgress(u"again"_s, 1)->ClassType(), TRecordingProgress::classInfo());
    PopProgress();

    SetProgressItemClass(nullptr);
    EXPECT_EQ(PushProgress(u"plain"_s, 1)->ClassType(), TProgressItem::classInfo());
    PopProgress();
    // The shut-down also forgets the chosen class, so the next push makes a plain TProgressItem.
    SetProgressItemClass(TRecordingProgress::classInfo());
    DoneProgressStack();
    EXPECT_EQ(PushProgress(u"after shut-down"_s, 1)->ClassType(), TProgressItem::classInfo());
    // The three texts come from the levels outer, flash and again.
    EXPECT_EQ(debugTexts().size(), 3) << "only the levels of the recording class were recorded";
}

} // namespace
} // namespace kiv
