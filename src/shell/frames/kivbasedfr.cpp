/*
 * Lists an object's references and opens the current row, or its parent, in the work window or in
 * a window of its own. Init creates the table and hooks its scrolling, which sets the open items'
 * enabled state. The click handlers test that state before they read a key from the current row.
 * The work window gets the key as a posted message, a new window as a pair of keys through the
 * application's roots. Showing or hiding the frame opens or closes the table.
 */
#include "shell/frames/kivbasedfr.h"

#include "controls/grids/kivdbgrids.h"
#include "data/datasets/kivdshelpers.h"
#include "data/registry/tkivdesclist.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "platform/classes/supports.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/frames/kivcbfr.h"
#include "shell/frames/kivgridfrrules.h"
#include "shell/windows/kivmainf.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kTreeScript[] = u".Дерево";
constexpr char16_t kTreeList[] = u"дерево_элемент";

} // namespace

void TBasedFrame::describe(ClassBuilder<TBasedFrame> &c)
{
    c.prop(u"BasedTable"_s, &TBasedFrame::BasedTable);
    c.method<&TBasedFrame::BasedTableADOAfterScroll>(u"BasedTableADOAfterScroll"_s);
    c.method<&TBasedFrame::OpenItemMiClick>(u"OpenItemMiClick"_s);
    c.method<&TBasedFrame::OpenParentItemMiClick>(u"OpenParentItemMiClick"_s);
    c.method<&TBasedFrame::OpenItemWinMiClick>(u"OpenItemWinMiClick"_s);
    c.method<&TBasedFrame::OpenParentItemWinMiClick>(u"OpenParentItemWinMiClick"_s);
    c.method<&TBasedFrame::ViewRefsActionExecute>(u"ViewRefsActionExecute"_s);
    c.field(u"BasedDS"_s, &TBasedFrame::BasedDS);
    c.field(u"ViewRefsAction"_s, &TBasedFrame::ViewRefsAction);
    c.field(u"OpenItemMi"_s, &TBasedFrame::OpenItemMi);
    c.field(u"OpenParentItemMi"_s, &TBasedFrame::OpenParentItemMi);
    c.field(u"OpenItemWinMi"_s, &TBasedFrame::OpenItemWinMi);
    c.field(u"OpenParentItemWinMi"_s, &TBasedFrame::OpenParentItemWinMi);
}

TBasedFrame::~TBasedFrame() = default;

void TBasedFrame::Init()
{
    inherited::Init();
    // At design time, or without BasedDS, no table is made; the other methods therefore test
    // m_basedTable before using it.
    if (!ComponentState().contains(csDesigning) && BasedDS) {
        m_basedTable = CreateProcListFor(BasedDS, u"BasedTable"_s, u"фп_ссылки"_s,
            u":BASEID, null, :FILTER, :ORDER"_s, QString(), LastRootModuleSource(u"ObjDM"_s));
        if (m_basedTable) {
            m_basedTable->SetTag(-1);
            m_basedTable->AfterScroll
                = TDataSetNotifyEvent(MakeMethod<&TBasedFrame::BasedTableADOAfterScroll>(this));
        }
    }
    // The open items lead the grid's pop-up.
    int index = 0;
    // The index grows only for items that are found, so a missing one leaves no gap: without
    // OpenParentItemMi, OpenItemsN1 takes position 1.
    for (const char16_t *name : {u"OpenItemMi", u"OpenParentItemMi", u"OpenItemsN1",
             u"OpenItemWinMi", u"OpenParentItemWinMi", u"OpenItemsN2"})
        if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromUtf16(name))))
            item->SetMenuIndex(index++);
    updateOpenItems();
}

// Gives an empty Variant when the table is missing or closed or lacks the field. OpenKey takes
// that as blank and does nothing.
Variant TBasedFrame::rowValue(const QString &name) const
{
    TField *field
        = m_basedTable && m_basedTable->Active() ? m_basedTable->FindField(name) : nullptr;
    return field ? field->Value() : Variant();
}

void TBasedFrame::updateOpenItems()
{
    const bool open = m_basedTable && m_basedTable->Active();
    TField *enabled = open ? m_basedTable->FindField(u"TreeEnabled"_s) : nullptr;
    // A closed or empty table turns both flags off without asking RefOpenState, as there is no row
    // to open. A missing TreeEnabled field counts as 0.
    const TRefOpenState state = open && !m_basedTable->IsEmpty()
        ? RefOpenState(enabled ? enabled->AsInteger() : 0, m_basedTable->Eof())
        : TRefOpenState {false, false};
    if (OpenItemMi)
        OpenItemMi->SetEnabled(state.open);
    if (OpenItemWinMi)
        OpenItemWinMi->SetEnabled(state.open);
    if (OpenParentItemMi)
        OpenParentItemMi->SetEnabled(state.openFolder);
    if (OpenParentItemWinMi)
        OpenParentItemWinMi->SetEnabled(state.openFolder);
}

void TBasedFrame::BasedTableADOAfterScroll(TDataSet *)
{
    updateOpenItems();
}

void TBasedFrame::DBGridDblClick(TObject *)
{
    // The menu item's state also governs the double click, so both ways of opening obey the same
    // rule.
    if (OpenItemMi && OpenItemMi->Enabled())
        OpenKey(rowValue(u"ID"_s));
}

void TBasedFrame::OpenItemMiClick(TObject *)
{
    if (OpenItemMi && OpenItemMi->Enabled())
        OpenKey(rowValue(u"ID"_s));
}

void TBasedFrame::OpenParentItemMiClick(TObject *)
{
    if (OpenParentItemMi && OpenParentItemMi->Enabled())
        OpenKey(rowValue(u"PARENTID"_s));
}

// Looks up the chain of parents first, then falls back on owners: the nearest owner that is an
// application root is found, and the first browser frame owned by it is returned. Nil when neither
// way leads to a window; OpenKey then posts nothing.
TControl *WorkWindowOf(TControl *control)
{
    for (TControl *at = control; at; at = at->Parent())
        if (auto *frame = dynamic_cast<TCustomBrowFrame *>(at))
            return frame;
    // Built into a window of its own: the work window of the same root.
    TComponent *root = control ? control->Owner() : nullptr;
    while (root && !Supports<IrAppRoot>(root))
        root = root->Owner();
    if (!root)
        return nullptr;
    for (TControl *frame : BrowserFrames())
        if (frame->Owner() == root)
            return frame;
    return nullptr;
}

void TBasedFrame::OpenKey(const Variant &key)
{
    if (VarIsBlank(key))
        return;
    // Posted rather than called, so the window moves to the object after this handler has
    // returned, not in the middle of the grid's own event.
    if (TControl *window = WorkWindowOf(this))
        PostMessage(window, AMGotoObject, key.toInt(), 0);
}

void TBasedFrame::openWindow(const Variant &first, const Variant &second)
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *roots = app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
    if (!roots)
        return;
    // OpenRoot receives a bare pointer, so the frame keeps the pair in a member beyond this call.
    // The next opening frees it, as does the end of the frame.
    m_keys.reset(TTwoKeys::Create());
    m_keys->Key1 = first;
    m_keys->Key2 = second;
    TCustomForm *mainForm = Application() ? Application()->MainForm() : nullptr;
    roots->OpenRoot(
        mainForm, QString::fromUtf16(kTreeScript), QString::fromUtf16(kTreeList), m_keys.get());
}

void TBasedFrame::OpenItemWinMiClick(TObject *)
{
    if (OpenItemWinMi && OpenItemWinMi->Enabled())
        openWindow(rowValue(u"ID"_s), Null());
}

void TBasedFrame::OpenParentItemWinMiClick(TObject *)
{
    // For a row with ID 12 and PARENTID 5 this passes the keys (5, 12), the parent and the row
    // within it; OpenItemWinMiClick passes (12, Null).
    if (OpenParentItemWinMi && OpenParentItemWinMi->Enabled())
        openWindow(rowValue(u"PARENTID"_s), rowValue(u"ID"_s));
}

void TBasedFrame::ViewRefsActionExecute(TObject *sender)
{
    // Must come first: ViewFrameAction's mark is read after this call, and both the table and
    // ViewRefsAction follow it.
    ViewFrameActionExecute(sender);
    const bool shown = ViewFrameAction && ViewFrameAction->Checked();
    if (m_basedTable) {
        if (shown)
            m_basedTable->Open();
        else
            m_basedTable->Close();
    }
    if (ViewRefsAction)
        ViewRefsAction->SetChecked(shown);
    // Called outright so that the four open items go off after a close, without relying on a
    // scroll event.
    updateOpenItems();
}

} // namespace kiv
