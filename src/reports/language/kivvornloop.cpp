#include "reports/language/kivvornloop.h"

#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "script/code/runpoll.h"

#include <QElapsedTimer>

namespace kiv {

namespace {

// Keys may change the separators of number formatting during a run; they go back at its end.
class SeparatorsKept
{
public:
    SeparatorsKept()
        : m_decimal(formatSettings().DecimalSeparator)
        , m_thousand(formatSettings().ThousandSeparator)
    { }
    ~SeparatorsKept()
    {
        const TFormatSettings &now = formatSettings();
        if (now.DecimalSeparator == m_decimal && now.ThousandSeparator == m_thousand)
            return;
        TFormatSettings settings = now;
        settings.DecimalSeparator = m_decimal;
        settings.ThousandSeparator = m_thousand;
        setFormatSettings(settings);
    }
    SeparatorsKept(const SeparatorsKept &) = delete;
    SeparatorsKept &operator=(const SeparatorsKept &) = delete;

private:
    QChar m_decimal;
    QChar m_thousand;
};

// A text that loops without end (a WHILE whose condition stays true, a GOTO back) would hold the
// program's only thread: its keys count as turns of the script runs' poll, which may ask the user
// and raise. A key costs about what some hundred turns of a script's loop cost.
constexpr std::int32_t kTurnsPerKey = 256;

class KeyTurns
{
public:
    void count()
    {
        if ((m_untilPoll -= kTurnsPerKey) > 0)
            return;
        m_untilPoll += m_polling.Period;
        m_turns += m_polling.Period;
        if (m_polling.Poll)
            m_polling.Poll(m_turns);
    }

private:
    TScriptRunPolling m_polling = ScriptRunPolling();
    std::int64_t m_untilPoll = m_polling.Period;
    std::int64_t m_turns = 0;
};

const TKeyProc *procsOf(const TKeyProcArray *table, int key)
{
    return table && key >= 0 && key < int(table->size()) ? &(*table)[std::size_t(key)] : nullptr;
}

} // namespace

void TVornPars::RunTopKey(int key)
{
    Executed.push_back({Pos, 0});
    ProcessKey(key, true);
}

void TVornPars::ProcessKey(int key, bool topLevel)
{
    if (TVornPar *par = GetItem(Pos))
        par->Kind = topLevel ? kVornTopKey : std::int8_t(1);
    key = ResolveKeyRow(key);
    ProcKey = key;
    const int argCount = ArgCount(key);
    const int start = Pos;
    const int end = start + argCount;
    const TKeyProc *procs = procsOf(KeyProcs, key);
    if (!CheckOnly && procs && procs->Start) {
        procs->Start(Owner);
        ++Pos;
        // The procedure jumped or read more than its arguments: no sub-keys, no end.
        if (Pos - 1 > end || Pos < start)
            return;
    } else {
        Pos += argCount + 1;
    }
    for (;;) {
        if (Pos > Count() || Pos < 0)
            return;
        const int match = Pos < Count() ? FindKey(GetText(Pos), key) : -1;
        if (match < 0) {
            ProcKey = key;
            if (!CheckOnly && procs && procs->End)
                procs->End(Owner);
            return;
        }
        ProcessKey(match, false);
    }
}

bool RunKeyText(std::string_view text, const TKeyProcArray *keyProcs, TRF *owner, bool parse,
    std::unique_ptr<TVornPars> &pars, const TVornParseErrorProc &onParseError,
    const TVornUnknownWordProc &onUnknownWord, bool abortOnParseError,
    const TVornOwnerProc &onBeforeKey, const bool &beforeKeyFlag, const TVornOwnerProc &onStop,
    const bool &stopFlag, const TVornErrorProc &onError, bool &unknownFound, int &parseTime,
    std::string_view displayName)
{
    bool parsed = true;
    if (parse) {
        QElapsedTimer timer;
        timer.start();
        try {
            parsed = ParseKeyText(text, pars, displayName);
        } catch (const Exception &) {
            parsed = false;
        }
        parseTime = static_cast<int>(timer.elapsed());
    }
    if (!pars)
        pars = std::make_unique<TVornPars>(nullptr, nullptr);
    TVornPars &p = *pars;
    p.Owner = owner;
    if (!parsed) {
        if (onParseError)
            onParseError(owner, pars.get());
        if (abortOnParseError)
            throw EAbort(QString());
        return false;
    }

    p.KeyProcs = keyProcs;
    p.Pos = 0;
    unknownFound = false;
    const SeparatorsKept separators;
    KeyTurns turns;
    try {
        // A procedure that moves the cursor below -1 ends the loop here as the end of the
        // tokens does.
        while (p.Pos >= 0 && p.Pos < p.Count()) {
            if (beforeKeyFlag && onBeforeKey)
                onBeforeKey(owner);
            if (p.Pos < 0 || p.Pos >= p.Count())
                break;
            const TVornPar &par = *p.GetItem(p.Pos);
            p.CurKey = par.KeyIndex;
            if (par.Kind == kVornUnknownWord) {
                unknownFound = true;
                if (onUnknownWord)
                    onUnknownWord(owner, p.Pos + 1, p.GetText(p.Pos));
                ++p.Pos;
            } else if (par.Kind == kVornArgument) {
                // An argument reached after a jump belongs to no key; running it as the key of
                // row 0 would connect to a database with its words.
                ++p.Pos;
            } else {
                p.RunTopKey(par.KeyIndex);
            }
            turns.count();
            if (stopFlag) {
                if (onStop)
                    onStop(owner);
                break;
            }
        }
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        if (onError) {
            const int at = p.Pos - 1;
            onError(owner,
                toAnsi(e.message()) + "\r\n" + toAnsi(u"Параметр: ") + std::to_string(at) + ' '
                    + p.GetText(at));
        }
        return false;
    }
    return true;
}

} // namespace kiv
