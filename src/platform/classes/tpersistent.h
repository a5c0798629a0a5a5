#pragma once

#include "platform/classes/tobject.h"

namespace kiv {

class TFiler;

// An object that can copy itself from another (Assign) and be streamed.
class TPersistent : public TObject
{
    KIV_CLASS(TPersistent, TObject)

public:
    // Copies from `source`: the source's AssignTo decides; raises EConvertError naming both
    // classes when neither side knows the other.
    virtual void Assign(TPersistent *source);
    // "Owner.Path.ClassName" for the inspector and messages.
    virtual QString GetNamePath() const;
    virtual TPersistent *GetOwner() const;
    // Custom data written and read beside the published properties.
    virtual void DefineProperties(TFiler *filer);

protected:
    TPersistent() = default;

    virtual void AssignTo(TPersistent *dest);
    [[noreturn]] void AssignError(TPersistent *source) const;
};

} // namespace kiv
