/*
 * The shortcut text has no storage of its own: reading converts ShortCut to text and writing
 * converts the text back, so the two cannot drift apart. Empty text becomes scNone without being
 * parsed.
 */
#include "controls/tkivmenuitem.h"

#include "platform/classes/classbuilder.h"
#include "platform/ui/keyboard.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVMenuItem::describe(ClassBuilder<TKIVMenuItem> &c)
{
    c.prop(u"ScriptID"_s, &TKIVMenuItem::ScriptID, &TKIVMenuItem::SetScriptID);
    // Kept in ShortCut, which is what is written.
    c.prop(u"ShortCutText"_s, &TKIVMenuItem::ShortCutText, &TKIVMenuItem::SetShortCutText)
        .stored(false);
}

QString TKIVMenuItem::ShortCutText() const
{
    return ShortCutToText(ShortCut());
}

void TKIVMenuItem::SetShortCutText(const QString &text)
{
    SetShortCut(text.isEmpty() ? scNone : TextToShortCut(text));
}

} // namespace kiv
