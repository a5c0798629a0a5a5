#pragma once

#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"

#include <utility>
#include <vector>

namespace kiv::hostingtest {

using namespace Qt::StringLiterals;

// A stored script table in memory that puts its rows back on every open, as a query would.
class TAppScriptTable : public TMemDataSet
{
    KIV_CLASS(TAppScriptTable, TMemDataSet)

public:
    std::vector<std::pair<QString, QString>> rows;

protected:
    using TMemDataSet::TMemDataSet;
    void DoAfterOpen() override
    {
        for (const auto &[name, text] : rows) {
            Append();
            FieldByName(u"ROOTID"_s)->SetAsString(name);
            FieldByName(u"SCRIPT"_s)->SetAsString(text);
            Post();
        }
        TMemDataSet::DoAfterOpen();
    }
};

// A script table owned by the owner, with the rows (name, text).
inline TAppScriptTable *scriptTable(
    TComponent *owner, std::vector<std::pair<QString, QString>> rows)
{
    TAppScriptTable *data = TAppScriptTable::Create(owner);
    data->FieldDefs()->Add(u"ROOTID"_s, ftString, 40);
    data->FieldDefs()->Add(u"SCRIPT"_s, ftMemo, 0);
    data->rows = std::move(rows);
    return data;
}

} // namespace kiv::hostingtest
