#pragma once

#include <array>
#include <string>
#include <vector>

// Composes the report engine's recoding tables from the system's iconv and the deviations file
// (codepages.txt beside this file). Shared by the generator and by the test that recomputes the
// committed tables; it needs nothing but the C++ library and iconv.
namespace kivcodepages {

using Table = std::array<unsigned char, 256>;

struct NamedTable
{
    std::string name;
    std::string from; // iconv's names of the two pages
    std::string to;
    Table bytes {};
    std::array<bool, 256> listed {}; // bytes the file sets, whatever iconv says
};

// Every table of the file, in its order. Raises std::runtime_error naming the line for a
// malformed file, a source byte listed twice, an encoding iconv does not know, or (in a "listed"
// table) a character without a counterpart that has no substitute.
std::vector<NamedTable> composeTables(const std::string &deviationsFile);

} // namespace kivcodepages
