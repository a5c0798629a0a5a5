#pragma once

#include "script/declarations/tentrycls.h"

namespace kiv {

// The signature of a procedure.
class TProcedureCls : public TEntryCls
{
    KIV_CLASS(TProcedureCls, TEntryCls)

protected:
    using TEntryCls::TEntryCls;
};

// The signature of an event type whose methods are of another procedure kind.
class TSafeProcedureCls : public TProcedureCls
{
    KIV_CLASS(TSafeProcedureCls, TProcedureCls)

protected:
    using TProcedureCls::TProcedureCls;
};

} // namespace kiv
