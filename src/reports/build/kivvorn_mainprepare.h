#pragma once

// The prepare stage's look-ups of the column keys: the latest key of the part that names a
// column decides its setting; an exclusion "-X" in a later key hides the earlier ones. With the
// part flags that decide what the preview pass keeps and whether it runs.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_groups.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

class TRF;
class TVornData;
class TVornDatas;
class TprepArgsKeys;
struct TprepArgsKey;

// A flag mask that tests nothing.
inline constexpr std::int32_t kNoFlagTest = 2147483647;

// The column keys of the current part: the key occurrences from the part's first one (where
// the run state was last reset) up to the one before the key now running, latest first; and the
// prepared key arguments, last first.
class TColumnKeyLookup
{
public:
    explicit TColumnKeyLookup(TRF &run, TprepArgsKeys *prepArgs = nullptr)
        : m_run(run)
        , m_prepArgs(prepArgs)
    { }

    // The occurrence index of the key that decides for the column (data letter, field), or -1
    // (none, or an exclusion decided); skip passes over that many keys naming the column.
    int FindKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    bool HasKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest)
    {
        return FindKeyForField(letter, field, key, skip, allOf, anyOf) >= 0;
    }
    // The key's second argument; false (arg empty) when no key decides.
    bool KeyArgForField(std::string_view letter, std::string_view field, int key, AnsiString &arg,
        int skip = 0, std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    // The second and third arguments.
    bool KeyArgsForField(std::string_view letter, std::string_view field, int key, AnsiString &arg2,
        AnsiString &arg3, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);

    // The same over the prepared key arguments (first text the field list).
    bool FindPrepKeyForField(std::string_view letter, std::string_view field, int key, int skip = 0,
        std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest);
    bool PrepKeyArgForField(std::string_view letter, std::string_view field, int key,
        AnsiString &arg, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);
    bool PrepKeyArgsForField(std::string_view letter, std::string_view field, int key,
        AnsiString &arg2, AnsiString &arg3, int skip = 0, std::int32_t allOf = kNoFlagTest,
        std::int32_t anyOf = kNoFlagTest);

    // The flag word of the key that decided last (side, centring and type bits).
    std::int32_t LastKeyFlags = 0;
    const TprepArgsKey *LastPrepKey = nullptr;

private:
    TRF &m_run;
    TprepArgsKeys *m_prepArgs;
};

// Output in tables: Excel, HTML, RTF, Excel-HTML, flat ODS.
bool IsMarkupOutput(int reportType);

// What else than the grouping levels decides the preview pass.
struct TPreviewNeeds
{
    bool ColsIf = false;
    bool AutoWidth = false;
    bool Cross = false;
    bool PackVars = false;
    bool RowSpans = false;
};
// HasSavedRowSpans and NeedsPreview of the part.
void DecideGroupOutput(TGroupEnv &env, const TPreviewNeeds &needs);
// HasCalcAfterGroup, HasCalcBeforeGroup and HasCalcInternal cleared when no column has that
// source.
void ClearUnusedCalcSourceFlags(TGroupEnv &env, bool &hasCalcInternal);

// The part's data sets checked before anything reads them: none is error 4; fewer than the part
// declared, or a declared one not open, error 13. Every data set is moved to its first record;
// emptyMain tells that the main one has none. The main data set.
TVornData *CheckPartData(TRF *run, TVornDatas *datas, int declared, bool &emptyMain);

// REFRESHBY of the part's and the run's data sets: a level below 0 requeries for each row, a
// level of the part marks it (error 3 beyond the last level).
struct TRefreshBinding
{
    bool PartDatasEachRow = false, PartDatasByLevel = false;
    bool ReportDatasEachRow = false, ReportDatasByLevel = false;
    std::vector<bool> PartLevels, ReportLevels; // per grouping level
};
TRefreshBinding BindRefreshBy(TGroupEnv &env, TVornDatas *partDatas, TVornDatas *reportDatas);

} // namespace kiv
