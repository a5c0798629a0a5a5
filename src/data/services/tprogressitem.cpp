/*
 * Keeps a process-wide stack of progress levels in a collection, along with the class its items
 * are made from and one enabled flag. Pushing adds an item at the end and initializes it; popping
 * deletes the last one. The flag is turned on by the bottom level and stays on when the stack
 * empties, until ProgressOff or DoneProgressStack clears it.
 */
#include "data/services/tprogressitem.h"

#include "data/datamessages.h"
#include "platform/classes/tcollection.h"
#include "platform/core/exceptions.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Freed by the ordered shut-down, never by a static destructor: the class information its items
// use may be gone by then.
struct ProgressState
{
    TCollection *stack = nullptr;
    const ClassInfo *itemClass = nullptr;
    bool enabled = false;
};

ProgressState &progress()
{
    static ProgressState state;
    return state;
}

} // namespace

void TProgressItem::describe(ClassBuilder<TProgressItem> &c)
{
    c.prop(u"Caption"_s, &TProgressItem::Caption, &TProgressItem::SetCaption);
    c.prop(u"CurValue"_s, &TProgressItem::CurValue, &TProgressItem::SetCurValue).defaultValue(0);
    c.prop(u"MaxValue"_s, &TProgressItem::MaxValue, &TProgressItem::SetMaxValue).defaultValue(0);
    c.prop(u"Step"_s, &TProgressItem::Step, &TProgressItem::SetStep).defaultValue(0);
    c.prop(u"ProgressEnabled"_s, &TProgressItem::GetProgressEnabled);
}

bool TProgressItem::GetProgressEnabled() const
{
    return ProgressEnabled();
}

void TProgressItem::Initialize(const QString &caption, int maximum)
{
    m_curValue = 0;
    m_maxValue = maximum;
    m_caption = caption;
    // After ProgressOff, nested levels leave the flag off: a level pushed at index 1 does not
    // touch it, one at index 0 does.
    if (Index() == 0)
        progress().enabled = true;
}

void TProgressItem::Advance()
{
    ++m_curValue;
}

TCollection *ProgressStack()
{
    // Bound by reference, so the collection made below is stored in the shared state.
    TCollection *&stack = progress().stack;
    if (!stack)
        stack = TCollection::Create(
            progress().itemClass ? progress().itemClass : TProgressItem::classInfo());
    return stack;
}

void SetProgressItemClass(const ClassInfo *itemClass)
{
    // Both checks come before any change, so a refused call leaves stack and class as they were.
    if (itemClass && !itemClass->inheritsFrom(TProgressItem::classInfo()))
        throw EInvalidCast(QString::fromUtf16(datamsg::kNotAProgressClass).arg(itemClass->name()));
    ProgressState &state = progress();
    if (state.stack && state.stack->Count() > 0)
        throw EInvalidOperation(QString::fromUtf16(datamsg::kProgressClassInUse));
    // The stack is made again, with the new class, on next use.
    FreeAndNil(state.stack);
    state.itemClass = itemClass;
}

void DoneProgressStack()
{
    FreeAndNil(progress().stack);
    progress().itemClass = nullptr;
    progress().enabled = false;
}

TProgressItem *PushProgress(const QString &caption, int maximum)
{
    auto *item = ProgressStack()->Add<TProgressItem>();
    // Initialize runs before the step is set, so an override does not yet see the 1.
    item->Initialize(caption, maximum);
    item->SetStep(1);
    return item;
}

void PopProgress()
{
    // Reads the field rather than calling ProgressStack(), so a pop never creates the stack.
    TCollection *stack = progress().stack;
    if (stack && stack->Count() > 0)
        stack->Delete(stack->Count() - 1);
}

void StepProgressItem(TProgressItem *item)
{
    if (item)
        item->Advance();
}

void FlashProgress(const QString &caption)
{
    // On an empty stack TProgressItem::Initialize also turns the flag on, and freeing the level
    // does not turn it off.
    PushProgress(caption, 1)->Free();
}

void ProgressOff()
{
    progress().enabled = false;
}

bool ProgressEnabled()
{
    return progress().enabled;
}

} // namespace kiv
