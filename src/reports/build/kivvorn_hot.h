#pragma once

// Column-list references with "~": an item that names a body field of a cross table and, by a
// selector before "~", which head entries' copies of it a key applies to ("L" the last visible,
// a number the n-th visible, "=value" the entry of that head value, a formula true for each
// entry it selects). The keys record them while the key text is read; they are applied at every
// layout, after the columns' properties as the keys set them are put back.

#include "reports/build/kivvorn_layout.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <vector>

namespace kiv {

class TCols;
class TReportPart;

struct THotEnv
{
    explicit THotEnv(TCols &cols)
        : Cols(cols)
    { }
    TCols &Cols;
    std::vector<THors *> Crosses;
    TRF *Run = nullptr;
    double CharWidth = 89;
    // The selector formula with the column as the current one; none: selects nothing.
    std::function<bool(TCompileCode &formula, TCol &column)> Selects;
    // The column the last COLORDER reference placed; the number columns in front.
    int ColOrderPos = -1;
    int LeadingNumberCols = 0;
};

// The columns the reference selects, in order (the first only when firstOnly).
std::vector<TCol *> FindSpecColumns(THotEnv &env, const TSpecFieldData &ref, bool firstOnly);
// The key's effect on one selected column.
void ApplySpecKey(THotEnv &env, const TSpecFieldData &ref, TCol &column);

// The columns' head, total and body properties as the keys set them.
class TSavedColStyles
{
public:
    // The first call keeps them; later calls put them back.
    void SaveOrRestore(TCols &cols);

private:
    struct TKept
    {
        TCol *Column;
        std::vector<TCellProp> Head, Total;
        TCellProp Body;
    };
    bool m_saved = false;
    std::vector<TKept> m_kept;
};

// At a layout: the properties put back, then every reference applied again.
void ApplySpecFieldKeys(THotEnv &env, TSpecFields &refs, TSavedColStyles &saved);

} // namespace kiv
