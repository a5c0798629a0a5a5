#pragma once

// Text frames: the places that name a frame (the part's replacement text and the head and tail
// text slots of every level) get the frame's text compiled, with its styles taken into the
// report's.

#include "platform/core/codepage.h"

#include <memory>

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

void InstallFrameHooks();

} // namespace kiv
