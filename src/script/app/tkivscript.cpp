/*
 * Feeds a script to the parser line by line, and finds the live components that its names stand
 * for. LoadLines changes the list it is given: it rewrites names, comments out the branches that
 * do not apply and inserts included scripts after their include line, all before the lines
 * concerned are parsed. The position of the current line is shared through ScriptBuild.
 */
#include "script/app/tkivscript.h"

#include "foundation/kivlog.h"
#include "platform/classes/tstrings.h"
#include "platform/core/strutils.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/declarations/tcls.h"
#include "script/declarations/trootcls.h"
#include "script/hosting/scriptbuild.h"
#include "script/scriptformshooks.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Trimming lets LoadLines find ".." at the start of an indented line. Matches are replaced
// anywhere in the line: "q: TADOQuery;" becomes "q: TZQuery;".
QString rewriteNames(const QString &line)
{
    QString text = line.trimmed();
    text.replace(u"TKIVADOSPList"_s, u"TKIVZeosSPList"_s, Qt::CaseInsensitive);
    text.replace(u"TADOQuery"_s, u"TZQuery"_s, Qt::CaseInsensitive);
    text.replace(u"Value = null"_s, u"//Value = null"_s, Qt::CaseInsensitive);
    return text;
}

// An include open in the walk: its name and the index just past its inserted lines.
struct OpenInclude
{
    QString name;
    int end;
};

} // namespace

TKIVScript::TKIVScript(TKIVCustomApp *app)
    : TKIVCustomScript(app)
{ }

// "TForm.Caption" asks the class TForm for Caption, while a name without a dot is looked up in the
// root class. An unknown class or an empty member, as in "TForm.", does not hold.
bool TKIVScript::ConditionHolds(const QString &condition)
{
    const qsizetype dot = condition.indexOf(u'.');
    const TCls *cls = dot >= 0 ? FindClsByName(condition.left(dot)) : RootCls();
    const QString member = dot >= 0 ? condition.mid(dot + 1) : condition;
    return cls && !member.isEmpty() && cls->FindItem(member) != nullptr;
}

// Works ahead of the walk. When the condition holds, the lines after {$ELSE} are commented out,
// otherwise those before it. The "// " prefix also keeps an include line in a dropped branch from
// being inserted, as it no longer starts with "..".
void TKIVScript::applyCondition(TStrings *lines, int index, const QString &condition)
{
    bool holds = ConditionHolds(condition);
    for (int i = index + 1; i < lines->Count(); ++i) {
        const QString line = lines->Get(i);
        if (line.contains(u"{$ENDIF}"_s))
            return;
        if (line.contains(u"{$ELSE}"_s)) {
            if (!holds)
                return;
            holds = false;
            continue;
        }
        if (!holds)
            lines->Put(i, u"// "_s + line);
    }
}

// The application, the app object and the current root are matched first, by class or by name, so
// they hide a component of the same name in the parent.
TComponent *TKIVScript::ResolveName(const QString &name, const ClassInfo *cls, TComponent *parent)
{
    TComponent *application = ScriptApplication();
    if ((application && cls == application->ClassType())
        || name.compare(u"Application"_s, Qt::CaseInsensitive) == 0)
        return application;
    auto *app = dynamic_cast<TKIVApp *>(App());
    if ((cls && cls->inheritsFrom(TKIVApp::classInfo()))
        || name.compare(u"KIVApp"_s, Qt::CaseInsensitive) == 0)
        return app;
    TKIVRoot *root = app ? app->LastRoot() : nullptr;
    if ((cls && cls->inheritsFrom(TKIVRoot::classInfo()))
        || name.compare(u"KIVRoot"_s, Qt::CaseInsensitive) == 0)
        return root;
    if (name.isEmpty())
        return cls ? nullptr : parent;
    if (TComponent *found = parent ? parent->FindComponent(name) : nullptr)
        return found;
    if (!root)
        return nullptr;
    const std::vector<TComponent *> &tracked = root->TrackedComponents();
    // Walks backwards so that the latest registered namesake wins. If that one is a pack the
    // answer is nil, and older namesakes are not tried.
    for (auto at = tracked.rbegin(); at != tracked.rend(); ++at)
        if (AnsiSameText((*at)->Name(), name))
            return dynamic_cast<TKIVPack *>(*at) ? nullptr : *at;
    return nullptr;
}

void TKIVScript::LoadLines(TStrings *lines)
{
    // The includes whose lines the walk is in, the outermost first: an include of a name in the
    // chain would insert itself without end.
    std::vector<OpenInclude> chain;
    // Where each line was written: the script's own lines, then each include's inserted ones.
    std::vector<std::pair<QString, int>> origins;
    for (int i = 0; i < lines->Count(); ++i)
        origins.emplace_back(m_sourceName, i + 1);
    for (int i = 0; i < lines->Count(); ++i) {
        while (!chain.empty() && chain.back().end <= i)
            chain.pop_back();
        const QString line = rewriteNames(lines->Get(i));
        lines->Put(i, line);

        static const QString ifdef = u"{$IFDEF "_s;
        if (const qsizetype at = line.indexOf(ifdef); at >= 0) {
            QString condition = line.mid(at + ifdef.size());
            // Drops the closing brace, which must be the last character of the trimmed line.
            condition.chop(1);
            applyCondition(lines, i, condition.trimmed());
        }

        if (ParseState() != Comment && line.startsWith(u".."_s)) {
            const QString name = line.mid(2, 999).trimmed();
            const bool cyclic
                = std::any_of(chain.begin(), chain.end(), [&](const OpenInclude &open) {
                      return open.name.compare(name, Qt::CaseInsensitive) == 0;
                  });
            // Only includes still open count, so a script may be included twice in a row. If A
            // includes B and B includes A, the record reads "A -> B -> A" and the line is skipped.
            if (cyclic) {
                QStringList names;
                for (const OpenInclude &open : chain)
                    names << open.name;
                names << name;
                DiagnosticLog::current().writeRecord(
                    u"Script include cycle skipped: "_s + names.join(u" -> "_s), u"TKIVScript"_s, 0,
                    0);
                continue;
            }
            const QString text = m_includeReader ? m_includeReader(name) : QString();
            QStringList included = text.split(u'\n');
            for (QString &part : included)
                if (part.endsWith(u'\r'))
                    part.chop(1);
            // Splitting an empty text gives one empty item, which would insert a blank line.
            if (text.isEmpty())
                included.clear();
            for (int k = 0; k < included.size(); ++k) {
                lines->Insert(i + 1 + k, included[k]);
                origins.insert(origins.begin() + i + 1 + k, {name, k + 1});
            }
            const int added = int(included.size());
            // Enclosing includes grow by the inserted lines. If line index 4 includes A with 3
            // lines, A ends at 8; if index 5 then includes B with 2 lines, A's end moves to 10 and
            // B's is 8.
            for (OpenInclude &open : chain)
                open.end += added;
            chain.push_back({name, i + 1 + added});
            continue;
        }

        ScriptBuild().CurrentParseLine = i;
        ScriptBuild().SourceName = origins[std::size_t(i)].first;
        ScriptBuild().SourceLine = origins[std::size_t(i)].second;
        if (line.contains(u"Attributes = [paNullable]"_s))
            continue;
        ParseLine(line);
    }
    // An exception out of ParseLine skips this reset, so the position of the failing line stays
    // set.
    ScriptBuild().SourceName.clear();
    ScriptBuild().SourceLine = 0;
}

} // namespace kiv
