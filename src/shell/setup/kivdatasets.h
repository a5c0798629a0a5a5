#pragma once

#include "data/datasets/tkivzeostlocation.h"

namespace kiv {

// The setup tables (value lists, scripts and the descriptor tables built on it): a table
// location, read-only from creation.
class TDescTable : public TKIVZeosTLocation
{
    KIV_CLASS(TDescTable, TKIVZeosTLocation)

protected:
    using TKIVZeosTLocation::TKIVZeosTLocation;
};

// A query location, read-only from creation.
class TDescQuery : public TKIVZeosQLocation
{
    KIV_CLASS(TDescQuery, TKIVZeosQLocation)

protected:
    explicit TDescQuery(TComponent *owner);
};

// The script library of these data sets: they add nothing scripts need, so it registers nothing.
void RegisterDataSetsScriptLib();

} // namespace kiv
