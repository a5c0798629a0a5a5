#pragma once

#include "platform/forms/actions/tmenuitem.h"

#include <QString>

namespace kiv {

// A menu item that stands for a stored script, with its shortcut also as text (scripts and
// stored forms set it as "Ctrl+F5").
class TKIVMenuItem : public TMenuItem
{
    KIV_CLASS(TKIVMenuItem, TMenuItem)

public:
    static void describe(ClassBuilder<TKIVMenuItem> &c);

    const QString &ScriptID() const { return m_scriptID; }
    void SetScriptID(const QString &id) { m_scriptID = id; }
    QString ShortCutText() const;
    // An empty text, or one that names no key combination, clears the shortcut.
    void SetShortCutText(const QString &text);

protected:
    using TMenuItem::TMenuItem;

private:
    QString m_scriptID;
};

} // namespace kiv
