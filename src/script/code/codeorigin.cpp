/*
 * Maps a line of compiled text back to its stored script and line. Runs are appended in text
 * order, which the binary search in the lookup relies on. The map for the current compilation sits
 * in one static pointer, which nested scopes replace and put back.
 */
#include "script/code/codeorigin.h"

#include "script/scriptmessages.h"

#include <algorithm>

namespace kiv {

namespace {

std::shared_ptr<const TCodeOrigin> &compilingOrigin()
{
    static std::shared_ptr<const TCodeOrigin> origin;
    return origin;
}

} // namespace

void TCodeOrigin::Add(int textLine, const QString &script, int scriptLine)
{
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        // A line that goes on from the run before it needs no run of its own.
        if (last.Script == script && scriptLine - last.ScriptLine == textLine - last.TextLine)
            return;
        // The earlier run covered no lines, so the later one replaces it and start lines stay
        // distinct.
        if (last.TextLine == textLine) {
            last = {textLine, script, scriptLine};
            return;
        }
    }
    m_runs.push_back({textLine, script, scriptLine});
}

TCodeOrigin::Place TCodeOrigin::PlaceOf(int textLine) const
{
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), textLine,
        [](int line, const Run &run) { return line < run.TextLine; });
    if (after == m_runs.begin())
        return {QString(), textLine};
    const Run &run = *(after - 1);
    return {run.Script, run.ScriptLine + textLine - run.TextLine};
}

QString TracePlaceText(const TCodeOrigin::Place &place)
{
    if (place.Line <= 0)
        return {};
    if (place.Script.isEmpty())
        return QString::fromUtf16(scriptmsg::kTraceLine).arg(place.Line);
    return QString::fromUtf16(scriptmsg::kTraceScriptLine).arg(place.Script).arg(place.Line);
}

std::shared_ptr<const TCodeOrigin> CompilingOrigin()
{
    return compilingOrigin();
}

TCompilingOriginScope::TCompilingOriginScope(std::shared_ptr<const TCodeOrigin> origin)
    : m_previous(std::move(compilingOrigin()))
{
    compilingOrigin() = std::move(origin);
}

// Scopes must end in reverse order of creation, or a stale map is restored.
TCompilingOriginScope::~TCompilingOriginScope()
{
    compilingOrigin() = std::move(m_previous);
}

} // namespace kiv
