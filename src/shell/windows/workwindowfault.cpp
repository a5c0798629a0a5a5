/*
 * Explains in one sentence why a work window did not open or came up empty, or answers an empty
 * string. WorkWindowFault goes from the outermost cause inwards: a missing list, scripts left on
 * the application's name stack, an empty form text, names in it that nothing defines, and last a
 * form that built nothing. The helpers read stored scripts through the same name stack, so they
 * restore its depth after each look.
 */
#include "shell/windows/workwindowfault.h"

#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tcomponent.h"
#include "platform/forms/kernel/tcontrol.h"
#include "script/hosting/tkivscriptdesc.h"
#include "shell/shellmessages.h"
#include "shell/windows/kivmainf.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Puts each name in guillemets and joins them with commas: A and B become «A», «B».
QString quoted(const QStringList &names)
{
    QStringList each;
    for (const QString &name : names)
        each << u"«%1»"_s.arg(name);
    return each.join(u", "_s);
}

// A script counts as stored when its text is not empty, so one saved with an empty text is
// reported as unknown.
bool isStoredScript(IrApp *app, const QString &name)
{
    // Looking pushes the name on the stack (when there are sources): it comes off again.
    const qsizetype depth = app->GetNameStack().size();
    const bool stored = !app->GetScriptText(name).isEmpty();
    if (app->GetNameStack().size() > depth)
        app->PopScriptName();
    return stored;
}

// The names after an item's first ":" that are no registered class and no stored script: the
// build takes such a name for a script and finds nothing to build.
QStringList unknownNames(IrApp *app, const QString &text)
{
    QStringList unknown;
    for (QString line : text.split(u'\n')) {
        // The comment is cut off before the line is trimmed and tested, so names mentioned after
        // "//" are not taken for items.
        if (const qsizetype comment = line.indexOf(u"//"_s); comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        // Only lines that begin with "." or "!" are read for items; a line beginning with ".." is
        // skipped even though it also starts with a dot.
        if ((!line.startsWith(u'.') && !line.startsWith(u'!')) || line.startsWith(u".."_s))
            continue;
        for (const QString &item : DescriptorItemTexts(line)) {
            // The item's first character is dropped and part 0 is passed over by the loop. For
            // ".A:B:C" the parts are A, B and C, and B and C are checked.
            const QStringList parts = item.mid(1).split(u':');
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QString name = parts[i].trimmed();
                // Names are compared without regard to case, so a name repeated in another case is
                // listed once. The stored script lookup comes last, as it is the test that touches
                // the name stack.
                if (name.isEmpty() || unknown.contains(name, Qt::CaseInsensitive) || GetClass(name)
                    || isStoredScript(app, name))
                    continue;
                unknown << name;
            }
        }
    }
    return unknown;
}

// Looks at the components root owns directly, not at what those own in turn. A nil root, or one
// that is no component, holds no control.
bool holdsControl(TObject *root)
{
    auto *component = dynamic_cast<TComponent *>(root);
    if (!component)
        return false;
    for (int i = 0; i < component->ComponentCount(); ++i)
        if (dynamic_cast<TControl *>(component->Components(i)))
            return true;
    return false;
}

} // namespace

// The order of the checks matters: the first cause found is the one reported, and the later ones
// assume the earlier did not apply.
QString WorkWindowFault(IrApp *app, TObject *root, qsizetype namesBefore, bool framed)
{
    const QString form = QString::fromUtf16(kWorkWindowScript);
    const QString list = QString::fromUtf16(kWorkWindowList);
    // A window that opened all the same is not said to be missing.
    const QString lead = framed ? QString() : QString::fromUtf16(shellmsg::kNoWorkWindow);
    // With no lead the text becomes a sentence of its own, so its first letter is raised;
    // otherwise it continues the lead as it is.
    const auto sentence = [&lead](const QString &text) {
        return lead.isEmpty() ? text.left(1).toUpper() + text.mid(1) : lead + text;
    };
    // This check does not need the application object, so it stands before the test for a nil app.
    if (!root && !framed) {
        IrLists *lists = RootService<IrLists>();
        if (lists && !lists->GetListDesc(list))
            return sentence(QString::fromUtf16(shellmsg::kWorkWindowListMissing).arg(list));
    }
    if (!app)
        return {};
    const QStringList names = app->GetNameStack();
    if (names.size() > namesBefore) {
        // Names above the earlier depth belong to scripts that did not finish. With namesBefore 2
        // and four names now, the last two are named.
        const QStringList failed = names.mid(namesBefore);
        const int line = app->GetLine() + 1;
        if (failed.size() == 1)
            return sentence(
                QString::fromUtf16(shellmsg::kWorkWindowFormFailed).arg(form).arg(line));
        return sentence(QString::fromUtf16(shellmsg::kWorkWindowScriptsFailed)
                            .arg(form, quoted(failed))
                            .arg(line));
    }
    // A placed frame or a single control is enough to count as a window, so the form's text is not
    // examined.
    if (framed || holdsControl(root))
        return {};
    const QString text = app->GetScriptText(form);
    // Reading the text may push the form's name; it is popped so that the caller finds the stack
    // as it was.
    if (app->GetNameStack().size() > names.size())
        app->PopScriptName();
    if (text.trimmed().isEmpty())
        return sentence(QString::fromUtf16(shellmsg::kWorkWindowFormEmpty).arg(form));
    if (const QStringList unknown = unknownNames(app, text); !unknown.isEmpty())
        return sentence(
            QString::fromUtf16(shellmsg::kWorkWindowUnknownNames).arg(form, quoted(unknown)));
    return sentence(QString::fromUtf16(shellmsg::kWorkWindowBuiltNothing).arg(form));
}

} // namespace kiv
