#include "reports/build/kivvorn_frames.h"

#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornfragments.h"
#include "reports/output/kivvornrepclasses.h"

namespace kiv {

std::unique_ptr<TFormatCommands> CompileFrame(TRF &run, const TReportFrame &frame)
{
    if (frame.FrameStyle.empty() && frame.FrameText.empty())
        return nullptr;
    if (frame.Legacy) {
        return CompileFormatString("[Frame " + frame.FrameStyle + ";" + frame.FrameText + "]", &run,
            false, false, frame.CaretEscape);
    }
    // Markup written for the report's format: nothing of it is escaped.
    auto commands = CompileFormatString(frame.FrameText, &run, false, true, frame.CaretEscape);
    if (commands) {
        AnsiString unused;
        ImportFragmentStyles(run, unused, run.RepFormat, frame.FrameStyle, {}, commands.get());
    }
    return commands;
}

void PrepareFrames(TRF &run, TReportPart &part)
{
    TReportFrames &frames = BuildRun(run).Frames;
    if (!part.Replacement.FrameName.empty()) {
        if (const TReportFrame *frame = frames.FindByName(part.Replacement.FrameName))
            if (auto commands = CompileFrame(run, *frame))
                part.Replacement.Text = std::move(commands);
    }
    TGroupBys *groups = part.List<TGroupBys>(TPartList::Groups);
    if (!groups)
        return;
    for (const auto &level : groups->Items) {
        for (int index = 0; index < int(level->TextSlots.size()); ++index) {
            TGroupTextSlot &slot = level->TextSlots[std::size_t(index)];
            if (!slot.Insertion)
                continue;
            const AnsiString &name = *std::static_pointer_cast<AnsiString>(slot.Insertion);
            const TReportFrame *frame = frames.FindByName(name);
            if (!frame || (frame->FrameStyle.empty() && frame->FrameText.empty()))
                continue;
            // The earlier places of the same slot that name the frame share their text.
            const int first = index - index % 3;
            bool shared = false;
            for (int k = first; k < index && !shared; ++k) {
                const TGroupTextSlot &earlier = level->TextSlots[std::size_t(k)];
                if (earlier.Insertion && earlier.Format
                    && *std::static_pointer_cast<AnsiString>(earlier.Insertion) == name) {
                    slot.Format = earlier.Format;
                    shared = true;
                }
            }
            if (!shared)
                slot.Format = CompileFrame(run, *frame);
        }
    }
}

void InstallFrameHooks()
{
    PrepareHooks().ResolveFrames = PrepareFrames;
}

} // namespace kiv
