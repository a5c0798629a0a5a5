#pragma once

#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "platform/db/tdataset.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/modules/kivobjdm.h"

#include <functional>

namespace kiv::shelltest {
using namespace Qt::StringLiterals;

// The program logged in over the demo's document flow: document 1 ("ВХ-1") in "Регистрация"
// with its recipients, attachment and base document; document 2 ("ВХ-2") waiting for the flow's
// administrator.
class DocFlowRun : public DemoLoginRun
{
protected:
    // Runs the steps logged in; an exception the steps raise fails the test with its text.
    void runCard(const std::function<void()> &steps)
    {
        runLoggedIn([&](TBrowForm *) {
            try {
                steps();
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        });
    }

    // An "ObjDM" of the last root over `list`, standing on the row whose "ID" is `id`.
    static OwnedPtr<TObjDM> objects(const QString &list, const QString &params, int id)
    {
        TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
        if (!root)
            return OwnedPtr<TObjDM> {};
        OwnedPtr<TObjDM> module {TObjDM::Create(root)};
        TDataSet *table = module->ObjTable();
        SetDataSetListID(table, list);
        SetProcParamsOf(table, params);
        if (params.contains(u":Ident"_s))
            SetParamValue(table, u"Ident"_s, id, ftInteger);
        table->Open();
        if (!table->Locate(u"ID"_s, id, {}))
            return OwnedPtr<TObjDM> {};
        return module;
    }
    static OwnedPtr<TObjDM> document(int id)
    {
        return objects(u"фп_документы"_s, u":FILTER, :ORDER"_s, id);
    }
};

} // namespace kiv::shelltest
