#pragma once

#include "platform/db/tdatalink.h"

#include <QString>

#include <vector>

namespace kiv {

class TComponent;
class TField;

// What the data-aware grid's link calls on its grid. The grid implements it; tests drive the link
// through a recording implementation without a window.
class TKIVGridLinkTarget
{
public:
    virtual ~TKIVGridLinkTarget() = default;
    // The component that receives the mapped fields' free notifications.
    virtual TComponent *LinkComponent() = 0;
    virtual void LinkActiveChanged(bool active) = 0;
    virtual void LinkDataSetChanged() = 0;
    virtual void LinkDataSetScrolled(int distance) = 0;
    virtual void LinkEditingChanged() = 0;
    virtual void LinkRecordChanged(TField *field) = 0;
    virtual void LinkLayoutChanged() = 0;
    // Writes the cell editor's text into its field.
    virtual void LinkUpdateData() = 0;
};

// The link of the data-aware grid to its data source and the field map: one data-set field index
// per vector, in vector order, -1 for a vector without a field.
class TKIVGridDataLink : public TDataLink
{
    KIV_CLASS(TKIVGridDataLink, TDataLink)

public:
    explicit TKIVGridDataLink(TKIVGridLinkTarget *grid = nullptr);

    TKIVGridLinkTarget *Grid() const { return m_grid; }

    // Tolerant of a missing field with ColumnsDefined (entry -1), strict otherwise.
    void MapField(const QString &name);
    void AddToFieldMap(TField *field);
    void ClearFieldMap();
    bool FieldMapIsDefault() const;
    TField *MappedField(int index) const;
    int MappedFieldIndex(int index) const;
    int FieldMapCount() const { return int(m_fieldMap.size()); }
    int FieldMapCapacity() const { return m_capacity; }

    bool Modified() const { return m_modified; }
    void MarkModified() { m_modified = true; }
    bool InUpdateData() const { return m_inUpdateData; }
    bool ColumnsDefined() const { return m_columnsDefined; }
    void SetColumnsDefined(bool value) { m_columnsDefined = value; }
    TField *TextColorField() const { return m_textColorField; }
    void SetTextColorField(TField *field) { m_textColorField = field; }

    // With a change in the editor only reloads it; otherwise cancels the data set, with the
    // cancel flags of ICanceledDataSet set around the cancel.
    void ResetEdit();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;

private:
    TKIVGridLinkTarget *m_grid = nullptr;
    std::vector<int> m_fieldMap;
    int m_capacity = 0;
    bool m_inUpdateData = false;
    bool m_modified = false;
    bool m_columnsDefined = false;
    TField *m_textColorField = nullptr;
};

} // namespace kiv
