/*
 * Notifies listeners through OnChange when a picture's transparency flag really changes, not on
 * repeated sets.
 */
#include "platform/forms/graphics/tgraphic.h"

namespace kiv {

void TGraphic::SetTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    Changed();
}

void TGraphic::Changed()
{
    OnChange(this);
}

} // namespace kiv
