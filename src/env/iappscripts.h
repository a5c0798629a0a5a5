#pragma once

#include "platform/core/interface.h"

namespace kiv {

class TDataSet;

// The script sources and package scripts of the application object, answered by the object in
// the IrApp slot beside IrApp itself.
class IrAppScripts : public virtual IInterface
{
public:
    KIV_INTERFACE("{9960B932-3ADA-4893-8A97-125176E3FC95}", IrAppScripts)
    // Registers the open data set (rows ROOTID and SCRIPT) as a source of stored scripts; the
    // data set is not taken over.
    virtual void AddScriptDataSet(TDataSet *dataSet) = 0;
    // Forgets the source over the data set; nothing when none is registered.
    virtual void RemoveScriptDataSet(TDataSet *dataSet) = 0;
    // Compiles the package scripts (names beginning with ":") of every source.
    virtual void CompilePackages() = 0;
};

} // namespace kiv
