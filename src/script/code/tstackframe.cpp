/*
 * Pushes and pops values within a fixed number of slots, and passes searches for value frames on
 * to the enclosing frames.
 */
#include "script/code/tstackframe.h"

#include "platform/core/exceptions.h"
#include "script/scriptmessages.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TStackFrame::RaiseOverflow()
{
    RaiseFrameError(classInfo(), QString::fromUtf16(scriptmsg::kStackOverflow));
}

void TStackFrame::RaiseUnderflow()
{
    RaiseFrameError(classInfo(), QString::fromUtf16(scriptmsg::kStackUnderflow));
}

void TStackFrame::StackPush(const Variant &value)
{
    // m_top is both the number of values and the next free slot: with Size 2, pushes fill slots 0
    // and 1 and a third raises.
    if (m_top >= Size())
        RaiseOverflow();
    Data()[m_top++] = value;
}

Variant TStackFrame::StackPop()
{
    if (m_top < 1)
        RaiseUnderflow();
    // The slot stays a constructed Variant after the move, ready for the next push to assign over
    // it.
    return std::move(Data()[--m_top]);
}

TValueFrame *TStackFrame::FindValueFrame(TObject *owner) const
{
    if (!Outer())
        throw Exception(QString::fromUtf16(scriptmsg::kNoStackParent));
    return FindValueFrameFrom(Outer(), owner);
}

} // namespace kiv
