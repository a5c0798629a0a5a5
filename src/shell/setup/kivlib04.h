#pragma once

#include "shell/setup/kivdatasets.h"

namespace kiv {

// A setup descriptor table of an alias. Before opening it reads the table's "_V" view where the
// server has one (SQL Server: when the catalogue lists "SETUP_<table>_V"; Oracle and PostgreSQL:
// always); after opening it loads its descriptors and resolves the links of every list. After
// closing the table name is the one it was given.
class TKIVDescTable : public TDescTable
{
    KIV_CLASS(TKIVDescTable, TDescTable)

public:
    // What the open table loads into the list registry; nothing here.
    virtual void LoadDescriptors() { }

    // The catalogue query that asks SQL Server whether the table's view exists.
    static QString ViewProbeText(const QString &tableName);

protected:
    using TDescTable::TDescTable;

    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;

private:
    bool viewExists(const QString &tableName);

    // The name given before the view's suffix was added while open.
    QString m_givenName;
    bool m_viewChosen = false;
};

// LISTS: the list descriptors.
class TKIVListsTable : public TKIVDescTable
{
    KIV_CLASS(TKIVListsTable, TKIVDescTable)

public:
    void LoadDescriptors() override;

protected:
    using TKIVDescTable::TKIVDescTable;
};

// LISTFLD: the property descriptors of the lists.
class TKIVListFieldsTable : public TKIVDescTable
{
    KIV_CLASS(TKIVListFieldsTable, TKIVDescTable)

public:
    void LoadDescriptors() override;

protected:
    using TKIVDescTable::TKIVDescTable;
};

} // namespace kiv
