#pragma once

#include "script/code/tdataframe.h"
#include "script/code/variantslots.h"

#include <algorithm>

namespace kiv {

// A frame of values read and written by index: variables, parameters. Indexes outside IndexOK
// raise "Range Error".
class TValueFrame : public TDataFrame
{
    KIV_CLASS(TValueFrame, TDataFrame)

public:
    using TDataFrame::TDataFrame;

    virtual bool IndexOK(int index) const { return index >= 0; }
    Variant GetValue(int index) const;
    void SetValue(int index, const Variant &value);
    // The first frame, this one and then the enclosing ones, whose Item is the owner.
    TValueFrame *FindValueFrame(TObject *owner);

protected:
    void CheckIndex(int index) const;
};

// The local variables of a call ("Result" among them), Unassigned at the start; they live and
// die with the frame.
class TVarFrame : public TValueFrame
{
    KIV_CLASS(TVarFrame, TValueFrame)

public:
    TVarFrame(TObject *vars, int count, TDataFrame *outer)
        : TValueFrame(nullptr, vars, outer)
        , m_values(count)
    {
        SetData(m_values.data());
    }

    int Count() const { return m_values.count(); }
    bool IndexOK(int index) const override { return index >= 0 && index < Count(); }

private:
    TVariantSlots<8> m_values;
};

// The parameters of a call; a frame made with a count takes indexes below it only.
class TCustomParamFrame : public TValueFrame
{
    KIV_CLASS(TCustomParamFrame, TValueFrame)

public:
    TCustomParamFrame(Variant *data, TObject *routineCls, TDataFrame *outer, int count = -1)
        : TValueFrame(data, routineCls, outer)
        , m_count(count)
    { }

    // The values the frame holds; -1 when it does not know.
    int Count() const { return m_count; }
    bool IndexOK(int index) const override
    {
        return index >= 0 && (m_count < 0 || index < m_count);
    }

private:
    int m_count;
};

// A call instruction's window: the top n values of the caller's stack, left in place. Its Item is
// the called routine's class, its Outer the caller's variables frame.
class TInternalParamFrame : public TCustomParamFrame
{
    KIV_CLASS(TInternalParamFrame, TCustomParamFrame)

public:
    TInternalParamFrame(Variant *data, int count, TObject *routineCls, TDataFrame *outer)
        : TCustomParamFrame(data, routineCls, outer, std::max(count, 0))
    { }
};

// The values a caller passed to a compiled routine, not copied; its Item is the routine's class.
class TExternalParamFrame : public TCustomParamFrame
{
    KIV_CLASS(TExternalParamFrame, TCustomParamFrame)

public:
    TExternalParamFrame(Variant *data, int count, TObject *routineCls)
        : TCustomParamFrame(data, routineCls, nullptr, std::max(count, 0))
    { }
};

} // namespace kiv
