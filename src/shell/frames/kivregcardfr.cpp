/*
 * Keeps a card list in step with the current row of a registers list beside it. A scroll of the
 * registers posts AMSyncRegisters, whose handler calls SyncRegisters; that sets the cards' "REGID"
 * parameter and refreshes them if the value has changed. Loaded hooks the registers' AfterScroll
 * and BeforeDestruction unhooks it, with the earlier handler kept and called in between.
 */
#include "shell/frames/kivregcardfr.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/core/variant.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/kernel/postmessage.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Null equals only null, so null against 5 is a change; the variants' own comparison is used only
// when both have values.
bool sameValue(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

void TRegCardFrame::describe(ClassBuilder<TRegCardFrame> &c)
{
    c.field(u"RegGroupBox"_s, &TRegCardFrame::RegGroupBox);
    c.field(u"RegDBGrid"_s, &TRegCardFrame::RegDBGrid);
    c.field(u"RegSplitter"_s, &TRegCardFrame::RegSplitter);
    c.field(u"RegViewAction"_s, &TRegCardFrame::RegViewAction);
    c.method<&TRegCardFrame::RegViewActionExecute>(u"RegViewActionExecute"_s);
    c.method<&TRegCardFrame::SyncRegisters>(u"SyncRegisters"_s);
    c.method<&TRegCardFrame::RegTableAfterScroll>(u"RegTableAfterScroll"_s);
    c.message<&TRegCardFrame::AMSyncRegistersMessage>(AMSyncRegisters);
}

TDataSet *TRegCardFrame::registers() const
{
    TDataSource *source = RegDBGrid ? RegDBGrid->GetDataSource() : nullptr;
    return source ? source->DataSet() : nullptr;
}

void TRegCardFrame::Loaded()
{
    inherited::Loaded();
    if (ComponentState().contains(csDesigning))
        return;
    TDataSet *list = registers();
    if (!list)
        return;
    // Held weakly, so that BeforeDestruction can tell whether the data set still exists before
    // touching its handler.
    m_registers = list;
    // The handler already there (a stored script's) runs first.
    m_previousAfterScroll = list->AfterScroll;
    list->AfterScroll = TDataSetNotifyEvent(MakeMethod<&TRegCardFrame::RegTableAfterScroll>(this));
    // A list that is already open may not scroll again soon, so the first sync is made here.
    if (list->Active())
        SyncRegisters();
}

void TRegCardFrame::BeforeDestruction()
{
    const TDataSetNotifyEvent own(MakeMethod<&TRegCardFrame::RegTableAfterScroll>(this));
    // The old handler is put back only while this frame's is still in place; one assigned later is
    // not overwritten.
    if (TDataSet *list = m_registers.get(); list && list->AfterScroll == own)
        list->AfterScroll = m_previousAfterScroll;
    inherited::BeforeDestruction();
}

void TRegCardFrame::RegTableAfterScroll(TDataSet *dataSet)
{
    if (m_previousAfterScroll.isAssigned())
        m_previousAfterScroll(dataSet);
    // Posted rather than called, so the sync runs after the scroll event has returned. Several
    // quick scrolls may queue several messages; once the value is set, the later ones find it
    // unchanged and stop.
    PostMessage(this, AMSyncRegisters);
}

void TRegCardFrame::AMSyncRegistersMessage(TMessage &)
{
    SyncRegisters();
}

void TRegCardFrame::RegViewActionExecute(TObject *)
{
    if (RegViewAction)
        RegViewAction->SetChecked(!RegViewAction->Checked());
    SyncRegisters();
}

void TRegCardFrame::SyncRegisters()
{
    if (!RegViewAction)
        return;
    TDataSet *list = registers();
    // Must come before `shown` is computed, which reads Enabled. A true `shown` thus also means
    // that `list` is not null, and the field lookup below relies on that.
    RegViewAction->SetEnabled(list && list->Active() && !list->IsEmpty());
    const bool shown = RegViewAction->Checked() && RegViewAction->Enabled();
    if (RegGroupBox)
        RegGroupBox->SetVisible(shown);
    if (RegSplitter) {
        RegSplitter->SetVisible(shown);
        // Puts the splitter at the group box's right edge: Left 0 and Width 200 give 200.
        if (RegGroupBox)
            RegSplitter->SetLeft(RegGroupBox->Left() + RegGroupBox->Width());
    }
    // With the panel hidden the value is null. Checking the action on register 7 sets "REGID" to
    // 7, and unchecking it sets null again.
    TField *id = shown ? list->FindField(u"ID"_s) : nullptr;
    const Variant value = id ? id->Value() : Variant::null();
    TDataSet *cards = gridDataSet();
    auto *params = cards ? Supports<IrParamDataSet>(cards) : nullptr;
    // A grid over another list (no "REGID") is left alone.
    if (!params || !params->GetParams() || !params->GetParams()->FindItem(u"REGID"_s))
        return;
    // Avoids a needless reload of the cards when only the panel or the action has changed.
    if (sameValue(GetParamValue(cards, u"REGID"_s), value))
        return;
    // Without an ID field the parameter is typed as an integer, so the null still has a type.
    // Closed cards only take the value and use it when they are opened.
    SetParamValue(cards, u"REGID"_s, value, id ? id->DataType() : ftInteger);
    if (cards->Active())
        RefreshDataSet(cards);
}

} // namespace kiv
