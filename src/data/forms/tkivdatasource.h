#pragma once

#include "foundation/kivdbintf.h"
#include "platform/db/tdatasource.h"

#include <memory>
#include <vector>

namespace kiv {

class TAction;

// The data source of the system's forms: it keeps its data set open only while controls are
// linked to it, and answers the data actions from the data set's permission together with the
// form's delete, edit and insert actions.
class TKIVDataSource : public TDataSource, public IDataActions
{
    KIV_CLASS(TKIVDataSource, TDataSource)

public:
    static void describe(ClassBuilder<TKIVDataSource> &c);

    TAction *DeleteAction() const { return m_deleteAction; }
    void SetDeleteAction(TAction *action) { setAction(m_deleteAction, action); }
    TAction *EditAction() const { return m_editAction; }
    void SetEditAction(TAction *action) { setAction(m_editAction, action); }
    TAction *InsertAction() const { return m_insertAction; }
    void SetInsertAction(TAction *action) { setAction(m_insertAction, action); }

    // Nil is not added. The data set is open exactly while controls are linked.
    void AddControl(TComponent *control);
    void RemoveControl(TComponent *control);
    void LinkControl(TComponent *control, bool link);
    int ControlCount() const { return m_controls ? int(m_controls->size()) : 0; }
    bool HasControl(const TComponent *control) const;

    // The data set's permission, then the matching action: nil counts as available, otherwise
    // it is updated and must then be enabled and visible.
    bool CanDelete() override;
    bool CanEdit() override;
    bool CanInsert() override;

protected:
    explicit TKIVDataSource(TComponent *owner)
        : TDataSource(owner)
    { }

    // A freed control leaves the list; the data set stays as it is.
    void Notification(TComponent *component, TOperation operation) override;

private:
    void setAction(TAction *&slot, TAction *action);
    void applyActive();
    static bool actionAvailable(TAction *action);

    std::unique_ptr<std::vector<TComponent *>> m_controls;
    TAction *m_deleteAction = nullptr;
    TAction *m_editAction = nullptr;
    TAction *m_insertAction = nullptr;
};

// Nothing for a source that is nil or not a TKIVDataSource.
void AddDataSourceControl(TDataSource *source, TComponent *control);
void RemoveDataSourceControl(TDataSource *source, TComponent *control);
void LinkDataSourceControl(TDataSource *source, TComponent *control, bool link);

// The data layer's widget-bound classes, for stored forms and scripts; the unregistration takes
// them out of the class registry again (the script host goes with its own shut-down).
void RegisterDataFormsClasses();
void UnregisterDataFormsClasses();

} // namespace kiv
