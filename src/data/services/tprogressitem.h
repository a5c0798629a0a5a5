#pragma once

#include "platform/classes/tcollectionitem.h"

namespace kiv {

class TCollection;

// One level of the process-wide progress stack that long operations announce themselves on.
class TProgressItem : public TCollectionItem
{
    KIV_CLASS(TProgressItem, TCollectionItem)

public:
    static void describe(ClassBuilder<TProgressItem> &c);

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    int CurValue() const { return m_curValue; }
    void SetCurValue(int value) { m_curValue = value; }
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value) { m_maxValue = value; }
    int Step() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    // The process-wide flag, the same for every level.
    bool GetProgressEnabled() const;

    // Starts the level at 0 of `maximum`; the bottom level of the stack turns the flag on.
    virtual void Initialize(const QString &caption, int maximum);
    // One further, whatever Step says.
    virtual void Advance();

protected:
    explicit TProgressItem(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    QString m_caption;
    int m_curValue = 0;
    int m_maxValue = 0;
    int m_step = 0;
};

// The stack, made on first use; its last item is the top.
TCollection *ProgressStack();
// Levels pushed from now on are of that class, a descendant of TProgressItem (nil: the plain
// one), so that a display sees every level through Initialize. Only while no level is pushed
// (EInvalidOperation); another class raises EInvalidCast. The empty stack is made again, so a
// pointer kept from ProgressStack() goes with it. Shut-down returns to the plain class.
void SetProgressItemClass(const ClassInfo *itemClass);
// Shut-down: frees the stack and its levels, and the flag reads false again.
void DoneProgressStack();

// A new top level with that caption and maximum, stepping by 1.
TProgressItem *PushProgress(const QString &caption, int maximum);
// Frees the top level; nothing when there is none.
void PopProgress();
// Advances the level by one; nothing for nil.
void StepProgressItem(TProgressItem *item);
// Announces the caption through a level of maximum 1 that is freed at once.
void FlashProgress(const QString &caption);
// Turns the flag off (a user break); the next level pushed onto an empty stack turns it on again.
void ProgressOff();
bool ProgressEnabled();

} // namespace kiv
