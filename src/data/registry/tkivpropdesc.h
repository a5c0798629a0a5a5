#pragma once

#include "data/datasets/tkivstringfield.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "foundation/tcoitemcomponent.h"

#include <utility>
#include <vector>

namespace kiv {

class TDataSet;
class TField;

// The LISTFLD columns a property row may read, each looked up by name (any case) once per data
// set rather than once per value; nil for a column the data set lacks.
class TKIVPropColumns
{
public:
    explicit TKIVPropColumns(TDataSet *dataSet);
    // The column at a place of the loader's own column list.
    TField *field(int index) const { return m_fields[std::size_t(index)].field(); }
    // Its text in the current row (AsString; empty without the column), shared with earlier
    // rows of an equal text.
    QString text(int index) const
    {
        return m_fields[std::size_t(index)].sharedText(m_shared[std::size_t(index)]);
    }
    // The same made by `convert` from the text as read, once per distinct text.
    template<class Convert> QString text(int index, Convert &&convert) const
    {
        return m_fields[std::size_t(index)].sharedText(
            m_shared[std::size_t(index)], std::forward<Convert>(convert));
    }
    // The row's field name (FIELDNAME), shared as text() is.
    QString name() const;
    // The same without a copy where one can be spared (see TTextColumn::view).
    QStringView view(int index, QString &held) const
    {
        return m_fields[std::size_t(index)].view(held);
    }

private:
    std::vector<TTextColumn> m_fields;
    // Per column: the texts read so far, so that a text repeated across lists (a field name, a
    // caption, a hint) is one string.
    mutable std::vector<TSharedTexts> m_shared;
};

// The component of one property, a child of its list's component in stored forms.
class TKIVPropDesc : public TCoItemComponent
{
    KIV_CLASS(TKIVPropDesc, TCoItemComponent)

public:
    static void describe(ClassBuilder<TKIVPropDesc> &c);

    TPropDesc *ObjectDesc() const;
    TLinkDesc *GetLink() const;
    // Takes over the given link's settings.
    void SetLink(TLinkDesc *link);

    // Write-only settings for stored forms; nothing without a property.
    void SetDisplayWidth(int width);
    void SetVisible(bool visible);
    void SetPropertyVisible(bool visible);
    void SetFieldCaption(const QString &caption);
    void SetDisplayLabel(const QString &label);
    void SetDisplayFormat(const QString &format);
    void SetEditFormat(const QString &format);
    void SetCustomField(bool custom);
    void SetSelfFieldName(const QString &name);

    // Applies the LISTFLD row the data set stands on to the property.
    void ReadPropRow(TDataSet *dataSet);
    // The same with the data set's columns looked up already; they must be that data set's.
    void ReadPropRow(const TKIVPropColumns &columns);

    // A child of its list component in stored forms.
    bool HasParent() const override { return true; }
    // A list component's Props.
    TCoCollection *GetParentCollection(TComponent *parent) override;
    // Joins the list component: owned by it unless a list component owns it already, a custom
    // field when the list names it, and the last index when it has none.
    void SetParentComponent(TComponent *parent) override;
    void SetName(const QString &name) override;
    // A list component inserted anywhere in the registry is not the parent of a property that
    // already belongs to a list.
    void Notification(TComponent *component, TOperation operation) override;
    void Loaded() override;
    // Entries the component does not publish go to the property, its link, its default view.
    void DefineProperties(TFiler *filer) override;

protected:
    // The descriptor is assigned to the destination.
    void AssignTo(TPersistent *dest) override;

    explicit TKIVPropDesc(TComponent *owner)
        : TCoItemComponent(owner)
    { }

private:
    // A custom field when the list's CustomFields name it; never cleared here.
    void takeCustomFieldFrom(TListDesc *list);
};

// The required LISTFLD columns the data set lacks, ";"-separated; empty when it has them all.
QString MissingPropColumns(TDataSet *dataSet);

} // namespace kiv
