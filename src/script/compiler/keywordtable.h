#pragma once

#include <QStringView>

#include <cstdint>
#include <span>

namespace kiv {

struct TKeyword
{
    QStringView Name; // as registered; matched ignoring the case of A-Z only
    std::int32_t Code;
};

// The reserved words of the script language in the order of their codes. None of them can name
// anything, not even those the compiler gives no meaning.
std::span<const TKeyword> KeywordTable();

// The keyword's code, 0 when the word is not reserved. Case matters only for non-ASCII
// characters: a keyword is plain ASCII.
std::int32_t KeywordCode(QStringView word);

} // namespace kiv
