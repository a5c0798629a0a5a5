#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace kiv {

// Where the lines of a text given to the compiler were written. The text is joined from stored
// scripts (the packages) or cut out of one (a form's code, with its includes): its own line
// means nothing to the one who wrote the script, so compiled code keeps this map and a run-time
// error names the stored script and the line in it.
class TCodeOrigin
{
public:
    struct Place
    {
        QString Script; // empty: no stored script (the compiled text's own line)
        int Line = 0; // from 1; 0 when not known
    };

    // From the text's line `textLine` on (counted from 1), the lines come one after another from
    // `script`, starting at its line `scriptLine`. Runs are added in the order of the text.
    void Add(int textLine, const QString &script, int scriptLine);
    // The text's line as written in its script; the text's own line when no run covers it.
    Place PlaceOf(int textLine) const;
    bool IsEmpty() const { return m_runs.empty(); }

private:
    struct Run
    {
        int TextLine;
        QString Script;
        int ScriptLine;
    };
    std::vector<Run> m_runs;
};

// What a trace line adds: " — сценарий «X», строка N", " — строка N" without a script, nothing
// without a line.
QString TracePlaceText(const TCodeOrigin::Place &place);

// The map the code compiled now takes (nil: the lines are the compiled text's own).
std::shared_ptr<const TCodeOrigin> CompilingOrigin();

// Sets the map for the time of one compilation; the one before comes back after it.
class TCompilingOriginScope
{
public:
    explicit TCompilingOriginScope(std::shared_ptr<const TCodeOrigin> origin);
    ~TCompilingOriginScope();

    TCompilingOriginScope(const TCompilingOriginScope &) = delete;
    TCompilingOriginScope &operator=(const TCompilingOriginScope &) = delete;

private:
    std::shared_ptr<const TCodeOrigin> m_previous;
};

} // namespace kiv
