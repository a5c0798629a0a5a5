#pragma once

// The run's objects of this library: style lists, fonts, colours, sheet names, deferred keys,
// links and the registry of compiled format strings. They hang on the run object
// through its extension slot; the build library extends this class with its own objects.

#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TFormatCommands;

// The compiled strings of one run. A string registers itself when made and leaves when freed;
// strings handed over with Adopt are freed by the registry, the others only let go of it.
class TFormatStringReestrs
{
public:
    TFormatStringReestrs() = default;
    ~TFormatStringReestrs();
    TFormatStringReestrs(const TFormatStringReestrs &) = delete;
    TFormatStringReestrs &operator=(const TFormatStringReestrs &) = delete;

    int Count() const { return int(m_entries.size()); }
    TFormatCommands *Get(int index) const { return m_entries[std::size_t(index)].Commands; }
    void Register(TFormatCommands *commands);
    // Removed without being freed.
    void Unregister(TFormatCommands *commands);
    // The registry owns the string from now on; nothing for none.
    TFormatCommands *Adopt(std::unique_ptr<TFormatCommands> commands);
    // Frees the adopted strings and lets go of the rest.
    void Clear();

private:
    struct Entry
    {
        TFormatCommands *Commands = nullptr;
        bool Owned = false;
    };
    std::vector<Entry> m_entries;
};

class TOutputRun : public IRunExtension
{
public:
    explicit TOutputRun(TRF &run);
    ~TOutputRun() override;

    std::unique_ptr<TTextMeasurer> Measurer; // the run's measuring canvas
    TRepStyles Styles {0, false};
    TRepStyles SpanStyles {0, true};
    TRepStyles TextStyles {0, true};
    std::vector<AnsiString> FontNames; // of inserted flat ODS fragments, as added
    TRepColors RtfColors;
    TTextSizes RtfFonts;
    TSheetNames SheetNames;
    TprepArgsKeys PrepArgs;
    TDBLinks DBLinks;
    bool WritingHeadRow = false; // a level's head row is being rendered
    std::unique_ptr<TFormatStringReestrs> FormatStrings; // made on first use
    // The run's markup line breaks, taken at a reset and whenever the format changes.
    bool MarkupOutput = false;
    AnsiString LineBreak;
    bool BlanksAsNbsp = false;

    TFormatStringReestrs &Registry();
    // The run's default font (FontName, FontSize, FontStyle) moved to the front of RtfFonts:
    // RTF font number 0.
    TTextSize &DefaultFont(const TRF &run);

    void ResetStep(TRF &run, int step, bool continued) override;
    void Destroying(TRF &run) override;
    void JoinPages(TRF &run) override { (void)run; }
    // Styles tagged with the format, the markup line breaks taken again.
    void RepFormatChanged(TRF &run) override;
    bool EscapeText(TRF &run, AnsiString &text) override;
    // The string compiled for the run (no escaping); each call evaluates it with widths 10.
    std::function<AnsiString()> CompileRecordFormat(
        TRF &run, const AnsiString &format, TDataSet &dataSet) override;
    void TakeMarkupLineBreak(const TRF &run);
    // The widths P and T key arguments are expanded with: the run's page width and the width
    // of the horizontal page given (none given: the first); 10 and 10 without pages.
    virtual void ExpansionWidths(int pageIndex, int &pageWidth, int &tableWidth) const;
};

// A string into its run's registry (made on first use); nothing for a run without one.
void RegisterFormatCommands(TFormatCommands &commands);
// Out of its registry without being freed.
void UnregisterFormatCommands(TFormatCommands &commands);

// The run's objects, or none when the run was made without them.
TOutputRun *OutputOf(TRF &run);
TOutputRun *OutputOf(TRF *run);
// Makes every new run carry a TOutputRun (the build library installs its own subclass).
void InstallOutputRun();

} // namespace kiv
