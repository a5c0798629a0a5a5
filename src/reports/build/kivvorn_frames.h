#pragma once

// Text frames: the places that name a frame (the part's replacement text and the head and tail
// text slots of every level) get the frame's text compiled, with its styles taken into the
// report's.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_virrow.h"

#include <memory>
#include <vector>

namespace kiv {

class TFormatCommands;
class TRF;
class TReportPart;
struct TReportFrame;

// The frame compiled for the run's format (the legacy form as a FRAME command), its fragment
// styles imported; none for a frame with neither style nor text.
std::unique_ptr<TFormatCommands> CompileFrame(TRF &run, const TReportFrame &frame);

// Every place of the part that names a defined frame; places of one slot naming the same frame
// share one compiled text, an unknown name leaves its place as it is.
void PrepareFrames(TRF &run, TReportPart &part);

// The mask columns a frame brings to Excel-HTML and flat ODS sheets, with the place that used it
// first (level -1: the part's replacement text; layer glHText1 … glTText2; index 0 to 2).
struct TFrameMaskUse
{
    const TReportFrame *Frame = nullptr;
    int Level = -1;
    int Layer = 0;
    int Index = 0;
    TMaskSubCols Cols;
};

// The run's frame columns: every frame's own, and all of them merged for the sheet grid.
struct TFrameMasks
{
    std::vector<TFrameMaskUse> Frames; // in the order the frames were first used
    TMaskSubCols FrameMaskCols;
    bool FramesWithoutWidths = false; // a style text that is no width list
};
TFrameMasks &FrameMasksOf(TRF &run);

// The frames' mask columns merged into FrameMaskCols, those with the larger index first, then
// tail frames before head frames, the larger layer first, heads from the deepest level, tails
// from the shallowest: the frames merged last decide the widths they give. The result is the
// sheet grid's explicit mask list. Excel-HTML and flat ODS only.
void MergeFrameMaskCols(TRF &run, TReportPart &part);

void InstallFrameHooks();

} // namespace kiv
