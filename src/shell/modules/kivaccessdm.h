#pragma once

#include "shell/modules/kivadm.h"

namespace kiv {

class TDataSet;
class TKIVDataSource;

// The rights of the object window's object: its users, a user's operations and where the setting
// of the current operation comes from. The database decides what it lists and what it stores.
class TCompAccessDM : public TActionDM
{
    KIV_CLASS(TCompAccessDM, TActionDM)

public:
    static void describe(ClassBuilder<TCompAccessDM> &c);

    TKIVDataSource *UserDS = nullptr;
    TKIVDataSource *OperDS = nullptr;
    TKIVDataSource *OneOperDS = nullptr;

    // Nil without a data-set factory.
    TDataSet *UserTable() const { return m_userTable; }
    TDataSet *OperTable() const { return m_operTable; }
    TDataSet *OneOperTable() const { return m_oneOperTable; }

    // The operations' actions do nothing: rights are changed by clicks on the flags.
    void OperIAExecute(TObject *sender);
    void OperEAExecute(TObject *sender);
    void OperDAExecute(TObject *sender);

    // The user the operations list shows until the users' list drives it.
    static constexpr int kNoUser = -49999739;

protected:
    using TActionDM::TActionDM;

    void Init() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TDataSet *m_userTable = nullptr;
    TDataSet *m_operTable = nullptr;
    TDataSet *m_oneOperTable = nullptr;
};

} // namespace kiv
