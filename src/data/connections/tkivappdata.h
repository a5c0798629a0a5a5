#pragma once

#include "foundation/tcoobject.h"
#include "platform/core/interface.h"

namespace kiv {

// The process-wide connection facts, for modules that ask by interface.
class IXKIVGetAppData : public virtual IInterface
{
public:
    KIV_INTERFACE("{5968615D-80A3-41D9-9784-95B4B1B2C7AE}", IXKIVGetAppData)
    virtual bool GetAppServerActive() = 0;
    // Nothing in the system sets the two shared references: both are nil.
    virtual void *GetSharedReference1() = 0;
    // The application-server object; nil, since nothing registers one.
    virtual IInterface *GetAppServer() = 0;
    virtual IInterface *GetAppServerUnknown() = 0;
    virtual void *GetSharedReference2() = 0;
    // The logged-in user is the built-in privileged user; set by the login.
    virtual bool GetBuiltInPrivilegedUser() = 0;
    // The logged-in user is privileged; set by the login.
    virtual bool GetPrivilegedUser() = 0;
    // The server kind (0 not known, 1 SQL Server, 2 Oracle-type, 3 PostgreSQL).
    virtual int GetServerKind() = 0;
};

class TKIVAppData : public TCoObject, public IXKIVGetAppData
{
    KIV_CLASS(TKIVAppData, TCoObject)

public:
    static void describe(ClassBuilder<TKIVAppData> &c);

    bool GetAppServerActive() override;
    void *GetSharedReference1() override { return nullptr; }
    IInterface *GetAppServer() override { return nullptr; }
    IInterface *GetAppServerUnknown() override;
    void *GetSharedReference2() override { return nullptr; }
    bool GetBuiltInPrivilegedUser() override { return m_builtInPrivilegedUser; }
    bool GetPrivilegedUser() override { return m_privilegedUser; }
    int GetServerKind() override;

    void SetBuiltInPrivilegedUser(bool value) { m_builtInPrivilegedUser = value; }
    void SetPrivilegedUser(bool value) { m_privilegedUser = value; }

protected:
    TKIVAppData() = default;

private:
    bool m_builtInPrivilegedUser = false;
    bool m_privilegedUser = false;
};

// The one application-data object, made on first use.
TKIVAppData *AppData();
IXKIVGetAppData *GetAppData();
// Frees it (shut-down); the next request makes a new one.
void DoneAppData();

} // namespace kiv
