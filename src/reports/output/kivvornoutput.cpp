/*
 * Keeps what the writers of one run share, empties it at the run's reset steps, and tracks the
 * run's compiled format strings. A registered string points back to its registry, so the list
 * entry and that back pointer are set and dropped together. The free functions reach the run's
 * object through its extension slot, while resets, format changes and destruction arrive through
 * the extension's virtual methods.
 */
#include "reports/output/kivvornoutput.h"

#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>

namespace kiv {

TFormatStringReestrs::~TFormatStringReestrs()
{
    Clear();
}

void TFormatStringReestrs::Register(TFormatCommands *commands)
{
    if (commands->Registry == this)
        return;
    // A string sits in one registry at a time, so it leaves the old one before the new back
    // pointer is set.
    if (commands->Registry)
        commands->Registry->Unregister(commands);
    m_entries.push_back({commands, false});
    commands->Registry = this;
}

void TFormatStringReestrs::Unregister(TFormatCommands *commands)
{
    // Strings are mostly freed in the reverse order of their making.
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(),
        [commands](const Entry &entry) { return entry.Commands == commands; });
    if (found == m_entries.rend())
        return;
    // The base() of a reverse iterator is the element after the one it refers to, so one step
    // further gives the forward position of the entry itself.
    m_entries.erase(std::next(found).base());
    commands->Registry = nullptr;
}

TFormatCommands *TFormatStringReestrs::Adopt(std::unique_ptr<TFormatCommands> commands)
{
    if (!commands)
        return nullptr;
    TFormatCommands *raw = commands.release();
    // A string already listed here only changes to owned; a second entry would make Clear delete
    // it twice.
    for (Entry &entry : m_entries)
        if (entry.Commands == raw) {
            entry.Owned = true;
            return raw;
        }
    m_entries.push_back({raw, true});
    raw->Registry = this;
    return raw;
}

void TFormatStringReestrs::Clear()
{
    // Freeing a string unregisters it, so the list is taken over first.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (Entry &entry : entries) {
        // With the back pointer gone, UnregisterFormatCommands does nothing for this string, and
        // one that is not owned can outlive the registry.
        entry.Commands->Registry = nullptr;
        if (entry.Owned)
            delete entry.Commands;
    }
}

TOutputRun::TOutputRun(TRF &run)
    : Measurer(NewRunTextMeasurer())
    , RtfFonts(Measurer.get())
{
    (void)run;
}

TOutputRun::~TOutputRun()
{
    // Frees the strings while the other members, such as the style and font lists, still exist.
    FormatStrings.reset();
}

void TOutputRun::RepFormatChanged(TRF &run)
{
    Styles.ReportType = run.RepFormat;
    TakeMarkupLineBreak(run);
}

void TOutputRun::ExpansionWidths(int pageIndex, int &pageWidth, int &tableWidth) const
{
    (void)pageIndex;
    pageWidth = tableWidth = 10;
}

void TOutputRun::TakeMarkupLineBreak(const TRF &run)
{
    GetMarkupLineBreak(run, true, MarkupOutput, LineBreak, BlanksAsNbsp);
}

bool TOutputRun::EscapeText(TRF &run, AnsiString &text)
{
    if (run.RepFormat == rtRTF)
        EscapeRtf(text);
    else
        EscapeHtml(text, LineBreak, BlanksAsNbsp);
    return true;
}

std::function<AnsiString()> TOutputRun::CompileRecordFormat(
    TRF &run, const AnsiString &format, TDataSet &)
{
    // Field references read the data set's current record by its report alias, so the string
    // needs nothing of the data set itself; the caller walks it.
    std::shared_ptr<TFormatCommands> commands = CompileFormatString(format, &run, false);
    // The lambda shares ownership, so the string lives as long as some copy of the returned
    // function. A format that compiled to nothing gives an empty text.
    return [commands] {
        AnsiString result;
        if (commands)
            commands->Apply(result, 10, 10, 10, false, -1);
        return result;
    };
}

TFormatStringReestrs &TOutputRun::Registry()
{
    if (!FormatStrings)
        FormatStrings = std::make_unique<TFormatStringReestrs>();
    return *FormatStrings;
}

TTextSize &TOutputRun::DefaultFont(const TRF &run)
{
    return RtfFonts.FindOrAdd(run.FontName, run.FontSize, run.FontStyle, false, true);
}

// With continued set, steps 6 and 8 keep the lists, so colour numbers and sheet names already
// handed out stay valid. Step 9 drops the compiled strings in either case; Registry makes a new
// list at its next use.
void TOutputRun::ResetStep(TRF &run, int step, bool continued)
{
    switch (step) {
    case 6:
        if (!continued) {
            RtfColors = {};
            RtfFonts.Clear();
            Styles.Clear();
            SpanStyles.Clear();
            TextStyles.Clear();
            FontNames.clear();
            PrepArgs.Clear();
            TakeMarkupLineBreak(run);
        }
        break;
    case 8:
        if (!continued)
            SheetNames = {};
        break;
    case 9:
        FormatStrings.reset();
        break;
    default:
        break;
    }
}

void TOutputRun::Destroying(TRF &run)
{
    (void)run;
    FormatStrings.reset();
}

void RegisterFormatCommands(TFormatCommands &commands)
{
    if (TOutputRun *output = OutputOf(commands.Report))
        output->Registry().Register(&commands);
}

void UnregisterFormatCommands(TFormatCommands &commands)
{
    if (commands.Registry)
        commands.Registry->Unregister(&commands);
}

TOutputRun *OutputOf(TRF &run)
{
    // The cast gives null for an empty slot and for an extension of another class, so callers test
    // the result.
    return dynamic_cast<TOutputRun *>(run.Extension());
}

TOutputRun *OutputOf(TRF *run)
{
    return run ? OutputOf(*run) : nullptr;
}

void InstallOutputRun()
{
    SetRunExtensionFactory([](TRF &run) { return std::make_unique<TOutputRun>(run); });
}

} // namespace kiv
