#pragma once

#include "script/operations/tydataset.h"

namespace kiv {

// Runs the children and OnScanIt once per record, from the first to the last, carrying the code
// from record to record; without a data set the code passes through. With ControlsDisabled the
// data set's controls stay disabled for the whole scan (and come back also when a child raises).
class tyDSForward : public tyDataSetTY
{
    KIV_CLASS(tyDSForward, tyDataSetTY)
    KIV_TY_STEPS(tyDSForward)

public:
    static void describe(ClassBuilder<tyDSForward> &c);
    bool ControlsDisabled() const { return m_controlsDisabled; }
    void SetControlsDisabled(bool disabled) { m_controlsDisabled = disabled; }
    std::int32_t ScanIt(TYA *args, std::int32_t code) override;

protected:
    using tyDataSetTY::tyDataSetTY;
    std::int32_t scan(TYA *args, std::int32_t code, bool forward);

private:
    bool m_controlsDisabled = false;
};

// The same from the last record to the first.
class tyDSBackward : public tyDSForward
{
    KIV_CLASS(tyDSBackward, tyDSForward)
    KIV_TY_STEPS(tyDSBackward)

public:
    std::int32_t ScanIt(TYA *args, std::int32_t code) override;

protected:
    using tyDSForward::tyDSForward;
};

// The list control's defaults of the named fields on the current record: Edit, AssignDefaults,
// CheckBrowseMode, on a data set with a list control that has a record or is inserting.
class tyDSDefVal : public tyDataSetTY
{
    KIV_CLASS(tyDSDefVal, tyDataSetTY)
    KIV_TY_STEPS(tyDSDefVal)

public:
    static void describe(ClassBuilder<tyDSDefVal> &c);
    const QString &FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QString &names) { m_fieldNames = names; }
    std::int32_t DoBeforeIt(TYA *args) override;

protected:
    using tyDataSetTY::tyDataSetTY;

private:
    QString m_fieldNames;
};

// Ends editing of its data set; LinkIDTail is kept for stored forms and has no effect.
class tyLinkIDTail : public tyDataSetTY
{
    KIV_CLASS(tyLinkIDTail, tyDataSetTY)
    KIV_TY_STEPS(tyLinkIDTail)

public:
    static void describe(ClassBuilder<tyLinkIDTail> &c);
    const QString &LinkIDTail() const { return m_linkIDTail; }
    void SetLinkIDTail(const QString &tail) { m_linkIDTail = tail; }
    std::int32_t DoBeforeIt(TYA *args) override;

protected:
    using tyDataSetTY::tyDataSetTY;

private:
    QString m_linkIDTail;
};

// The location control behind the data set's list control; nil when it has none.
TObject *DataSetListControl(TDataSet *dataSet);

} // namespace kiv
