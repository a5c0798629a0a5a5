/*
 * Links a list of field descriptors to its data-set descriptor and works out that descriptor's
 * place in the line of list classes.
 */
#include "data/descriptors/tfielddesclist.h"

#include "data/descriptors/tdatasetdesc.h"
#include "data/descriptors/tlistdesc.h"

#include <iterator>

namespace kiv {

TPersistent *TFieldDescList::GetOwner() const
{
    return m_dataSetDesc;
}

std::uint8_t TFieldDescList::learnListDepth() const
{
    std::uint8_t depth = 0;
    if (m_dataSetDesc) {
        // From the list's class up, the first of the line met gives the depth.
        const ClassInfo *const line[] = {TLinkedListDesc::classInfo(), TViewedListDesc::classInfo(),
            TMovesListDesc::classInfo(), TListDesc::classInfo()};
        // For a class derived from TMovesListDesc the parent matches the third entry, giving 3.
        for (const ClassInfo *cls = m_dataSetDesc->ClassType(); cls && !depth;
             cls = cls->parent()) {
            for (std::uint8_t i = 0; i < std::size(line); ++i) {
                if (cls == line[i])
                    depth = std::uint8_t(i + 1);
            }
        }
    }
    // A 0 is cached too, as it differs from kUnknownDepth.
    m_listDepth = depth;
    return depth;
}

} // namespace kiv
