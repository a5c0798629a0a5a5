#pragma once

#include "platform/core/codepage.h"

#include <array>
#include <string_view>

namespace kiv {

// Byte-for-byte recoding between the Windows Cyrillic page ("ANSI", 1251) and the older Cyrillic
// pages, as report key text asks for it. The tables follow the published pages with the
// engine's own substitutes for characters a page lacks (tools/codepages.txt).
enum TEncodingToEncoding : int {
    eeAnsiToKoi8R,
    eeAnsiToKoi8U,
    eeAnsiToDOS,
    eeKoi8RToAnsi,
    eeKoi8UToAnsi,
    eeOemDosToAnsi,
    eeIsoToAnsi,
};
inline constexpr int kEncodingCount = 7;

using TCodeMatrix = std::array<std::array<unsigned char, 256>, kEncodingCount>;
// Generated data (kivvorncodematrix.cpp).
extern const TCodeMatrix kVornCodeMatrix;

// "ANSI2DOS", "ANSI2KOI8R", "ANSI2KOI8U", "KOI8R2ANSI", "KOI8U2ANSI", "OEMDOS2ANSI" in any case;
// any other name, the empty one included, gives eeAnsiToDOS. No name gives eeIsoToAnsi.
TEncodingToEncoding EncodingByName(std::string_view name);
// A copy of the same length; an out-of-range kind leaves the text as it is.
AnsiString ConvertEncoding(std::string_view text, TEncodingToEncoding kind);

} // namespace kiv
