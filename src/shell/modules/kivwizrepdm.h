#pragma once

#include "shell/modules/kivadm.h"
#include "shell/windows/kivwizf.h"

#include <cstdint>

namespace kiv {

class TDataSet;
class TDataSource;

// The data module of the report scenario: the report objects of the current object ("отчет_к",
// under the last root's "ObjDM.ObjDS") and the reports of a report object ("фп_отчеты", whose
// "BASEID" the scenario sets). It runs no report itself: the scenario's scripts do.
class TWizReportDM : public TActionDM
{
    KIV_CLASS(TWizReportDM, TActionDM)

public:
    static void describe(ClassBuilder<TWizReportDM> &c);

    TDataSet *ObjTable() const { return m_objTable; }
    TDataSet *RepTable() const { return m_repTable; }

    // The module's tag, also the report objects' parameter "SPBASEID": an open list reads it
    // when it is opened again.
    int Tag() const { return int(TComponent::Tag()); }
    void SetTag(int tag);

    TDataSource *ObjDS = nullptr;
    TDataSource *RepDS = nullptr;

protected:
    using TActionDM::TActionDM;

    void Init() override;

private:
    TDataSet *m_objTable = nullptr;
    TDataSet *m_repTable = nullptr;
};

// A step of the report scenario; stored scenarios name it for their report steps.
class TWizReportForm : public TWizForm
{
    KIV_CLASS(TWizReportForm, TWizForm)

protected:
    using TWizForm::TWizForm;
};

} // namespace kiv
