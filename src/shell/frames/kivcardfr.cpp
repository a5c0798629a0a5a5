/*
 * Shows or hides the frame and opens or closes its two lists to match. A single action does it: it
 * flips the visibility, closes both data sets, opens them again if the frame is now shown, and
 * links or unlinks their data sources with the frame.
 */
#include "shell/frames/kivcardfr.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TCardFrame::describe(ClassBuilder<TCardFrame> &c)
{
    c.field(u"StatesDBGrid"_s, &TCardFrame::StatesDBGrid);
    c.field(u"EventsSplitter"_s, &TCardFrame::EventsSplitter);
    c.field(u"OperPanel"_s, &TCardFrame::OperPanel);
    c.field(u"EventsGroupBox"_s, &TCardFrame::EventsGroupBox);
    c.field(u"EventsDBGrid"_s, &TCardFrame::EventsDBGrid);
    c.field(u"ViewCardAction"_s, &TCardFrame::ViewCardAction);
    c.method<&TCardFrame::ViewCardActionExecute>(u"ViewCardActionExecute"_s);
}

void TCardFrame::ViewCardActionExecute(TObject *)
{
    if (EventsDBGrid)
        EventsDBGrid->SetHiddenFields(u"SENDER_NAME"_s);
    // Read before SetVisible, so this is the new state: a visible frame gives false, and its lists
    // are closed and stay closed.
    const bool shown = !Visible();
    SetVisible(shown);
    TDataSource *states = StatesDBGrid ? StatesDBGrid->GetDataSource() : nullptr;
    TDataSource *events = EventsDBGrid ? EventsDBGrid->GetDataSource() : nullptr;
    // Resolutions follow their state: the states open first, and close last.
    for (TDataSource *source : {events, states})
        if (TDataSet *dataSet = source ? source->DataSet() : nullptr)
            dataSet->Close();
    // Both lists are closed by now even when the frame is being shown, so one that was already
    // open is read again.
    if (shown)
        for (TDataSource *source : {states, events})
            if (TDataSet *dataSet = source ? source->DataSet() : nullptr)
                dataSet->Open();
    LinkDataSourceControl(states, this, shown);
    LinkDataSourceControl(events, this, shown);
    if (ViewCardAction)
        ViewCardAction->SetChecked(shown);
}

} // namespace kiv
