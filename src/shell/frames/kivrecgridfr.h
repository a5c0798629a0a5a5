#pragma once

#include "shell/frames/kivdbgbfr.h"

namespace kiv {

class TKIVObjGrid;
class TMenuItem;
class TPopupMenu;

// The current object as one record, a field per row, in a group box "Элемент". A frame without a
// data source shows the window's current object; the group box takes the master row's "CAPTION".
class TRecGridFrame : public TDBGroupBoxFrame
{
    KIV_CLASS(TRecGridFrame, TDBGroupBoxFrame)

public:
    static void describe(ClassBuilder<TRecGridFrame> &c);

    // Both items for the built-in user only: the list's set-up and the window's form script.
    void GridPopupMenuPopup(TObject *sender);
    void GoSetupMIClick(TObject *sender);
    void GoScriptMIClick(TObject *sender);
    // The master row's "CAPTION" (when the grid's Tag is not negative and it is not empty).
    void TakeMasterCaption();

    TKIVObjGrid *DBGrid = nullptr;
    TPopupMenu *GridPopupMenu = nullptr;
    TMenuItem *GoSetupMI = nullptr;
    TMenuItem *GoScriptMI = nullptr;

protected:
    using TDBGroupBoxFrame::TDBGroupBoxFrame;

    void Init() override;
    void Loaded() override;
};

} // namespace kiv
