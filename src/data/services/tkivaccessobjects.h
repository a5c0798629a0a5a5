#pragma once

#include "data/services/tkivaccessobject.h"
#include "foundation/kivdbintf.h"
#include "foundation/tcolist.h"

#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class TComponent;
class TDataSet;
class ClassInfo;

// What only the control layer knows about a control: its form (the nearest parent form) and the
// caption of its access context. The data layer walks no controls; the control layer installs
// the hook at start-up. Without it a control has no form and every question answers "allowed".
struct TAccessControlHook
{
    std::function<TComponent *(TComponent *control)> formOf;
    std::function<QString(TComponent *control)> parentCaptionOf;
};
void SetAccessControlHook(TAccessControlHook hook);
const TAccessControlHook &AccessControlHook();

// The access-rights registry: an ordered list of records it owns. Created empty, so every question
// answers "allowed" until the session's records are loaded (`LoadAccessRecords`).
class TKIVAccessObjects : public TCoList, public IAccessObjects
{
    KIV_CLASS(TKIVAccessObjects, TCoList)

public:
    static void describe(ClassBuilder<TKIVAccessObjects> &c);
    ~TKIVAccessObjects() override;

    // Takes ownership.
    TKIVAccessObject *AddRecord(std::unique_ptr<TKIVAccessObject> record);
    int RecordCount() const { return int(m_records.size()); }
    TKIVAccessObject *RecordAt(int index) const { return m_records[size_t(index)].get(); }
    // Puts these records in place of all held ones.
    void ReplaceRecords(std::vector<std::unique_ptr<TKIVAccessObject>> records);

    TKIVAccessObject *FindRecord(TComponent *control, const QString &text, int kind) override;
    bool IsAllowed(TComponent *control, const QString &text, int kind) override;
    TKIVAccessObject *FindChild(TKIVAccessObject *parent, const QString &text, int kind) override;
    bool IsAllowedInContext(TComponent *control, const QString &text, int kind) override;
    bool IsAllowedByText(
        const QString &context, const QString &text, int controlCode, int kind) override;

    // Lower lies directly below Upper, or below a record that lies below Upper.
    bool IsBelow(const TKIVAccessObject *upper, const TKIVAccessObject *lower) const;

private:
    TKIVAccessObject *first(const std::function<bool(const TKIVAccessObject &)> &test) const;
    bool isBelow(const TKIVAccessObject *upper, const TKIVAccessObject *lower, int depth) const;

    std::vector<std::unique_ptr<TKIVAccessObject>> m_records;
};

// The columns a list of access records answers, in record order.
inline constexpr const char16_t *kAccessRecordColumns[]
    = {u"FORMID", u"KIND", u"ALLOWED", u"ID", u"PARENTID", u"CONTROLCODE", u"TEXT"};
// Reads every row of the open data set as a record (NULL numbers read 0, a NULL ALLOWED denies,
// a NULL TEXT matches nothing) and puts them in place of the registry's records. A missing column
// raises EDatabaseError and leaves the registry as it was.
void LoadAccessRecords(TKIVAccessObjects &registry, TDataSet *rows);

// The form's identifier through IXKIVClientForm; 0 without it.
int FormIDOf(TComponent *form);
// The access code of the control through IAccessControl; 0 without it.
int ControlCodeOf(TComponent *control);
// The control classes whose captions name an access context (filled by the access-aware
// controls at start-up).
std::vector<const ClassInfo *> &AccessContainerClasses();

} // namespace kiv
