// Feeds arbitrary bytes to the report engine as a key text: the parse alone, then a run through
// the launcher with the keys that would leave the target's private folder taken out (the run's
// data come from the text's own in-memory tables), and the layout the run left read back as the
// layout dump reads it.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a token's slice does not lie inside its file's text, tokens of the text do not follow one
//   another, or a key token names no row of the table;
// - an error is recorded at no token of the list;
// - a run leaves a running report, a compiled format string or changed number separators
//   behind.
// Every key procedure is a step; a run is stopped after 1000 of them, so a text that loops
// ends.

#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "vornfuzzsystem.h"

#include <cstdint>
#include <memory>
#include <string_view>

using namespace kiv;

namespace {

constexpr int kMaxSteps = 1000;

void checkParse(std::string_view text)
{
    std::unique_ptr<TVornPars> pars;
    const vornfuzz::InFolder inFolder;
    try {
        ParseKeyText(text, pars, "fuzz");
    } catch (const Exception &) {
        return;
    }
    VORN_REQUIRE(pars);
    std::int32_t previousEnd = 0;
    for (int i = 0; i < pars->Count(); ++i) {
        const TVornPar &par = *pars->GetItem(i);
        const TVornFile *file = pars->Files.GetItem(par.FileIndex);
        VORN_REQUIRE(file);
        VORN_REQUIRE(par.StartPos >= 1 && par.EndPos >= par.StartPos - 1);
        VORN_REQUIRE(std::size_t(par.EndPos) <= file->Text.size());
        if (par.FileIndex == 0) {
            VORN_REQUIRE(par.StartPos > previousEnd);
            previousEnd = par.EndPos;
        }
        if (par.Kind >= 0)
            VORN_REQUIRE(par.KeyIndex >= 0 && par.KeyIndex < kKeyCount);
        (void)pars->GetText(i);
    }
    for (int i = 0; i < pars->Errs.Count(); ++i) {
        const TVornErr &err = pars->Errs.GetItem(i);
        VORN_REQUIRE(err.Position >= 0 && err.Position <= pars->Count());
    }
}

void evaluate(const std::shared_ptr<TFormatCommands> &format)
{
    if (!format)
        return;
    AnsiString text;
    try {
        format->Apply(text, 80, 80, 80, false, 0);
    } catch (const Exception &) { }
}

// What the layout dump reads of a run.
void readLayout(TRF &run)
{
    try {
        (void)LayoutPages(run);
        (void)LayoutKeys(run);
        (void)CurPart(run);
        if (TGroupBys *groups = CurGroups(run)) {
            for (int i = 0; i < groups->Count(); ++i) {
                TGroupBy &g = *groups->GetItem(i);
                evaluate(g.SheetNameFormat);
                evaluate(g.LegendFormat);
                for (const TGroupTextSlot &slot : g.TextSlots)
                    if (!slot.Insertion)
                        evaluate(slot.Format);
            }
        }
    } catch (const Exception &) { }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vornfuzz::StartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkParse(text);
    vornfuzz::RunGuarded(AnsiString(text), kMaxSteps, readLayout);
    return 0;
}
