/*
 * Builds 256-byte recoding tables from a text file of table definitions and substitutes. readSpecs
 * parses the whole file into Spec records before composeTables makes the first table, so a
 * malformed line stops the work early. compose then fills a table from the substitutes, iconv and
 * the table's rule, while a "same" table is copied from one built before it. Errors leave as
 * std::runtime_error, and no partial list is returned.
 */
#include "codepagecomposer.h"

#include <fstream>
#include <iconv.h>
#include <map>
#include <sstream>
#include <stdexcept>

namespace kivcodepages {

namespace {

// What a byte becomes when neither a substitute nor iconv settles it: itself, the table's
// unmappedByte, or an error.
enum class Unmapped { Keep, Byte, Listed };

struct Spec
{
    std::string name;
    std::string from;
    std::string to;
    std::string sameAs;
    Unmapped unmapped = Unmapped::Keep;
    unsigned char unmappedByte = 0;
    std::map<int, unsigned char> deviations;
};

[[noreturn]] void fail(int line, const std::string &why)
{
    throw std::runtime_error("codepages line " + std::to_string(line) + ": " + why);
}

int hexByte(const std::string &text, int line)
{
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used, 16);
    } catch (const std::exception &) {
        fail(line, "not a byte: " + text);
    }
    // stoi stops quietly at the first character it cannot use, so used must reach the end: "4G"
    // gives 4 with used = 1 and is refused. The size test demands two characters, so "041" and "4"
    // fail too.
    if (used != text.size() || text.size() != 2 || value < 0 || value > 255)
        fail(line, "not a byte: " + text);
    return value;
}

void readTableLine(std::istringstream &words, std::vector<Spec> &specs, int line)
{
    Spec spec;
    std::string rule;
    words >> spec.name >> spec.from >> spec.to;
    if (spec.from == "same") {
        spec.sameAs = spec.to;
    } else if (words >> rule) {
        if (rule == "keep")
            spec.unmapped = Unmapped::Keep;
        else if (rule == "listed")
            spec.unmapped = Unmapped::Listed;
        else {
            spec.unmapped = Unmapped::Byte;
            spec.unmappedByte = static_cast<unsigned char>(hexByte(rule, line));
        }
    } else {
        fail(line, "a table needs a rule for unmapped characters");
    }
    specs.push_back(spec);
}

void readDeviationLine(const std::string &text, std::vector<Spec> &specs, int line)
{
    // A substitute belongs to the table line last read, so one must precede it, and a "same" table
    // takes none of its own.
    if (specs.empty() || !specs.back().sameAs.empty())
        fail(line, "a substitute outside a composed table");
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        fail(line, "expected \"TT: SS ...\"");
    const auto target = static_cast<unsigned char>(hexByte(text.substr(0, colon), line));
    std::istringstream sources(text.substr(colon + 1));
    std::string source;
    while (sources >> source) {
        // One line can send several bytes to one target: "3F: 80 81" maps both 80 and 81 to 3F.
        const int byte = hexByte(source, line);
        if (byte < 0x80)
            fail(line, "bytes below 80 are never changed");
        if (!specs.back().deviations.emplace(byte, target).second)
            fail(line, "byte " + source + " listed twice");
    }
}

std::vector<Spec> readSpecs(const std::string &fileName)
{
    std::ifstream in(fileName);
    if (!in)
        throw std::runtime_error("cannot read " + fileName);
    std::vector<Spec> specs;
    std::string text;
    // The count advances for blank and comment lines too, so messages give the line's true place
    // in the file.
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string first;
        words >> first;
        if (first == "table")
            readTableLine(words, specs, line);
        else
            readDeviationLine(text, specs, line);
    }
    return specs;
}

class Converter
{
public:
    Converter(const std::string &from, const std::string &to)
        : m_cd(iconv_open(to.c_str(), from.c_str()))
    {
        // iconv_open signals failure with -1, not null. Throwing from the constructor means the
        // destructor does not run, so iconv_close never gets the bad descriptor.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv knows no " + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // The one byte the character becomes, or -1 when the target has no such character.
    int convert(unsigned char byte)
    {
        // Returns the descriptor to its initial state, so that no byte's result depends on the one
        // converted before it.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        char out[8];
        char *inPtr = &in;
        char *outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof(out);
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return -1;
        if (outPtr - out != 1)
            return -1;
        // The cast keeps bytes from 80 up positive; as a signed char, FF would equal the -1 that
        // means no counterpart.
        return static_cast<unsigned char>(out[0]);
    }

private:
    iconv_t m_cd;
};

Table compose(const Spec &spec)
{
    Table table {};
    Converter converter(spec.from, spec.to);
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        // The order sets the precedence: bytes below 80 stay themselves without asking iconv, a
        // listed substitute beats iconv's answer, and the rule for unmapped characters applies
        // only when both have nothing.
        if (byte < 0x80) {
            table[b] = b;
        } else if (const auto listed = spec.deviations.find(byte);
                   listed != spec.deviations.end()) {
            table[b] = listed->second;
        } else if (const int converted = converter.convert(b); converted >= 0) {
            table[b] = static_cast<unsigned char>(converted);
        } else if (spec.unmapped == Unmapped::Keep) {
            table[b] = b;
        } else if (spec.unmapped == Unmapped::Byte) {
            table[b] = spec.unmappedByte;
        } else {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02X", byte);
            throw std::runtime_error(spec.name + ": no substitute for byte " + hex);
        }
    }
    return table;
}

} // namespace

std::vector<NamedTable> composeTables(const std::string &deviationsFile)
{
    std::vector<NamedTable> tables;
    for (const Spec &spec : readSpecs(deviationsFile)) {
        NamedTable named {spec.name, spec.from, spec.to, {}, {}};
        for (const auto &deviation : spec.deviations)
            named.listed[static_cast<std::size_t>(deviation.first)] = true;
        if (spec.sameAs.empty()) {
            named.bytes = compose(spec);
        } else {
            bool found = false;
            // Only tables already built are searched, so a "same" line must follow the table it
            // names. The copy brings that table's pages and listed marks along; just the name is
            // replaced.
            for (const NamedTable &earlier : tables) {
                if (earlier.name == spec.sameAs) {
                    named = earlier;
                    named.name = spec.name;
                    found = true;
                }
            }
            if (!found)
                throw std::runtime_error(spec.name + ": no earlier table " + spec.sameAs);
        }
        tables.push_back(named);
    }
    return tables;
}

} // namespace kivcodepages
