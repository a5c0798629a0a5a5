/*
 * Collects what the parser finds for one item. The code and text lists are made on their first
 * line, so a null list means that no line was added or that the lines were dropped.
 */
#include "script/hosting/tkivscriptitem.h"

#include "platform/classes/tstringlist.h"
#include "platform/core/stream.h"
#include "script/hosting/scriptbuild.h"

namespace kiv {

TKIVScriptItem::TKIVScriptItem(TCollection *collection)
    : TCollectionItem(collection)
    , m_scriptNames(std::make_unique<TStringList>())
{ }

TKIVScriptItem::~TKIVScriptItem() = default;

void TKIVScriptItem::AddCodeLine(const QString &line)
{
    if (!m_codeLines)
        m_codeLines = std::make_unique<TStringList>();
    // Each code line gets its origin at the same index, which CodeLineOrigin relies on.
    m_codeLines->Add(line);
    m_codeOrigins.push_back({ScriptBuild().SourceName, ScriptBuild().SourceLine});
}

TKIVScriptItem::CodeOrigin TKIVScriptItem::CodeLineOrigin(int index) const
{
    if (index < 0 || index >= int(m_codeOrigins.size()))
        return {};
    return m_codeOrigins[std::size_t(index)];
}

void TKIVScriptItem::AddLine(const QString &line)
{
    if (!m_lines)
        m_lines = std::make_unique<TStringList>();
    m_lines->Add(line);
}

void TKIVScriptItem::DropCodeLines()
{
    // Both go together, or lines added later would be matched with stale origins.
    m_codeLines.reset();
    m_codeOrigins.clear();
}

void TKIVScriptItem::DropLines()
{
    m_lines.reset();
}

void TKIVScriptItem::SetStream(std::unique_ptr<TStream> stream)
{
    m_stream = std::move(stream);
}

} // namespace kiv
