#pragma once

#include "foundation/kivdbintf.h"
#include "platform/classes/tinterfacedobject.h"

namespace kiv {

// The factory behind the root environment's IrDataSets: every data set the system makes by
// kind comes from here, of the class the data layer registers for the kind (none in an
// application-server mode). A list component as the second argument asks for that list's
// lookup data set, which the lookup keeper serves. A kind without a class answers nil.
class TDataSetFactory : public TInterfacedObject, public IrDataSets
{
    KIV_CLASS(TDataSetFactory, TInterfacedObject)

public:
    static void describe(ClassBuilder<TDataSetFactory> &c);

    TDataSet *CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner) override;

protected:
    TDataSetFactory() = default;
};

class TKIVLookup;

// The process's lookup keeper, made on first need: owned by the application's main form, or by
// the list registry while there is none.
TKIVLookup *EnsureLookupKeeper();

// Stores a factory in the root environment unless one is there (start-up).
void InstallDataSetFactory();

} // namespace kiv
