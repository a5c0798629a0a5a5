/*
 * Hands out a collection's items as text formats; the cast relies on the collection's item class.
 */
#include "controls/text/ttextformats.h"

#include "controls/text/ttextformat.h"

namespace kiv {

TTextFormats::TTextFormats(const ClassInfo *itemClass)
    : TNamedCollection(itemClass)
{ }

TTextFormat *TTextFormats::Items(int index) const
{
    return static_cast<TTextFormat *>(ItemAt(index));
}

} // namespace kiv
