/*
 * Makes data sets by kind from the classes the data layer registers; a request with a list
 * descriptor is answered with nil.
 */
#include "shell/tdatasetfactory.h"

#include "data/datasets/datasetclasses.h"
#include "data/registry/tkivdatalistdesc.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"

namespace kiv {

void TDataSetFactory::describe(ClassBuilder<TDataSetFactory> &c)
{
    c.implements<IrDataSets>();
}

TDataSet *TDataSetFactory::CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner)
{
    if (list && list->InheritsFrom(TKIVListDesc::classInfo()))
        return nullptr;
    const ClassInfo *cls = DataSetClassOf(kind);
    // The cast is unchecked: it relies on DataSetClassOf naming only TDataSet descendants.
    return cls ? static_cast<TDataSet *>(cls->create(owner)) : nullptr;
}

void InstallDataSetFactory()
{
    // Does nothing before the root environment exists, and keeps a factory already stored there.
    if (RootEnv() && !RootEnv()->service<IrDataSets>())
        RootEnv()->SetDataSets(std::shared_ptr<IrDataSets>(MakeShared<TDataSetFactory>()));
}

} // namespace kiv
