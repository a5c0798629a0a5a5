// The report key lookup, which the key parser calls for every token: each named key looked up
// from its parent's context, against yardsticks measured in the same run: a hash map of the
// upper-cased word (the floor of any lookup by name), and a walk of the rows that follows the
// reference rows at every call (the lookup without the lists the build writes).
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornlib.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace kiv;

// (text as written in a report, context) for every named row, in lower case as texts often are.
const std::vector<std::pair<std::string, int>> &lookups()
{
    static const auto all = [] {
        std::vector<std::pair<std::string, int>> out;
        for (int row = 0; row < kKeyCount; ++row) {
            const TKeyDef &def = kKeyDefs[row];
            if (def.Name.empty())
                continue;
            int parent = row - 1;
            while (parent >= 0 && kKeyDefs[parent].Level != def.Level - 1)
                --parent;
            std::string text(def.Level == 0 ? "-" : "");
            text += StrLower(def.Name);
            out.emplace_back(text, def.Level == 0 ? -1 : parent);
        }
        return out;
    }();
    return all;
}

int walkMatch(int row, std::string_view name)
{
    if (!IsReferenceRow(row))
        return kKeyDefs[row].Name == name ? row : -1;
    const int n = -kKeyDefs[row].ArgCount;
    if (n >= kKeyRefSingle)
        return walkMatch(n - kKeyRefSingle, name);
    for (int i = n; i < kKeyCount && kKeyDefs[i].Level >= kKeyDefs[n].Level; ++i) {
        if (kKeyDefs[i].Level == kKeyDefs[n].Level) {
            if (const int found = walkMatch(i, name); found >= 0)
                return found;
        }
    }
    return -1;
}

int walkFindKey(std::string_view text, int context)
{
    if (context < 0) {
        const AnsiString name = StrUpper(text.substr(1));
        for (int row = 0; row < kKeyCount; ++row) {
            if (kKeyDefs[row].Level == 0 && kKeyDefs[row].Name == name)
                return row;
        }
        return -1;
    }
    const AnsiString name = StrUpper(text);
    const int level = kKeyDefs[context].Level;
    for (int i = context + 1; i < kKeyCount && kKeyDefs[i].Level > level; ++i) {
        if (kKeyDefs[i].Level == level + 1) {
            if (const int found = walkMatch(i, name); found >= 0)
                return found;
        }
    }
    return -1;
}

void BM_Yardstick_HashOfTheWord(benchmark::State &state)
{
    std::unordered_map<std::string, int> byName;
    for (int row = 0; row < kKeyCount; ++row)
        byName.emplace(std::string(kKeyDefs[row].Name), row);
    for (auto _ : state) {
        for (const auto &[text, context] : lookups()) {
            const auto it = byName.find(StrUpper(context < 0 ? text.substr(1) : text));
            benchmark::DoNotOptimize(it);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lookups().size()));
}
BENCHMARK(BM_Yardstick_HashOfTheWord);

void BM_Yardstick_WalkOfTheRows(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &[text, context] : lookups())
            benchmark::DoNotOptimize(walkFindKey(text, context));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lookups().size()));
}
BENCHMARK(BM_Yardstick_WalkOfTheRows);

void BM_FindKey(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &[text, context] : lookups())
            benchmark::DoNotOptimize(FindKey(text, context));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lookups().size()));
}
BENCHMARK(BM_FindKey);

} // namespace
