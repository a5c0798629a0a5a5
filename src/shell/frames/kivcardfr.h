#pragma once

#include "shell/frames/kivgbfr.h"

namespace kiv {

class TDataSet;
class TGroupBox;
class TKIVDBGrid;
class TPanel;
class TSplitter;

// The states of the window's document and the resolutions of the current state ("Резолюции"),
// read only, inside an ordinary object window. Hidden, the frame keeps both lists closed.
class TCardFrame : public TGroupBoxFrame
{
    KIV_CLASS(TCardFrame, TGroupBoxFrame)

public:
    static void describe(ClassBuilder<TCardFrame> &c);

    void ViewCardActionExecute(TObject *sender);

    TKIVDBGrid *StatesDBGrid = nullptr;
    TSplitter *EventsSplitter = nullptr;
    TPanel *OperPanel = nullptr;
    TGroupBox *EventsGroupBox = nullptr;
    TKIVDBGrid *EventsDBGrid = nullptr;
    TAction *ViewCardAction = nullptr;

protected:
    using TGroupBoxFrame::TGroupBoxFrame;
};

} // namespace kiv
