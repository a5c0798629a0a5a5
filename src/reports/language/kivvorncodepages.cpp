/*
 * Recodes text byte for byte through 256-entry tables: a key word is turned into a table index,
 * and that index picks the row through which the bytes of a copied text are mapped.
 */
#include "reports/language/kivvorncodepages.h"

#include <utility>

namespace kiv {

TEncodingToEncoding EncodingByName(std::string_view name)
{
    static constexpr std::pair<std::string_view, TEncodingToEncoding> kNames[] = {
        {"ANSI2DOS", eeAnsiToDOS},
        {"ANSI2KOI8R", eeAnsiToKoi8R},
        {"ANSI2KOI8U", eeAnsiToKoi8U},
        {"KOI8R2ANSI", eeKoi8RToAnsi},
        {"KOI8U2ANSI", eeKoi8UToAnsi},
        {"OEMDOS2ANSI", eeOemDosToAnsi},
    };
    const AnsiString upper = cp1251UpperCase(name, Cp1251Case::Cyrillic);
    for (const auto &[text, kind] : kNames) {
        if (upper == text)
            return kind;
    }
    return eeAnsiToDOS;
}

AnsiString ConvertEncoding(std::string_view text, TEncodingToEncoding kind)
{
    AnsiString result(text);
    if (kind < 0 || kind >= kEncodingCount)
        return result;
    const auto &table = kVornCodeMatrix[static_cast<std::size_t>(kind)];
    // The unsigned cast matters: Cyrillic bytes lie above 127 and would be negative indexes where
    // char is signed.
    for (char &c : result)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return result;
}

} // namespace kiv
