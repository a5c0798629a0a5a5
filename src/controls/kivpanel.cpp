/*
 * Implements a panel that hosts one client window, the list such panels join, and the lookup of
 * the library file a script identifier names. HostClientWindow ties panel and window together and
 * lists the panel; Notification and BeforeDestruction undo this from either side, so no stale
 * pointer is kept. A script name only changes the caption of a window already hosted, so hosting
 * has to come first. The library folder is one setting shared by all panels.
 */
#include "controls/kivpanel.h"

#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/strutils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivpanel {

QString &libraryFolder()
{
    static QString folder;
    return folder;
}

} // namespace kivpanel

QString PanelLibraryFolder()
{
    const QString &folder = kivpanel::libraryFolder();
    return folder.isEmpty() ? ProgramDir() : folder;
}

void SetPanelLibraryFolder(const QString &folder)
{
    kivpanel::libraryFolder() = folder;
}

QString ResolveLibraryFile(const QString &folder, const QString &file)
{
    QString result = file;
    // Whatever StripFileExt cuts from the end; a name without an extension gives an empty one.
    const QString extension = file.mid(StripFileExt(file).size());
    const QDir dir(folder);
    if (dir.isReadable()) {
        const QStringList names = dir.entryList(
            {StripFileExt(file) + u'*' + extension}, QDir::Files | QDir::Hidden, QDir::NoSort);
        // The search starts from File itself, so the listing order does not matter and File
        // remains when nothing greater matches. The comparison goes by character, not by number:
        // of Lib.dll, Lib10.dll and Lib9.dll, Lib9.dll wins.
        for (const QString &name : names) {
            if (CompareStr(name, result) > 0)
                result = name;
        }
    }
    // An empty folder adds no slash, which would otherwise turn the name into a path from the
    // root.
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    return prefix + result;
}

// TKIVPanel

void TKIVPanel::describe(ClassBuilder<TKIVPanel> &c)
{
    c.prop(u"ActiveClassID"_s, &TKIVPanel::ActiveClassID, &TKIVPanel::SetActiveClassID);
    c.prop(u"ActiveEventIID"_s, &TKIVPanel::ActiveEventIID, &TKIVPanel::SetActiveEventIID);
    c.prop(u"Gradient"_s, &TKIVPanel::Gradient, &TKIVPanel::SetGradient).defaultValue(false);
    c.prop(u"Transparent"_s, &TKIVPanel::Transparent, &TKIVPanel::SetTransparent)
        .defaultValue(false);
    // Write-only: read back as empty and never stored.
    c.prop(
         u"ScriptID"_s, [](TKIVPanel &) { return QString(); }, &TKIVPanel::SetScriptID)
        .stored(false);
}

TKIVPanel::TKIVPanel(TComponent *owner)
    : TPanel(owner)
{ }

void TKIVPanel::SetScriptID(const QString &value)
{
    IrApp *app = RootService<IrApp>();
    if (!app || value.isEmpty())
        return;
    const qsizetype at = value.indexOf(u'@');
    if (at < 0) {
        if (!m_activePanel)
            return;
        // The lookup pushes the name; the stack is left as it was found.
        const qsizetype depth = app->GetNameStack().size();
        const QString text = app->GetScriptText(value);
        if (app->GetNameStack().size() > depth)
            app->PopScriptName();
        m_activePanel->SetCaption(u' ' + text);
        return;
    }
    m_libraryPath = ResolveLibraryFile(PanelLibraryFolder(), value.mid(at + 1));
    SetScriptID(value.left(at));
}

void TKIVPanel::HostClientWindow(TKIVxForm *window)
{
    // Hosting the same window again must not register it twice or move the panel in the list.
    if (m_activePanel == window)
        return;
    // The previous window is only unwatched: it is neither freed nor taken out of its parent here.
    if (m_activePanel)
        m_activePanel->RemoveFreeNotification(this);
    m_activePanel = window;
    if (!window)
        return;
    window->FreeNotification(this);
    window->SetParent(this);
    window->SetAlign(alClient);
    IKIVPanelList *list = nullptr;
    if (FindOwnerInterface(this, list)) {
        // Removing first keeps the panel from being listed twice and moves it to the end; Remove
        // on an unlisted panel does nothing.
        list->Remove(this);
        list->Add(this);
    }
}

void TKIVPanel::leavePanelList()
{
    IKIVPanelList *list = nullptr;
    if (FindOwnerInterface(this, list))
        list->Remove(this);
}

void TKIVPanel::BeforeDestruction()
{
    // The list holds plain pointers, so the panel has to leave it before it is gone. Clearing
    // m_activePanel ahead of the base call keeps a later removal notice for the window from
    // matching in Notification.
    leavePanelList();
    if (m_activePanel) {
        m_activePanel->RemoveFreeNotification(this);
        m_activePanel = nullptr;
    }
    TPanel::BeforeDestruction();
}

void TKIVPanel::Notification(TComponent *component, TOperation operation)
{
    TPanel::Notification(component, operation);
    // The window is going away by itself, so the pointer is just dropped, and the panel leaves the
    // list along with it.
    if (operation == opRemove && component == m_activePanel) {
        m_activePanel = nullptr;
        leavePanelList();
    }
}

// The aligned buttons

void TAlignedButton::describe(ClassBuilder<TAlignedButton> &c)
{
    c.inheritedProp(u"Align"_s).defaultValue(alNone);
}

void TAlignedBitBtn::describe(ClassBuilder<TAlignedBitBtn> &c)
{
    c.inheritedProp(u"Align"_s).defaultValue(alNone);
}

void TAlignedSpeedButton::describe(ClassBuilder<TAlignedSpeedButton> &c)
{
    c.inheritedProp(u"Align"_s).defaultValue(alNone);
}

// TKIVPanelList

void TKIVPanelList::describe(ClassBuilder<TKIVPanelList> &c)
{
    c.implements<IKIVPanelList>();
}

// Does not look for duplicates; HostClientWindow calls Remove beforehand. Returns the new panel's
// index.
int TKIVPanelList::Add(TKIVPanel *panel)
{
    m_panels.push_back(panel);
    return int(m_panels.size()) - 1;
}

int TKIVPanelList::Remove(TKIVPanel *panel)
{
    const auto it = std::find(m_panels.begin(), m_panels.end(), panel);
    if (it == m_panels.end())
        return -1;
    const int index = int(it - m_panels.begin());
    // Later panels move down by one, so indexes obtained earlier no longer fit.
    m_panels.erase(it);
    return index;
}

TKIVPanel *TKIVPanelList::Items(int index)
{
    if (index < 0 || index >= int(m_panels.size()))
        return nullptr;
    return m_panels[size_t(index)];
}

} // namespace kiv
