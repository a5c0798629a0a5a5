#pragma once

#include "shell/frames/kivgridfr.h"

namespace kiv {

class TAction;
class TKIVDataSource;

// The default parameters of the tree's current object ("Параметры"): the list
// "дерево_параметры" under the tree data module's object table, which the last root's scripts
// read as the object's values.
class TParamFrame : public TGridFrame
{
    KIV_CLASS(TParamFrame, TGridFrame)

public:
    static void describe(ClassBuilder<TParamFrame> &c);

    TDataSet *ParamTable() const { return m_paramTable; }

    // Opens the parameters, binds the grid to them and shows or hides the frame.
    void ViewParamActionExecute(TObject *sender);
    // The data source's actions: nothing to do.
    void ParamActionExecute(TObject *sender);

    TKIVDataSource *ParamDS = nullptr;
    TAction *ParamIA = nullptr;
    TAction *ParamEA = nullptr;
    TAction *ParamDA = nullptr;
    TAction *ViewParamAction = nullptr;

protected:
    using TGridFrame::TGridFrame;

    void Init() override;

private:
    TDataSet *m_paramTable = nullptr;
};

} // namespace kiv
