#pragma once

#include "platform/classes/tcollection.h"

namespace kiv {

class TObjectControl;
class TObjectDesc;

// The object controls bound to one descriptor, owned by it (but for those that their components
// own).
class TObjectControls : public TCollection
{
    KIV_CLASS(TObjectControls, TCollection)

public:
    TObjectDesc *Desc() const { return m_desc; }
    TObjectControl *GetControl(int index) const;
    TPersistent *GetOwner() const override;

protected:
    TObjectControls(TObjectDesc *desc, const ClassInfo *itemClass)
        : TCollection(itemClass)
        , m_desc(desc)
    { }

    // Controls owned by their components leave the collection; the rest go with it.
    void runDestruction() override;

private:
    TObjectDesc *m_desc;
};

} // namespace kiv
