/*
 * Turns a token into a Variant; a number stays a string of digits.
 */
#include "script/compiler/ttoken.h"

namespace kiv {

Variant TToken::Value() const
{
    if (Code < tkIdent)
        return Variant(0);
    return Variant(Text.toString());
}

} // namespace kiv
