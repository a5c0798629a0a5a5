#pragma once

#include "script/events/ty.h"

namespace kiv {

class TDataSet;
class TField;

// Runs Event (or, without it, its owner when that is a TY) on every change of a field of the
// data set, with an array holding the field; the data set's own "OnFieldChange" handler stays
// chained before it. Placed inside a data set it takes that data set.
class tyOnFieldChange : public TY
{
    KIV_CLASS(tyOnFieldChange, TY)
    KIV_TY_STEPS(tyOnFieldChange)

public:
    static void describe(ClassBuilder<tyOnFieldChange> &c);

    TDataSet *DataSet() const { return m_dataSet; }
    // The old data set gets back the handler it had; the new one's handler is chained.
    void SetDataSet(TDataSet *dataSet);
    TY *Event() const { return m_event; }
    void SetEvent(TY *event);

    void FieldChanged(TField *field);
    void SetParentComponent(TComponent *parent) override;

protected:
    using TY::TY;
    void Notification(TComponent *component, TOperation operation) override;
    void BeforeDestruction() override;

private:
    void unhook();
    TMethod ownHandler();

    TDataSet *m_dataSet = nullptr;
    TY *m_event = nullptr;
    TMethod m_chained;
};

} // namespace kiv
