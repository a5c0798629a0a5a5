/*
 * Keeps one process-wide set of makers in a function-local static, which starts empty on first use
 * and therefore does not depend on initialization order.
 */
#include "controls/xkivformrefs.h"

namespace kiv {

namespace xkivformrefs {

TFormRefsFactory &factory()
{
    static TFormRefsFactory value;
    return value;
}

} // namespace xkivformrefs

const TFormRefsFactory &FormRefsFactory()
{
    return xkivformrefs::factory();
}

void setFormRefsFactory(TFormRefsFactory factory)
{
    xkivformrefs::factory() = std::move(factory);
}

} // namespace kiv
