#pragma once

#include "shell/frames/kivgbfr.h"

namespace kiv {

class TAction;
class TDataSet;
class TGridVector;
class TGroupBox;
class TKIVDBGrid;
class TPanel;
class TSplitter;

// The rights of the object window's object ("Доступ"): the users (or where the current
// operation's setting comes from) above, the chosen user's operations below; a click on
// "GRANTED" or "DENIED" toggles the right through the list's modify statement.
class TCompAccessFrame : public TGroupBoxFrame
{
    KIV_CLASS(TCompAccessFrame, TGroupBoxFrame)

public:
    static void describe(ClassBuilder<TCompAccessFrame> &c);

    // The access actions follow what the operations list answers: the database decides who gets
    // rows.
    void SetAccessEnabled(TDataSet *dataSet);
    void ViewAccessActionExecute(TObject *sender);
    void OneOperViewActionExecute(TObject *sender);
    void OperDBGridCellClick(TGridVector *column);
    void OperDBGridKeyPress(TObject *sender, QChar &key);

    TKIVDBGrid *UserDBGrid = nullptr;
    TSplitter *OperSplitter = nullptr;
    TPanel *OperPanel = nullptr;
    TGroupBox *OperGroupBox = nullptr;
    TKIVDBGrid *OperDBGrid = nullptr;
    TAction *ViewAccessAction = nullptr;
    TAction *OneOperViewAction = nullptr;

protected:
    using TGroupBoxFrame::TGroupBoxFrame;

    void Init() override;

private:
    TDataSet *operations() const;
    TDataSet *users() const;
};

} // namespace kiv
