#include "data/tfielddesclist.h"

#include "data/tdatasetdesc.h"

namespace kiv {

TPersistent *TFieldDescList::GetOwner() const
{
    return m_dataSetDesc;
}

} // namespace kiv
