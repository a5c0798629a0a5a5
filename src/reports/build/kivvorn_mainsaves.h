#pragma once

// What the preview pass keeps for the build pass: the totals and row counts of every group that
// ends (a head written before its rows may show them), the columns of every table whose widths
// are measured, and the row spans of the span columns.

#include "reports/build/kivvorn_cols.h"

#include <memory>
#include <vector>

namespace kiv {

struct TGroupEnv;

// One column's totals in a saved entry.
struct TSaveColTotal
{
    TCol *Col = nullptr;
    TTtlSum Total;
};

// The totals and row counts of the innermost group that ended at one break.
struct TSaveTtl
{
    int TtlLevel = 0; // the changed level of the break; 1 for the entry at the end of the pass
    int TtlAllRows = 0, TtlExistRows = 0, TtlVisibleRows = 0;
    std::vector<TSaveColTotal> ColTotals;
};

class TSaveTtls
{
public:
    std::vector<TSaveTtl> Items;
    int Count() const { return int(Items.size()); }
    TSaveTtl &GetItem(int index) { return Items.at(std::size_t(index)); }
    // An entry with room for n column totals, at the end.
    TSaveTtl &Add(int level, int allRows, int existRows, int visibleRows, int n);
    void Clear() { Items.clear(); }
};

struct TOneSaveHead
{
    TCol *SavedCol = nullptr;
    int KeptWidth = 0;
};

class TOneSaveHeads
{
public:
    std::vector<TOneSaveHead> Items;
    int Count() const { return int(Items.size()); }
    TOneSaveHead &GetItem(int index) { return Items.at(std::size_t(index)); }
    // Lists the column; its width samples start again for this table.
    TOneSaveHead &Add(TCol *column);
};

// The measured columns of one table.
class TSaveHead
{
public:
    TOneSaveHeads HeadCols;
};

class TSaveHeads
{
public:
    std::vector<std::unique_ptr<TSaveHead>> Items;
    int Count() const { return int(Items.size()); }
    TSaveHead *GetItem(int index) const { return Items.at(std::size_t(index)).get(); }
    TSaveHead *Add()
    {
        Items.push_back(std::make_unique<TSaveHead>());
        return Items.back().get();
    }
    void Clear() { Items.clear(); }
};

struct TSaveRowSpan
{
    int SpanLines = 0;
    int SpanRowCount = 0;
    bool SpanStartForced = false;
};

// The spans of one span column: added by the preview pass, replayed by the build pass.
class TSaveRowSpans
{
public:
    std::vector<TSaveRowSpan> Items;
    int CurrentSpan = -1; // none
    int Count() const { return int(Items.size()); }
    TSaveRowSpan &GetItem(int index) { return Items.at(std::size_t(index)); }
    // (height, 1 row, forced), made current.
    TSaveRowSpan &Add(int lines, bool forced);
};

// A column's total is empty when its sum and every count are 0.
bool TotalIsEmpty(const TTtlSum &total);

// Preview pass, at a break and once at the end of the pass: the innermost level's totals and
// row counts appended under the changed level.
void SaveLevelTotals(TGroupEnv &env);
// The level's totals of the group starting at BreakCount put into the columns, which show them
// through ValueRef; Restore puts back what Set replaced. Always paired: see TLevelTotalsScope.
void SetLevelTotalValues(TGroupEnv &env, int level);
void RestoreLevelTotalValues(TGroupEnv &env, int level);

// Set on construction, restored on destruction, also when the use of the totals throws.
class TLevelTotalsScope
{
public:
    TLevelTotalsScope(TGroupEnv &env, int level)
        : m_env(env)
        , m_level(level)
    {
        SetLevelTotalValues(env, level);
    }
    ~TLevelTotalsScope() { RestoreLevelTotalValues(m_env, m_level); }
    TLevelTotalsScope(const TLevelTotalsScope &) = delete;
    TLevelTotalsScope &operator=(const TLevelTotalsScope &) = delete;

private:
    TGroupEnv &m_env;
    int m_level;
};

// The level exists and its caption column is the column at that index.
bool IsGroupCaptionColumn(const TGroupEnv &env, int level, int columnIndex);
// Preview pass, at the start and at every new table: a new saved head with the measured columns.
void OpenSavedHead(TGroupEnv &env);

} // namespace kiv
