#pragma once

#include "data/datasets/kivdshelpers.h"
#include "platform/db/tdataset.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/modules/kivobjdm.h"

namespace kiv::shelltest {

// The tree node `node` of the logged-in demo in an "ObjDM" of the last root, as the rights
// modules read it; empty without a root.
inline OwnedPtr<TObjDM> DemoNodeObject(int node)
{
    using namespace Qt::StringLiterals;
    TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
    if (!root)
        return OwnedPtr<TObjDM> {};
    OwnedPtr<TObjDM> objects {TObjDM::Create(root)};
    TDataSet *table = objects->ObjTable();
    SetDataSetListID(table, u"дерево_элемент"_s);
    SetProcParamsOf(table, u":Ident, :FILTER, :TOP, :ID"_s);
    SetParamValue(table, u"Ident"_s, node, ftInteger);
    table->Open();
    return objects;
}

} // namespace kiv::shelltest
