/*
 * Compiles the text frames that a report part names and collects the mask columns those frames
 * bring to a sheet. PrepareFrames goes through the replacement text and the level text slots,
 * compiles each named frame and, for Excel-HTML and flat ODS, records its widths at its first use.
 * MergeFrameMaskCols then orders these records and merges them into the sheet grid's list. Both
 * work on the TFrameMasks kept in the run's build state, so the preparation has to come before the
 * merge; InstallFrameHooks makes the two steps reachable through the prepare hooks.
 */
#include "reports/build/kivvorn_frames.h"

#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_cellformats.h"
#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornfragments.h"
#include "reports/output/kivvornrepclasses.h"

#include <algorithm>

namespace kiv {

namespace {

bool sheetOutput(const TRF &run)
{
    return run.ReportType == rtHExcel || run.ReportType == rtFlatODS;
}

// The layer of a level's text slot: before the head (first, second), after the tail.
int slotLayer(int slot)
{
    static const int layers[] = {glHText1, glHText2, glTText1, glTText2};
    // Slots come in threes per layer: slot 4 gives 4 / 3 = 1, glHText2, and slot 11 gives 3,
    // glTText2. The clamp keeps a larger index in the last layer.
    return layers[std::clamp(slot / 3, 0, 3)];
}

// The first place that uses a frame gives it its mask columns; widths from its style text only
// for a level's place (the replacement text has level -1).
void noteFrameMaskCols(TRF &run, const TReportFrame &frame, int level, int layer, int index)
{
    if (!sheetOutput(run))
        return;
    TFrameMasks &masks = FrameMasksOf(run);
    // A frame is known by its address, so it has to stay where it is until the merge looks it up
    // again.
    for (const TFrameMaskUse &use : masks.Frames)
        if (use.Frame == &frame)
            return;
    TFrameMaskUse use;
    use.Frame = &frame;
    use.Level = level;
    use.Layer = layer;
    use.Index = index;
    if (level >= 0) {
        std::vector<TFrameWidth> widths;
        // A style text that does not parse only raises the flag; the record is still added, with
        // whatever widths the parser put into the list.
        if (!ParseFrameWidths(frame.FrameStyle, widths))
            masks.FramesWithoutWidths = true;
        for (const TFrameWidth &width : widths)
            use.Cols.AddCol(width.Width, true, 0).WidthSet = width.Given;
    }
    masks.Frames.push_back(std::move(use));
}

// Sets the mark and passes ownership on; null stays null, so the callers still have to test the
// result.
std::unique_ptr<TFormatCommands> markedFrame(std::unique_ptr<TFormatCommands> commands)
{
    if (commands)
        commands->InsertedFrame = true;
    return commands;
}

} // namespace

TFrameMasks &FrameMasksOf(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    if (!state.FrameMasks)
        state.FrameMasks = std::make_shared<TFrameMasks>();
    return *state.FrameMasks;
}

std::unique_ptr<TFormatCommands> CompileFrame(TRF &run, const TReportFrame &frame)
{
    if (frame.FrameStyle.empty() && frame.FrameText.empty())
        return nullptr;
    // A flat ODS file is UTF-8 and a frame goes into it as written: its text and styles are
    // converted here, the fields and variables it shows when it is evaluated.
    const bool utf8 = run.ReportType == rtFlatODS;
    const AnsiString style = utf8 ? AnsiToUtf8Text(frame.FrameStyle) : frame.FrameStyle;
    const AnsiString text = utf8 ? AnsiToUtf8Text(frame.FrameText) : frame.FrameText;
    // The legacy form puts style and text into one bracketed command, so the format compiler sees
    // both and no separate style import is needed.
    if (frame.Legacy) {
        return markedFrame(CompileFormatString("[Frame " + style + ";" + text + "]", &run, false,
            false, frame.CaretEscape, true, utf8));
    }
    // Markup written for the report's format: nothing of it is escaped.
    auto commands
        = markedFrame(CompileFormatString(text, &run, false, true, frame.CaretEscape, true, utf8));
    // The import works on the compiled commands, so it is skipped when the text compiled to
    // nothing.
    if (commands) {
        AnsiString unused;
        ImportFragmentStyles(run, unused, run.RepFormat, style, {}, commands.get());
    }
    return commands;
}

void PrepareFrames(TRF &run, TReportPart &part)
{
    TReportFrames &frames = BuildRun(run).Frames;
    if (!part.Replacement.FrameName.empty()) {
        if (const TReportFrame *frame = frames.FindByName(part.Replacement.FrameName)) {
            // An empty frame brings no mask columns, and CompileFrame gives null for it, so the
            // part keeps the replacement text it had.
            if (!frame->FrameStyle.empty() || !frame->FrameText.empty())
                noteFrameMaskCols(run, *frame, -1, glHText1, 0);
            if (auto commands = CompileFrame(run, *frame))
                part.Replacement.Text = std::move(commands);
        }
    }
    TGroupBys *groups = part.List<TGroupBys>(TPartList::Groups);
    if (!groups)
        return;
    for (int l = 0; l < int(groups->Items.size()); ++l) {
        const auto &level = groups->Items[std::size_t(l)];
        for (int index = 0; index < int(level->TextSlots.size()); ++index) {
            TGroupTextSlot &slot = level->TextSlots[std::size_t(index)];
            if (!slot.Insertion)
                continue;
            // The static cast has no run-time check: a slot's insertion has to hold an AnsiString.
            const AnsiString &name = *std::static_pointer_cast<AnsiString>(slot.Insertion);
            const TReportFrame *frame = frames.FindByName(name);
            if (!frame || (frame->FrameStyle.empty() && frame->FrameText.empty()))
                continue;
            // The earlier places of the same slot that name the frame share their text.
            const int first = index - index % 3;
            // For index 5 the search starts at 3 and looks at places 3 and 4; an earlier place
            // counts only if it already has a compiled text.
            bool shared = false;
            for (int k = first; k < index && !shared; ++k) {
                const TGroupTextSlot &earlier = level->TextSlots[std::size_t(k)];
                if (earlier.Insertion && earlier.Format
                    && *std::static_pointer_cast<AnsiString>(earlier.Insertion) == name) {
                    slot.Format = earlier.Format;
                    shared = true;
                }
            }
            if (shared)
                continue;
            noteFrameMaskCols(run, *frame, l, slotLayer(index), index % 3);
            slot.Format = CompileFrame(run, *frame);
        }
    }
}

void MergeFrameMaskCols(TRF &run, TReportPart &)
{
    if (!sheetOutput(run))
        return;
    TFrameMasks &masks = FrameMasksOf(run);
    // From the last defined frame to the first; the order decides between equal places.
    TReportFrames &frames = BuildRun(run).Frames;
    std::vector<const TFrameMaskUse *> order;
    // Collecting the records frame by frame gives the order that the stable sort keeps for equal
    // ones; a record whose frame is not in the run's list is left out.
    for (int i = frames.Count() - 1; i >= 0; --i)
        for (const TFrameMaskUse &use : masks.Frames)
            if (use.Frame == &frames.GetItem(i))
                order.push_back(&use);
    std::stable_sort(
        order.begin(), order.end(), [](const TFrameMaskUse *a, const TFrameMaskUse *b) {
            if (a->Index != b->Index)
                return a->Index > b->Index;
            // This relies on the tail layers being numbered above glHText2.
            const bool tailA = a->Layer > glHText2, tailB = b->Layer > glHText2;
            if (tailA != tailB)
                return tailA;
            if (a->Layer != b->Layer)
                return a->Layer > b->Layer;
            // Head records of levels 0 and 2 merge as 2, 0 and tail records as 0, 2; the
            // replacement text, with level -1, comes last among heads of the same index and layer.
            if (a->Level != b->Level)
                return tailA ? a->Level < b->Level : a->Level > b->Level;
            return false;
        });
    for (const TFrameMaskUse *use : order)
        masks.FrameMaskCols.MergeFrom(use->Cols, true);
    RunBuildOf(run).PageRun.ExplicitMaskCols = masks.FrameMaskCols;
}

void InstallFrameHooks()
{
    PrepareHooks().ResolveFrames = PrepareFrames;
    PrepareHooks().MergeFrameMaskCols = MergeFrameMaskCols;
}

} // namespace kiv
