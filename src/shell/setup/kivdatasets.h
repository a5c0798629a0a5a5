#pragma once

#include "data/datasets/tkivzeostlocation.h"

namespace kiv {

// The setup tables (value lists, scripts and the descriptor tables built on it): a table
// location, read-only from creation. Setup tables are metadata of a bounded size read at login,
// so each result is read whole (see TZAbstractRODataset::wholeResult).
class TDescTable : public TKIVZeosTLocation
{
    KIV_CLASS(TDescTable, TKIVZeosTLocation)

protected:
    explicit TDescTable(TComponent *owner);
    // Its failure is told by the setup load, naming the table (the list bound is the alias's).
    bool NamesListWhenRefused() const override { return false; }
};

// A query location, read-only from creation, reading its results whole as TDescTable does.
class TDescQuery : public TKIVZeosQLocation
{
    KIV_CLASS(TDescQuery, TKIVZeosQLocation)

protected:
    explicit TDescQuery(TComponent *owner);
    bool NamesListWhenRefused() const override { return false; }
};

// The script library of these data sets: they add nothing scripts need, so it registers nothing.
void RegisterDataSetsScriptLib();

} // namespace kiv
