#pragma once

#include "script/hosting/tkivcustomscript.h"

#include <functional>

namespace kiv {

// The script class of stored texts: before the parser sees a line it rewrites the class names of
// the older database components, applies {$IFDEF} blocks and inserts ".." includes.
class TKIVScript : public TKIVCustomScript
{
    KIV_CLASS(TKIVScript, TKIVCustomScript)

public:
    // Answers the text of a stored script for a ".." include; without a reader an include
    // inserts nothing.
    using IncludeReader = std::function<QString(const QString &name)>;
    void SetIncludeReader(IncludeReader reader) { m_includeReader = std::move(reader); }
    // The stored script's name: code written in it names it and its line in a compile error.
    void SetSourceName(const QString &name) { m_sourceName = name; }

    // Walks the lines (the list grows with the includes) and parses each rewritten line.
    void LoadLines(TStrings *lines) override;

    // The application object and the current root by class or name, then the parent's component
    // of the name, then the current root's last registered component of the name (not a pack).
    TComponent *ResolveName(const QString &name, const ClassInfo *cls, TComponent *parent) override;

    // Whether the {$IFDEF} condition holds: "C.X" names member X of the registered class C,
    // "X" a member of the root class; inherited members count.
    static bool ConditionHolds(const QString &condition);

protected:
    explicit TKIVScript(TKIVCustomApp *app);

private:
    // Comments the lines after the directive at `index` that the condition leaves out.
    static void applyCondition(TStrings *lines, int index, const QString &condition);

    IncludeReader m_includeReader;
    QString m_sourceName;
};

} // namespace kiv
