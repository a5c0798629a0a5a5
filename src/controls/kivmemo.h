#pragma once

#include "platform/dbcontrols/tdbedit.h"

namespace kiv {

// The data-aware memo of the stored forms, under its two names.
class TKIVDBMemo : public TDBMemo
{
    KIV_CLASS(TKIVDBMemo, TDBMemo)

protected:
    using TDBMemo::TDBMemo;
};

class TSynDBMemo : public TDBMemo
{
    KIV_CLASS(TSynDBMemo, TDBMemo)

protected:
    using TDBMemo::TDBMemo;
};

} // namespace kiv
