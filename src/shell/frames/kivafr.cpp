/*
 * Ties a frame to its root and to a references object that wires grids and puts actions in the
 * host's bar. Init creates and attaches that object, component notifications are passed to it, and
 * BeforeDestruction takes the links down again. Grid events are handed on to it and do nothing
 * while it is absent. The frame itself handles blanks typed into a grid, the switch to all fields
 * and the message that closes a cell editor.
 */
#include "shell/frames/kivafr.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/kivActnCtrls.h"
#include "env/trootenv.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivdm.h"

#include <vector>

namespace kiv {

void TActionFrame::describe(ClassBuilder<TActionFrame> &c)
{
    c.prop(QStringLiteral("StatusText"), &TActionFrame::StatusText, &TActionFrame::SetStatusText)
        .stored(false);
    c.method<&TActionFrame::DBGridEllipsisClick>(QStringLiteral("DBGridEllipsisClick"));
    c.method<&TActionFrame::DBGridSearchClick>(QStringLiteral("DBGridSearchClick"));
    c.method<&TActionFrame::DBGridCopyRecClick>(QStringLiteral("DBGridCopyRecClick"));
    c.method<&TActionFrame::SelectionChanged>(QStringLiteral("SelectionChanged"));
    c.method<&TActionFrame::DBGridKeyPress>(QStringLiteral("DBGridKeyPress"));
    c.method<&TActionFrame::DBGridCellClick>(QStringLiteral("DBGridCellClick"));
    c.method<&TActionFrame::ViewAllActionExecute>(QStringLiteral("ViewAllActionExecute"));
    c.method<&TActionFrame::ViewAllActionUpdate>(QStringLiteral("ViewAllActionUpdate"));
    c.field(QStringLiteral("ActionList"), &TActionFrame::ActionList);
    c.field(QStringLiteral("ViewAllAction"), &TActionFrame::ViewAllAction);
    c.field(QStringLiteral("RootPopupMenu"), &TActionFrame::RootPopupMenu);
    c.field(QStringLiteral("ViewAllMI"), &TActionFrame::ViewAllMI);
    c.message<&TActionFrame::HideGridEditor>(AMHideGridEditor);
}

TActionFrame::TActionFrame(TComponent *owner)
    : TFrame(owner)
{ }

TActionFrame::~TActionFrame() = default;

void TActionFrame::Init()
{
    // Created ahead of the inherited Init, so that a Loaded or Notification running inside it
    // already finds the references.
    m_refs.reset(TXKIVFrameRefs::Create());
    inherited::Init();
    AddToKIVRoot(this);
    // An alignment that is already set stays; only a frame without one fills its parent.
    if (Align() == alNone)
        SetAlign(alClient);
    m_refs->Attach(this);
    // The grids were read before the references knew their owner: they are wired now.
    for (int i = 0; i < ComponentCount(); ++i) {
        // Replays the insert notification for each grid the frame owns, now that Attach has named
        // the owner.
        if (dynamic_cast<TKIVCustomDBGrid *>(Components(i)))
            m_refs->Notification(Components(i), opInsert);
    }
    m_refs->AddActionsToBar(ActionList);
    if (ViewAllAction)
        ViewAllAction->SetEnabled(PrivilegedUser());
}

void TActionFrame::Loaded()
{
    inherited::Loaded();
    // Init makes the same call. The test covers a Loaded that comes before the references exist.
    if (m_refs)
        m_refs->AddActionsToBar(ActionList);
}

void TActionFrame::BeforeDestruction()
{
    // The list must leave the bar while the references still live. They are dropped before the
    // inherited teardown, so notifications arriving during it find nil and are not passed on.
    if (m_refs && ActionList)
        m_refs->RemoveActionList(ActionList);
    m_refs.reset();
    RemoveFromKIVRoot(this);
    inherited::BeforeDestruction();
}

void TActionFrame::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The frame's action lists reach the bar action by action, never as whole lists.
    if (m_refs && !dynamic_cast<TCustomActionList *>(component))
        m_refs->Notification(component, operation);
}

QString TActionFrame::StatusText() const
{
    return RootEnv() ? RootEnv()->GetStatusText() : QStringLiteral(" ");
}

void TActionFrame::SetStatusText(const QString &text)
{
    if (RootEnv())
        RootEnv()->SetStatusText(text);
}

void TActionFrame::DBGridEllipsisClick(TObject *sender)
{
    if (m_refs)
        m_refs->EllipsisClick(sender);
}

void TActionFrame::DBGridSearchClick(TObject *sender)
{
    if (m_refs)
        m_refs->SearchClick(sender);
}

void TActionFrame::DBGridCopyRecClick(TObject *sender)
{
    if (m_refs)
        m_refs->CopyRecClick(sender);
}

void TActionFrame::SelectionChanged(TObject *sender)
{
    if (m_refs)
        m_refs->SelectionChanged(sender);
}

void TActionFrame::DBGridKeyPress(TObject *sender, QChar &key)
{
    // On the grid a blank would open the editor over the cell's text; in the open editor it is
    // part of what the user types.
    auto *grid = dynamic_cast<TSimpleGrid *>(sender);
    // Without a current column, or with the editor open, the key goes on unchanged.
    if (key == QLatin1Char(' ') && grid && grid->CurrentVector() && !grid->EditorMode())
        key = QChar();
}

// Does nothing at this level, but describe registers the name, so a stored form can bind to it.
void TActionFrame::DBGridCellClick(TGridVector *) { }

void TActionFrame::ViewAllActionExecute(TObject *)
{
    // A short cut or a script reaches the handler even while the action is disabled.
    if (!ViewAllAction || !PrivilegedUser())
        return;
    // The grids are collected first, so no grid changes while the component list is being walked.
    std::vector<TKIVCustomDBGrid *> grids;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(Components(i)))
            grids.push_back(grid);
    }
    for (TKIVCustomDBGrid *grid : grids) {
        // Each grid flips by itself: of two grids, one on "*" goes back to its own list while the
        // other goes to "*". The check mark then follows the last grid.
        const bool all = grid->VisibleFields() == QLatin1String("*");
        grid->SetVisibleFields(all ? QString() : QStringLiteral("*"));
    }
    if (!grids.empty())
        ViewAllAction->SetChecked(grids.back()->VisibleFields() == QLatin1String("*"));
}

void TActionFrame::ViewAllActionUpdate(TObject *) { }

void TActionFrame::HideGridEditor(TMessage &message)
{
    // The cast checks nothing: WParam must hold a TSimpleGrid pointer, and the grid must still
    // exist when the message arrives.
    auto *grid = reinterpret_cast<TSimpleGrid *>(message.WParam);
    if (!grid)
        return;
    grid->HideEditor();
    // Each round hides once and passes on one less: LParam 2 runs with 2, 1 and 0, three times in
    // all. Zero or a negative value hides once.
    if (message.LParam > 0)
        Perform(AMHideGridEditor, message.WParam, message.LParam - 1);
}

} // namespace kiv
