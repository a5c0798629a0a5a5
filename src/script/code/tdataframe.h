#pragma once

#include "platform/classes/tobject.h"
#include "platform/core/variant.h"

namespace kiv {

class TValueFrame;

// A run-time frame of a running routine: where its values start, the object it belongs to (the
// key by which items find it) and the frame that encloses it. Frames live for one call, on the
// machine stack of the call.
class TDataFrame : public TObject
{
    KIV_CLASS(TDataFrame, TObject)

public:
    TDataFrame(Variant *data, TObject *item, TDataFrame *outer)
        : m_data(data)
        , m_item(item)
        , m_outer(outer)
    { }

    Variant *Data() const { return m_data; }
    TObject *Item() const { return m_item; }
    TDataFrame *Outer() const { return m_outer; }

    // The frame's class name, "! " and the text, as the platform's base exception.
    [[noreturn]] void RaiseFrameError(const QString &text) const;
    [[noreturn]] static void RaiseFrameError(const ClassInfo *frameClass, const QString &text);

protected:
    void SetData(Variant *data) { m_data = data; }

private:
    Variant *m_data;
    TObject *m_item;
    TDataFrame *m_outer;
};

// The first value frame, from `frame` along the enclosing frames, that belongs to the owner.
// "TValueFrame.FindValueFrame(AOwner = nil)" without an owner, "TValueFrame.FindValueFrame = nil"
// when none belongs to it.
TValueFrame *FindValueFrameFrom(TDataFrame *frame, TObject *owner);

} // namespace kiv
