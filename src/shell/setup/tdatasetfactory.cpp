/*
 * Routes data set requests: a list descriptor goes to the process's lookup keeper, another request
 * to the class registered for its kind, or to nil without one.
 */
#include "shell/setup/tdatasetfactory.h"

#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivlookup.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"

namespace kiv {

void TDataSetFactory::describe(ClassBuilder<TDataSetFactory> &c)
{
    c.implements<IrDataSets>();
}

TDataSet *TDataSetFactory::CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner)
{
    if (list && list->InheritsFrom(TKIVListDesc::classInfo()))
        return EnsureLookupKeeper()->GetLookupDataSet(list);
    const ClassInfo *cls = DataSetClassOf(kind);
    return cls ? static_cast<TDataSet *>(cls->create(owner)) : nullptr;
}

TKIVLookup *EnsureLookupKeeper()
{
    // A keeper that exists is returned as it is; the owner below is chosen only for a new one.
    if (TKIVLookup *keeper = LookupKeeper())
        return keeper;
    TComponent *owner = Application() ? Application()->MainForm() : nullptr;
    if (!owner)
        owner = DescLists();
    return TKIVLookup::Create(owner);
}

void InstallDataSetFactory()
{
    // Without a root environment the call does nothing, so it has to follow the making of that
    // environment.
    if (RootEnv() && !RootEnv()->service<IrDataSets>())
        RootEnv()->SetDataSets(std::shared_ptr<IrDataSets>(MakeShared<TDataSetFactory>()));
}

} // namespace kiv
