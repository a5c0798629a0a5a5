#pragma once

#include "data/bindings/ilistcontrol.h"
#include "data/bindings/tdblistcontrol.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"

#include <optional>
#include <vector>

namespace kiv {

class TKIVSearchObject;
class TPropControl;

// The list control of the program's list data sets: lets the work window that owns the data set
// choose its list, copies records, answers the key fields, stored searches and lookups of its
// list, and stands for the data set towards scripts (IrListControl).
class TListControl : public TDBListControl,
                     public IListControl,
                     public ISearchDataSet,
                     public IrRunner
{
    KIV_CLASS(TListControl, TDBListControl)

public:
    static void describe(ClassBuilder<TListControl> &c);

    // Stripped from data-set names when the work window's lists are looked up by name.
    const QString &NameSuffix() const { return m_nameSuffix; }
    TComponent *AttachedComponent() const { return m_attached.get(); }
    // Kept weakly; a component standing for a property sets that property's second flag.
    void AttachComponent(TComponent *component);

    // Lets the work window choose the list; with MasterListActive false the data set closes.
    bool SelectList(const QString &name) override;
    // The bound list; when none is bound the work window's choice is bound first.
    TListDesc *GetListDesc();
    void AppendCopy();
    void InsertCopy();
    bool GetCopyDataInProgress() const override;
    // The list's key fields, else the longest key fields of its links; else the default name
    // (closed data set or a field of that name) or the first field's name.
    QString DefaultKeyFields(const QString &defaultName);
    void ClearLookupCache();
    // The list's current stored search when its searches are kept or taken by default; its
    // text becomes the search text.
    TKIVSearchObject *CurrentSearch();
    // Calculated fields of properties show the property's default value. Runs for every row
    // calculated: the calculated fields and their property controls are found once and again only
    // after the data set's fields, layout, properties or state change. `calculating`, the data
    // set calling when it is the control's own, spares finding it by class on every row.
    void CalcFields(TDataSet *calculating = nullptr);
    // Not null, allowed by the base rule, and not a property that is a custom field.
    bool CanCopyField(TField *field) override;

    void DataEvent(TDataEvent event, std::intptr_t info) override;

    // ISearchDataSet.
    QString GetSearchText() override { return m_searchText; }
    void SetSearchText(const QString &text) override { m_searchText = text; }
    // A list control runs no object scripts: the result stays Unassigned.
    void RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field) override;

    // IrListControl through a companion (its list answer never chooses a list); IrListDesc and
    // IListDesc from the bound list only when it has a component, nil otherwise.
    HRESULT QueryInterface(const InterfaceId &id, void **object) override;

protected:
    explicit TListControl(TComponent *dataSet, const QString &nameSuffix = QString());

    TListDesc *ListForSourceLink() override;

private:
    class Companion final : public IrListControl
    {
    public:
        explicit Companion(TListControl *control)
            : m_control(control)
        { }
        HRESULT QueryInterface(const InterfaceId &id, void **object) override;
        TField *FieldByName(const QString &name) override;
        TField *FindField(const QString &name) override;
        IrListDesc *GetListDesc() override;
        int GetScrollDistance() override;
        void AttachComponent(TComponent *component) override;
        bool HasListDesc() override;
        void AppendCopy() override;
        void InsertCopy() override;
        TObject *GetControl() override;
        IrListDesc *ChooseListDesc() override;

    private:
        TListControl *m_control;
    };
    enum class CopyPlace { Append, Insert };

    void copyRecord(CopyPlace place);
    void followLink();
    QString chooseListName(IrAppRoot *root);
    IrAppRoot *workWindowRoot() const;
    IrListDesc *boundListIntf() const;
    void findCalcProps(TDataSet *dataSet);

    QString m_nameSuffix;
    QString m_searchText;
    WeakRef<TComponent> m_attached;
    std::optional<std::vector<TKIVSavedField>> m_copyValues;
    Companion m_companion {this};
    // Choosing a list may follow the source link, which asks for the list again.
    bool m_choosing = false;
    // The calculated fields of the data set with their property controls (nil for a field with
    // none); the property itself is read on every row, as it may be rebound at any time.
    struct CalcProp
    {
        TField *field;
        WeakRef<TPropControl> control;
    };
    std::vector<CalcProp> m_calcProps;
    WeakRef<TDataSet> m_calcPropsOf;
    int m_calcPropsFieldCount = -1;
    bool m_calcPropsKnown = false;
};

} // namespace kiv
