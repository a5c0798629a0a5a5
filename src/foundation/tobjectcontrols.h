#pragma once

#include "platform/classes/tcollection.h"

namespace kiv {

class TObjectControl;
class TObjectDesc;

// The object controls bound to one descriptor, owned by it.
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

private:
    TObjectDesc *m_desc;
};

} // namespace kiv
