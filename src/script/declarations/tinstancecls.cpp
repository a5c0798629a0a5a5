/*
 * Answers a class's parent from its weak link, leaving the inherited lookup to decide when that
 * link yields null.
 */
#include "script/declarations/tinstancecls.h"

namespace kiv {

TCls *TInstanceCls::GetClsParent() const
{
    TCls *parent = m_parent.get();
    return parent ? parent : inherited::GetClsParent();
}

} // namespace kiv
