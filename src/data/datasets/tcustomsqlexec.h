#pragma once

#include "data/datasets/tcustomspexec.h"

namespace kiv {

// The executor of data sets whose call text is a plain statement; it adds nothing.
class TCustomSQLExec : public TCustomSPExec
{
    KIV_CLASS(TCustomSQLExec, TCustomSPExec)

protected:
    using TCustomSPExec::TCustomSPExec;
};

} // namespace kiv
