#pragma once

#include "script/declarations/tcls.h"

namespace kiv {

// A class whose parent is set explicitly rather than by ownership.
class TInstanceCls : public TCls
{
    KIV_CLASS(TInstanceCls, TCls)

public:
    // The explicit parent when set, else the owner when that is a class.
    TCls *GetClsParent() const override;
    void SetClsParent(TCls *parent) override { m_parent = parent; }

protected:
    using TCls::TCls;

private:
    WeakRef<TCls> m_parent;
};

} // namespace kiv
