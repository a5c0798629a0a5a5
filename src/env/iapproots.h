#pragma once

#include "platform/core/interface.h"
#include "platform/core/variant.h"

#include <QString>

namespace kiv {

class TComponent;
class TObject;

// The roots (work windows and scenarios) of the application object, answered by the object in
// the IrApp slot beside IrApp itself.
class IrAppRoots : public virtual IInterface
{
public:
    KIV_INTERFACE("{6C1D9B52-3E07-4A8F-B2D4-7F15A0C93E61}", IrAppRoots)
    // Creates and runs a new root owned by `owner` whose form is built from the stored script
    // `formScript` around the list `listId`; `master` is the master source or node (may be nil).
    virtual Variant OpenRoot(
        TComponent *owner, const QString &formScript, const QString &listId, TObject *master)
        = 0;
    // The newest root; nil when none is open. Freeing it closes its window.
    virtual TObject *GetLastRoot() = 0;
};

} // namespace kiv
