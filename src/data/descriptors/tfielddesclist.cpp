#include "data/descriptors/tfielddesclist.h"

#include "data/descriptors/tdatasetdesc.h"

namespace kiv {

TPersistent *TFieldDescList::GetOwner() const
{
    return m_dataSetDesc;
}

} // namespace kiv
