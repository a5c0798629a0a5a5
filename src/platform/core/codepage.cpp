/*
 * Converts between UTF-16 and five single-byte code pages, and changes the case of Windows-1251
 * bytes. Bytes below 0x80 are the same in every page and are copied; the upper half of each page
 * comes from constant tables indexed by the CodePage ordinal. Decoding reads those tables
 * directly, while encoding uses a table over all 16-bit characters, derived from the same
 * constants through a sorted reverse table. All derived tables are built on first use and only
 * read afterwards. Characters a page lacks are replaced and counted, not reported as errors.
 */
#include "platform/core/codepage.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace kiv {

namespace {

using HighHalf = std::array<char16_t, 128>;

// Characters of bytes 0x80-0xFF, in the order of CodePage.
constexpr std::array<HighHalf, 5> kHighHalves = {{
    // Windows1251
    {{
        0x0402,
        0x0403,
        0x201A,
        0x0453,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x20AC,
        0x2030,
        0x0409,
        0x2039,
        0x040A,
        0x040C,
        0x040B,
        0x040F,
        0x0452,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x0098,
        0x2122,
        0x0459,
        0x203A,
        0x045A,
        0x045C,
        0x045B,
        0x045F,
        0x00A0,
        0x040E,
        0x045E,
        0x0408,
        0x00A4,
        0x0490,
        0x00A6,
        0x00A7,
        0x0401,
        0x00A9,
        0x0404,
        0x00AB,
        0x00AC,
        0x00AD,
        0x00AE,
        0x0407,
        0x00B0,
        0x00B1,
        0x0406,
        0x0456,
        0x0491,
        0x00B5,
        0x00B6,
        0x00B7,
        0x0451,
        0x2116,
        0x0454,
        0x00BB,
        0x0458,
        0x0405,
        0x0455,
        0x0457,
        0x0410,
        0x0411,
        0x0412,
        0x0413,
        0x0414,
        0x0415,
        0x0416,
        0x0417,
        0x0418,
        0x0419,
        0x041A,
        0x041B,
        0x041C,
        0x041D,
        0x041E,
        0x041F,
        0x0420,
        0x0421,
        0x0422,
        0x0423,
        0x0424,
        0x0425,
        0x0426,
        0x0427,
        0x0428,
        0x0429,
        0x042A,
        0x042B,
        0x042C,
        0x042D,
        0x042E,
        0x042F,
        0x0430,
        0x0431,
        0x0432,
        0x0433,
        0x0434,
        0x0435,
        0x0436,
        0x0437,
        0x0438,
        0x0439,
        0x043A,
        0x043B,
        0x043C,
        0x043D,
        0x043E,
        0x043F,
        0x0440,
        0x0441,
        0x0442,
        0x0443,
        0x0444,
        0x0445,
        0x0446,
        0x0447,
        0x0448,
        0x0449,
        0x044A,
        0x044B,
        0x044C,
        0x044D,
        0x044E,
        0x044F,
    }},
    // Dos866
    {{
        0x0410,
        0x0411,
        0x0412,
        0x0413,
        0x0414,
        0x0415,
        0x0416,
        0x0417,
        0x0418,
        0x0419,
        0x041A,
        0x041B,
        0x041C,
        0x041D,
        0x041E,
        0x041F,
        0x0420,
        0x0421,
        0x0422,
        0x0423,
        0x0424,
        0x0425,
        0x0426,
        0x0427,
        0x0428,
        0x0429,
        0x042A,
        0x042B,
        0x042C,
        0x042D,
        0x042E,
        0x042F,
        0x0430,
        0x0431,
        0x0432,
        0x0433,
        0x0434,
        0x0435,
        0x0436,
        0x0437,
        0x0438,
        0x0439,
        0x043A,
        0x043B,
        0x043C,
        0x043D,
        0x043E,
        0x043F,
        0x2591,
        0x2592,
        0x2593,
        0x2502,
        0x2524,
        0x2561,
        0x2562,
        0x2556,
        0x2555,
        0x2563,
        0x2551,
        0x2557,
        0x255D,
        0x255C,
        0x255B,
        0x2510,
        0x2514,
        0x2534,
        0x252C,
        0x251C,
        0x2500,
        0x253C,
        0x255E,
        0x255F,
        0x255A,
        0x2554,
        0x2569,
        0x2566,
        0x2560,
        0x2550,
        0x256C,
        0x2567,
        0x2568,
        0x2564,
        0x2565,
        0x2559,
        0x2558,
        0x2552,
        0x2553,
        0x256B,
        0x256A,
        0x2518,
        0x250C,
        0x2588,
        0x2584,
        0x258C,
        0x2590,
        0x2580,
        0x0440,
        0x0441,
        0x0442,
        0x0443,
        0x0444,
        0x0445,
        0x0446,
        0x0447,
        0x0448,
        0x0449,
        0x044A,
        0x044B,
        0x044C,
        0x044D,
        0x044E,
        0x044F,
        0x0401,
        0x0451,
        0x0404,
        0x0454,
        0x0407,
        0x0457,
        0x040E,
        0x045E,
        0x00B0,
        0x2219,
        0x00B7,
        0x221A,
        0x2116,
        0x00A4,
        0x25A0,
        0x00A0,
    }},
    // Koi8R
    {{
        0x2500,
        0x2502,
        0x250C,
        0x2510,
        0x2514,
        0x2518,
        0x251C,
        0x2524,
        0x252C,
        0x2534,
        0x253C,
        0x2580,
        0x2584,
        0x2588,
        0x258C,
        0x2590,
        0x2591,
        0x2592,
        0x2593,
        0x2320,
        0x25A0,
        0x2219,
        0x221A,
        0x2248,
        0x2264,
        0x2265,
        0x00A0,
        0x2321,
        0x00B0,
        0x00B2,
        0x00B7,
        0x00F7,
        0x2550,
        0x2551,
        0x2552,
        0x0451,
        0x2553,
        0x2554,
        0x2555,
        0x2556,
        0x2557,
        0x2558,
        0x2559,
        0x255A,
        0x255B,
        0x255C,
        0x255D,
        0x255E,
        0x255F,
        0x2560,
        0x2561,
        0x0401,
        0x2562,
        0x2563,
        0x2564,
        0x2565,
        0x2566,
        0x2567,
        0x2568,
        0x2569,
        0x256A,
        0x256B,
        0x256C,
        0x00A9,
        0x044E,
        0x0430,
        0x0431,
        0x0446,
        0x0434,
        0x0435,
        0x0444,
        0x0433,
        0x0445,
        0x0438,
        0x0439,
        0x043A,
        0x043B,
        0x043C,
        0x043D,
        0x043E,
        0x043F,
        0x044F,
        0x0440,
        0x0441,
        0x0442,
        0x0443,
        0x0436,
        0x0432,
        0x044C,
        0x044B,
        0x0437,
        0x0448,
        0x044D,
        0x0449,
        0x0447,
        0x044A,
        0x042E,
        0x0410,
        0x0411,
        0x0426,
        0x0414,
        0x0415,
        0x0424,
        0x0413,
        0x0425,
        0x0418,
        0x0419,
        0x041A,
        0x041B,
        0x041C,
        0x041D,
        0x041E,
        0x041F,
        0x042F,
        0x0420,
        0x0421,
        0x0422,
        0x0423,
        0x0416,
        0x0412,
        0x042C,
        0x042B,
        0x0417,
        0x0428,
        0x042D,
        0x0429,
        0x0427,
        0x042A,
    }},
    // Koi8U
    {{
        0x2500,
        0x2502,
        0x250C,
        0x2510,
        0x2514,
        0x2518,
        0x251C,
        0x2524,
        0x252C,
        0x2534,
        0x253C,
        0x2580,
        0x2584,
        0x2588,
        0x258C,
        0x2590,
        0x2591,
        0x2592,
        0x2593,
        0x2320,
        0x25A0,
        0x2219,
        0x221A,
        0x2248,
        0x2264,
        0x2265,
        0x00A0,
        0x2321,
        0x00B0,
        0x00B2,
        0x00B7,
        0x00F7,
        0x2550,
        0x2551,
        0x2552,
        0x0451,
        0x0454,
        0x2554,
        0x0456,
        0x0457,
        0x2557,
        0x2558,
        0x2559,
        0x255A,
        0x255B,
        0x0491,
        0x255D,
        0x255E,
        0x255F,
        0x2560,
        0x2561,
        0x0401,
        0x0404,
        0x2563,
        0x0406,
        0x0407,
        0x2566,
        0x2567,
        0x2568,
        0x2569,
        0x256A,
        0x0490,
        0x256C,
        0x00A9,
        0x044E,
        0x0430,
        0x0431,
        0x0446,
        0x0434,
        0x0435,
        0x0444,
        0x0433,
        0x0445,
        0x0438,
        0x0439,
        0x043A,
        0x043B,
        0x043C,
        0x043D,
        0x043E,
        0x043F,
        0x044F,
        0x0440,
        0x0441,
        0x0442,
        0x0443,
        0x0436,
        0x0432,
        0x044C,
        0x044B,
        0x0437,
        0x0448,
        0x044D,
        0x0449,
        0x0447,
        0x044A,
        0x042E,
        0x0410,
        0x0411,
        0x0426,
        0x0414,
        0x0415,
        0x0424,
        0x0413,
        0x0425,
        0x0418,
        0x0419,
        0x041A,
        0x041B,
        0x041C,
        0x041D,
        0x041E,
        0x041F,
        0x042F,
        0x0420,
        0x0421,
        0x0422,
        0x0423,
        0x0416,
        0x0412,
        0x042C,
        0x042B,
        0x0417,
        0x0428,
        0x042D,
        0x0429,
        0x0427,
        0x042A,
    }},
    // Iso8859_5
    {{
        0x0080,
        0x0081,
        0x0082,
        0x0083,
        0x0084,
        0x0085,
        0x0086,
        0x0087,
        0x0088,
        0x0089,
        0x008A,
        0x008B,
        0x008C,
        0x008D,
        0x008E,
        0x008F,
        0x0090,
        0x0091,
        0x0092,
        0x0093,
        0x0094,
        0x0095,
        0x0096,
        0x0097,
        0x0098,
        0x0099,
        0x009A,
        0x009B,
        0x009C,
        0x009D,
        0x009E,
        0x009F,
        0x00A0,
        0x0401,
        0x0402,
        0x0403,
        0x0404,
        0x0405,
        0x0406,
        0x0407,
        0x0408,
        0x0409,
        0x040A,
        0x040B,
        0x040C,
        0x00AD,
        0x040E,
        0x040F,
        0x0410,
        0x0411,
        0x0412,
        0x0413,
        0x0414,
        0x0415,
        0x0416,
        0x0417,
        0x0418,
        0x0419,
        0x041A,
        0x041B,
        0x041C,
        0x041D,
        0x041E,
        0x041F,
        0x0420,
        0x0421,
        0x0422,
        0x0423,
        0x0424,
        0x0425,
        0x0426,
        0x0427,
        0x0428,
        0x0429,
        0x042A,
        0x042B,
        0x042C,
        0x042D,
        0x042E,
        0x042F,
        0x0430,
        0x0431,
        0x0432,
        0x0433,
        0x0434,
        0x0435,
        0x0436,
        0x0437,
        0x0438,
        0x0439,
        0x043A,
        0x043B,
        0x043C,
        0x043D,
        0x043E,
        0x043F,
        0x0440,
        0x0441,
        0x0442,
        0x0443,
        0x0444,
        0x0445,
        0x0446,
        0x0447,
        0x0448,
        0x0449,
        0x044A,
        0x044B,
        0x044C,
        0x044D,
        0x044E,
        0x044F,
        0x2116,
        0x0451,
        0x0452,
        0x0453,
        0x0454,
        0x0455,
        0x0456,
        0x0457,
        0x0458,
        0x0459,
        0x045A,
        0x045B,
        0x045C,
        0x00A7,
        0x045E,
        0x045F,
    }},
}};

// The ordinal is used as the index without a range check. A new page must take the same place in
// kHighHalves and in reverseTable(), and the arrays in forwardTable() must grow with them.
const HighHalf &highHalf(CodePage page)
{
    return kHighHalves[static_cast<size_t>(page)];
}

// Characters of the high half sorted by code point, for encoding.
using ReverseTable = std::array<std::pair<char16_t, unsigned char>, 128>;

ReverseTable makeReverse(CodePage page)
{
    ReverseTable table;
    const HighHalf &half = highHalf(page);
    // Position i stands for byte 0x80 + i, so the first entry of Dos866, 0x0410, becomes the pair
    // (0x0410, 0x80).
    for (size_t i = 0; i < half.size(); ++i)
        table[i] = {half[i], static_cast<unsigned char>(0x80 + i)};
    // Pairs compare by character first, which is the order the binary search in byteOf() depends
    // on; equal characters would be ordered by byte.
    std::sort(table.begin(), table.end());
    return table;
}

const ReverseTable &reverseTable(CodePage page)
{
    // The tables of all five pages are built together on the first call, whichever page is asked
    // for. Initialisation of a local static is thread-safe, and the order of the entries must be
    // that of CodePage.
    static const std::array<ReverseTable, 5> tables = {
        makeReverse(CodePage::Windows1251),
        makeReverse(CodePage::Dos866),
        makeReverse(CodePage::Koi8R),
        makeReverse(CodePage::Koi8U),
        makeReverse(CodePage::Iso8859_5),
    };
    return tables[static_cast<size_t>(page)];
}

// The byte of a character, or -1 when the page lacks it.
int byteOf(char32_t c, CodePage page)
{
    // These characters are their own byte in every page, and the reverse table does not hold them.
    if (c < 0x80)
        return int(c);
    // Without this test the cast to char16_t below would cut 0x10410 down to 0x0410 and find the
    // byte of a different character.
    if (c > 0xFFFF)
        return -1;
    const ReverseTable &table = reverseTable(page);
    const auto it = std::lower_bound(table.begin(), table.end(), char16_t(c),
        [](const auto &entry, char16_t key) { return entry.first < key; });
    // lower_bound stops at the first entry not less than c, which may be a larger character or the
    // end, so the match has to be confirmed.
    return it != table.end() && it->first == c ? it->second : -1;
}

// Every byte has a character in every page, so decoding cannot fail; only encoding can meet a
// character without a counterpart.
char16_t charOf(unsigned char byte, CodePage page)
{
    return byte < 0x80 ? char16_t(byte) : highHalf(page)[byte - 0x80];
}

// Two maps from byte to byte, indexed by the unsigned value of the byte.
struct CaseTables
{
    ByteTable upper;
    ByteTable lower;
};

CaseTables makeCaseTables(Cp1251Case rule)
{
    CaseTables t;
    for (int b = 0; b < 256; ++b) {
        // Both maps start as the identity, so a byte that no later step touches stands for itself.
        t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
        if (b >= 'a' && b <= 'z')
            t.upper[b] = static_cast<unsigned char>(b - 'a' + 'A');
        else if (b >= 'A' && b <= 'Z')
            t.lower[b] = static_cast<unsigned char>(b - 'A' + 'a');
    }
    // With LatinOnly every byte from 0x80 up keeps its identity entry.
    if (rule == Cp1251Case::LatinOnly)
        return t;
    // Only pairs that both lie in the page fold; a letter whose partner the page lacks (the
    // micro sign) stays as it is.
    for (int b = 0x80; b < 256; ++b) {
        // Each byte is decoded, changed in case by Qt and encoded again: 0xE0 gives 0x0430, whose
        // upper case 0x0410 has the byte 0xC0.
        const QChar c(charOf(static_cast<unsigned char>(b), CodePage::Windows1251));
        // Qt returns a character without case unchanged, so signs and punctuation simply find
        // their own byte again.
        const int up = byteOf(c.toUpper().unicode(), CodePage::Windows1251);
        const int low = byteOf(c.toLower().unicode(), CodePage::Windows1251);
        if (up >= 0)
            t.upper[b] = static_cast<unsigned char>(up);
        if (low >= 0)
            t.lower[b] = static_cast<unsigned char>(low);
    }
    return t;
}

const CaseTables &caseTables(Cp1251Case rule)
{
    // The tables of both rules are made on the first call with either one. They last until the
    // program ends, which lets the public table functions hand out references to them.
    static const CaseTables latin = makeCaseTables(Cp1251Case::LatinOnly);
    static const CaseTables cyrillic = makeCaseTables(Cp1251Case::Cyrillic);
    return rule == Cp1251Case::LatinOnly ? latin : cyrillic;
}

// Replaces byte for byte, so the length stays the same and embedded zero bytes are treated like
// any other.
AnsiString mapBytes(std::string_view text, const ByteTable &table)
{
    AnsiString result(text);
    // The cast matters where char is signed: the byte 0xE0 would otherwise be -32 and index
    // outside the table.
    for (char &c : result)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return result;
}

} // namespace

QString fromCodePage(std::string_view bytes, CodePage page)
{
    // Each byte gives exactly one UTF-16 unit, so the final size is known and the loop writes
    // every position that is left uninitialised here.
    QString result(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char b : bytes)
        *out++ = QChar(charOf(static_cast<unsigned char>(b), page));
    return result;
}

namespace {

// The byte of every character of the Basic Multilingual Plane, 0 where the page lacks it (no
// character from 0x80 up has a byte below 0x80). Every report value is encoded: one look-up a
// character, made once per page when first used.
using ForwardTable = std::array<unsigned char, 0x10000>;

std::unique_ptr<ForwardTable> makeForward(CodePage page)
{
    // The table takes 64 KB, so it is put on the heap and only a pointer is handed back.
    auto table = std::make_unique<ForwardTable>();
    table->fill(0);
    // Only the 128 characters of the high half can have an entry, so walking the bytes is enough
    // and all other characters keep the 0 that means missing.
    for (int b = 0x80; b < 0x100; ++b) {
        const char16_t c = charOf(static_cast<unsigned char>(b), page);
        // Looks the byte up again instead of using b, so the table agrees with byteOf(). Were a
        // character listed at two bytes, both would give the lower one, whereas storing b would
        // leave the higher.
        const int byte = byteOf(c, page);
        // Characters below 0x80 get no entry, because toCodePage() copies them before it consults
        // the table.
        if (c >= 0x80 && byte >= 0x80)
            (*table)[c] = static_cast<unsigned char>(byte);
    }
    return table;
}

// Unlike reverseTable(), this builds only the page asked for, so a program that writes one page
// does not pay for five large tables.
const ForwardTable &forwardTable(CodePage page)
{
    // The flags and the tables run in parallel, one of each per page, both indexed by the ordinal.
    static std::array<std::once_flag, 5> made;
    static std::array<std::unique_ptr<ForwardTable>, 5> tables;
    const size_t i = static_cast<size_t>(page);
    // Threads that arrive while a table is being built wait for it, and later calls read it
    // without a lock. If building throws, for instance for lack of memory, the flag stays unset
    // and the next call tries again.
    std::call_once(made[i], [page, i] { tables[i] = makeForward(page); });
    return *tables[i];
}

} // namespace

// A character the page lacks does not raise: it is written as kUnmappedByte, and the count in
// unmapped is how a caller learns that the text was not kept whole.
std::string toCodePage(QStringView text, CodePage page, qsizetype *unmapped)
{
    const ForwardTable &bytes = forwardTable(page);
    // One byte per UTF-16 unit is the most that can be needed. Surrogate pairs take two units but
    // give one byte, so the string is cut to the bytes written at the end.
    std::string result(size_t(text.size()), '\0');
    char *out = result.data();
    qsizetype missing = 0;
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t c = *at++;
        // This test must come before the look-up, where 0 means missing: the entries below 0x80
        // are all 0. A zero character is thus copied as a zero byte and not counted as lost.
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        // A pair of surrogates is one character outside the plane: one byte for it.
        if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at))
            ++at;
        // For a pair, c is still the high surrogate, which no page contains, so the look-up gives
        // 0; a lone surrogate ends the same way. The letter A, a pair and the letter B are four
        // units and give three bytes, with one counted as missing.
        const unsigned char b = bytes[c];
        if (b == 0)
            ++missing;
        *out++ = b == 0 ? kUnmappedByte : static_cast<char>(b);
    }
    result.resize(size_t(out - result.data()));
    // The count is assigned, not added to, so a caller converting several texts must sum the
    // results. Null means the count is not wanted.
    if (unmapped)
        *unmapped = missing;
    return result;
}

// Goes through UTF-16. Decoding gives one unit per byte and no surrogates, so the result is as
// long as the input, and unmapped counts the characters that the target page lacks.
std::string recodeCodePage(std::string_view bytes, CodePage from, CodePage to, qsizetype *unmapped)
{
    return toCodePage(fromCodePage(bytes, from), to, unmapped);
}

QString fromUtf16LE(QByteArrayView bytes)
{
    // An odd last byte is dropped: 5 bytes give 5 / 2 = 2 characters, and the loop below also
    // stops after two pairs, so no character is left uninitialised.
    QString result(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = result.data();
    // Puts the low byte first whatever the byte order of the machine: 0x10, 0x04 gives 0x0410.
    // quint8 keeps a byte from 0x80 up from spreading its sign over the other half. A leading byte
    // order mark is not removed and comes out as the character 0xFEFF.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        *out++ = QChar(char16_t(quint8(bytes[i]) | quint8(bytes[i + 1]) << 8));
    return result;
}

// The reference stays valid for the whole run. A caller that maps bytes itself must index with an
// unsigned byte, as mapBytes() does.
const ByteTable &cp1251UpperTable(Cp1251Case rule)
{
    return caseTables(rule).upper;
}

const ByteTable &cp1251LowerTable(Cp1251Case rule)
{
    return caseTables(rule).lower;
}

// The text is taken as Windows-1251 under either rule; LatinOnly changes a to z alone, which also
// leaves text in another page with the same lower half intact.
AnsiString cp1251UpperCase(std::string_view text, Cp1251Case rule)
{
    return mapBytes(text, cp1251UpperTable(rule));
}

// A letter whose lower case is not in the page comes back unchanged, so the result always has the
// length of the input.
AnsiString cp1251LowerCase(std::string_view text, Cp1251Case rule)
{
    return mapBytes(text, cp1251LowerTable(rule));
}

} // namespace kiv
