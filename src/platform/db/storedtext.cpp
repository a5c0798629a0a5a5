#include "platform/db/storedtext.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KIV_ONEBYTE_SSE2 1
#endif

namespace kiv {

namespace {

// The character of well-formed UTF-8 at `i` in `c`; the place after it, or 0 at a malformed
// sequence (overlong, a surrogate, beyond U+10FFFF, cut short).
inline std::size_t nextUtf8(const unsigned char *in, std::size_t size, std::size_t i, unsigned &c)
{
    const auto follows = [&](std::size_t at) { return at < size && (in[at] & 0xc0) == 0x80; };
    const unsigned b = in[i];
    if (b < 0x80) {
        c = b;
        return i + 1;
    }
    if (b >= 0xc2 && b <= 0xdf && follows(i + 1)) {
        c = ((b & 0x1f) << 6) | (in[i + 1] & 0x3f);
        return i + 2;
    }
    if (b >= 0xe0 && b <= 0xef && follows(i + 1) && follows(i + 2)) {
        c = ((b & 0x0f) << 12) | ((in[i + 1] & 0x3fu) << 6) | (in[i + 2] & 0x3f);
        return c < 0x800 || (c >= 0xd800 && c <= 0xdfff) ? 0 : i + 3;
    }
    if (b >= 0xf0 && b <= 0xf4 && follows(i + 1) && follows(i + 2) && follows(i + 3)) {
        c = ((b & 0x07) << 18) | ((in[i + 1] & 0x3fu) << 12) | ((in[i + 2] & 0x3fu) << 6)
            | (in[i + 3] & 0x3f);
        return c < 0x10000 || c > 0x10ffff ? 0 : i + 4;
    }
    return 0;
}

// Hands each character of well-formed UTF-8 to `take` (false from it stops the walk); false at
// the first malformed sequence.
template<class Take> bool walkUtf8(std::string_view text, Take take)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        unsigned c;
        i = nextUtf8(in, size, i, c);
        if (i == 0 || !take(c))
            return false;
    }
    return true;
}

} // namespace

bool decodeUtf8(std::string_view text, char16_t *out, std::size_t &units)
{
    units = 0;
    return walkUtf8(text, [&](unsigned c) {
        if (c < 0x10000) {
            out[units++] = char16_t(c);
        } else {
            out[units++] = char16_t(0xd800 + ((c - 0x10000) >> 10));
            out[units++] = char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        return true;
    });
}

namespace onebyte {

namespace {

constexpr char16_t kNone = 0xFFFF;

constexpr std::array<char16_t, 128> kHigh = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, kNone, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// Byte of each character below U+0500 and of U+2000..U+212F (the punctuation and signs); 0: none
// (U+0000 itself is ASCII and never looked up).
constexpr char16_t kLowEnd = 0x500;
constexpr char16_t kPunctFirst = 0x2000;
constexpr char16_t kPunctEnd = 0x2130;

struct Bytes
{
    std::array<std::uint8_t, kLowEnd> low {};
    std::array<std::uint8_t, kPunctEnd - kPunctFirst> punct {};
};

constexpr Bytes makeBytes()
{
    Bytes bytes;
    for (unsigned b = 0; b < 0x80; ++b)
        bytes.low[b] = std::uint8_t(b);
    for (unsigned i = 0; i < kHigh.size(); ++i) {
        const char16_t c = kHigh[i];
        if (c < kLowEnd)
            bytes.low[c] = std::uint8_t(0x80 + i);
        else if (c >= kPunctFirst && c < kPunctEnd)
            bytes.punct[c - kPunctFirst] = std::uint8_t(0x80 + i);
    }
    return bytes;
}

constexpr Bytes kBytes = makeBytes();

constexpr bool everyCharacterHasItsByte()
{
    for (unsigned i = 0; i < kHigh.size(); ++i) {
        const char16_t c = kHigh[i];
        if (c == kNone)
            continue;
        const std::uint8_t b = c < kLowEnd        ? kBytes.low[c]
            : (c >= kPunctFirst && c < kPunctEnd) ? kBytes.punct[c - kPunctFirst]
                                                  : 0;
        if (b != 0x80 + i)
            return false;
    }
    return true;
}
static_assert(everyCharacterHasItsByte());

constexpr std::array<char16_t, 256> makeUtf16()
{
    std::array<char16_t, 256> table {};
    for (unsigned b = 0; b < 0x80; ++b)
        table[b] = char16_t(b);
    for (unsigned i = 0; i < kHigh.size(); ++i)
        table[0x80 + i] = kHigh[i];
    return table;
}

constexpr std::array<char16_t, 256> kUtf16 = makeUtf16();

// The byte of a character at or above U+0080; 0 when it has none.
inline std::uint8_t byteOf(unsigned c)
{
    if (c < kLowEnd)
        return kBytes.low[c];
    if (c >= kPunctFirst && c < kPunctEnd)
        return kBytes.punct[c - kPunctFirst];
    return 0;
}

} // namespace

const std::array<char16_t, 256> kToUtf16 = kUtf16;

namespace portable {

void widen(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    for (std::size_t i = 0; i < size; ++i)
        out[i] = kUtf16[in[i]];
}

bool encode(QStringView text, std::uint8_t *out)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = std::uint8_t(c);
            continue;
        }
        const std::uint8_t b = byteOf(c);
        if (b == 0)
            return false;
        out[i] = b;
    }
    return true;
}

} // namespace portable

#if KIV_ONEBYTE_SSE2

namespace {

// Bytes below 0x80 are their characters and 0xC0..0xFF are А..я (U+0410..U+044F): both by
// arithmetic, 16 or 8 at a time. Only 0x80..0xBF need the table, one by one; they are rare.

// The bytes 0x80..0xBF of a vector, one bit each.
inline unsigned tableBytes(__m128i bytes)
{
    return unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(char(0xC0)))));
}

inline __m128i widenLetters(__m128i units)
{
    const __m128i letters = _mm_cmpgt_epi16(units, _mm_set1_epi16(0xBF));
    return _mm_add_epi16(units, _mm_and_si128(letters, _mm_set1_epi16(0x410 - 0xC0)));
}

// The bytes of `mask` (one bit each) through the table.
[[gnu::noinline]] void fromTable(const std::uint8_t *in, char16_t *out, unsigned mask)
{
    for (; mask != 0; mask &= mask - 1) {
        const unsigned i = unsigned(__builtin_ctz(mask));
        out[i] = kUtf16[in[i]];
    }
}

// Sixteen bytes into two vectors of units. Letters are widened whatever the bytes: a test would
// cost more than the three steps.
inline void widenVector(__m128i bytes, __m128i &low, __m128i &high)
{
    const __m128i zero = _mm_setzero_si128();
    low = widenLetters(_mm_unpacklo_epi8(bytes, zero));
    high = widenLetters(_mm_unpackhi_epi8(bytes, zero));
}

inline void widen16(const std::uint8_t *in, char16_t *out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    __m128i low;
    __m128i high;
    widenVector(bytes, low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), high);
    if (const unsigned table = tableBytes(bytes); table != 0) [[unlikely]]
        fromTable(in, out, table);
}

// 8 to 16 bytes as two halves of one vector, overlapping below 16, the table bytes left out:
// answers them, one bit each (the first eight bytes in bits 0-7, the last eight in bits 8-15).
inline unsigned widen8To16Letters(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    const std::size_t last = size - 8;
    const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + last)));
    __m128i low;
    __m128i high;
    widenVector(bytes, low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + last), high);
    return tableBytes(bytes);
}

inline void widen8To16(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    if (const unsigned table = widen8To16Letters(in, size, out); table != 0) [[unlikely]] {
        const std::size_t last = size - 8;
        fromTable(in, out, table & 0xFFu);
        fromTable(in + last, out + last, table >> 8);
    }
}

// 4 to 7 bytes the same way in halves of four.
inline void widen4To7(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    const std::size_t last = size - 4;
    std::uint32_t first4;
    std::uint32_t last4;
    std::memcpy(&first4, in, 4);
    std::memcpy(&last4, in + last, 4);
    const __m128i bytes
        = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(first4)), _mm_cvtsi32_si128(int(last4)));
    const __m128i units = widenLetters(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), units);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + last), _mm_unpackhi_epi64(units, units));
    if (const unsigned table = tableBytes(bytes) & 0xFFu; table != 0) [[unlikely]] {
        fromTable(in, out, table & 0xFu);
        fromTable(in + last, out + last, table >> 4);
    }
}

// Eight units; false when one has no byte.
inline bool narrow8(const char16_t *in, std::uint8_t *out)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii
        = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), zero);
    const __m128i fromA = _mm_sub_epi16(units, _mm_set1_epi16(0x410));
    const __m128i letters
        = _mm_cmpeq_epi16(_mm_and_si128(fromA, _mm_set1_epi16(short(0xFFC0))), zero);
    const __m128i narrow
        = _mm_sub_epi16(units, _mm_and_si128(letters, _mm_set1_epi16(0x410 - 0xC0)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(narrow, narrow));
    // Two bits a unit.
    unsigned others = unsigned(_mm_movemask_epi8(_mm_or_si128(ascii, letters))) ^ 0xFFFFu;
    while (others != 0) {
        const unsigned i = unsigned(__builtin_ctz(others)) / 2;
        const std::uint8_t b = byteOf(in[i]);
        if (b == 0)
            return false;
        out[i] = b;
        others &= ~(3u << (2 * i));
    }
    return true;
}

} // namespace

// A text of more than 16 is done in whole steps and one last step that overlaps the one before.
void widen(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    if (size > 16) {
        std::size_t i = 0;
        for (; i + 16 <= size; i += 16)
            widen16(in + i, out + i);
        if (i < size)
            widen16(in + size - 16, out + size - 16);
    } else if (size >= 8) {
        widen8To16(in, size, out);
    } else if (size >= 4) {
        widen4To7(in, size, out);
    } else {
        portable::widen(in, size, out);
    }
}

bool encode(QStringView text, std::uint8_t *out)
{
    const char16_t *in = text.utf16();
    const auto size = std::size_t(text.size());
    if (size < 8)
        return portable::encode(text, out);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        if (!narrow8(in + i, out + i))
            return false;
    }
    return i == size || narrow8(in + size - 8, out + size - 8);
}

#else

void widen(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    portable::widen(in, size, out);
}

bool encode(QStringView text, std::uint8_t *out)
{
    return portable::encode(text, out);
}

#endif

// The byte of each two-byte sequence D0 xx and D1 xx (U+0400..U+047F); 0 where the second byte
// is no continuation byte or the character has none.
constexpr std::array<std::array<std::uint8_t, 256>, 2> makeCyrillicPairs()
{
    std::array<std::array<std::uint8_t, 256>, 2> pairs {};
    for (unsigned lead = 0; lead < 2; ++lead) {
        for (unsigned next = 0x80; next < 0xc0; ++next)
            pairs[lead][next] = kBytes.low[0x400 + (lead << 6) + (next & 0x3f)];
    }
    return pairs;
}

constexpr auto kCyrillicPairs = makeCyrillicPairs();

namespace {

// The ASCII bytes at the start of a word read from memory.
template<class Word> std::size_t asciiRun(Word word)
{
    const Word high = word & Word(0x8080808080808080ull);
    if (high == 0)
        return sizeof(Word);
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t(std::countr_zero(high)) / 8;
    else
        return std::size_t(std::countl_zero(high)) / 8;
}

// A word's bytes copied as they are; the ASCII run they start with.
template<class Word> std::size_t copyAscii(const unsigned char *in, std::uint8_t *out)
{
    Word word;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
    return asciiRun(word);
}

} // namespace

// Where the processor allows, ASCII runs are copied 16 bytes at a time and up to eight of А..я
// taken at once; the other Cyrillic characters' two bytes go through one table, and any other
// sequence takes the general step.
bool decodeUtf8(std::string_view text, std::uint8_t *out, std::size_t &chars)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < size) {
        const unsigned b = in[i];
        if (b < 0x80) {
#if KIV_ONEBYTE_SSE2
            // Never more characters than bytes: 16 bytes at n fit whenever 16 are left at i.
            if (size - i >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n), bytes);
                const unsigned high = unsigned(_mm_movemask_epi8(bytes));
                const std::size_t run = high == 0 ? 16 : std::size_t(__builtin_ctz(high));
                i += run;
                n += run;
                continue;
            }
#endif
            // A shorter run eight or four bytes at once, as above: the tails of most texts.
            if (size - i >= 4) {
                const std::size_t run = size - i >= 8 ? copyAscii<std::uint64_t>(in + i, out + n)
                                                      : copyAscii<std::uint32_t>(in + i, out + n);
                i += run;
                n += run;
                continue;
            }
            out[n++] = std::uint8_t(b);
            ++i;
            continue;
        }
#if KIV_ONEBYTE_SSE2
        // Up to eight of А..я at once: the pairs D0 90..D0 BF and D1 80..D1 8F from the start of
        // 16 bytes; 8 bytes written at n fit, as above.
        if ((b & 0xfe) == 0xd0 && size - i >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            // Each pair as lead * 256 + next, moved by 0x8000 for the signed comparisons.
            const __m128i keys
                = _mm_xor_si128(_mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8)),
                    _mm_set1_epi16(short(0x8000)));
            const auto inside = [&keys](int first, int last) {
                return _mm_and_si128(
                    _mm_cmpgt_epi16(keys, _mm_set1_epi16(short(first - 1 - 0x8000))),
                    _mm_cmplt_epi16(keys, _mm_set1_epi16(short(last + 1 - 0x8000))));
            };
            const __m128i fromA = inside(0xd090, 0xd0bf);
            const __m128i fromR = inside(0xd180, 0xd18f);
            const unsigned letters = unsigned(_mm_movemask_epi8(_mm_or_si128(fromA, fromR)));
            // The pairs before the first that is no such letter.
            const std::size_t count = std::size_t(__builtin_ctz(~letters | 0x10000u)) / 2;
            if (count != 0) {
                const __m128i offsets = _mm_or_si128(_mm_and_si128(fromA, _mm_set1_epi16(0x30)),
                    _mm_and_si128(fromR, _mm_set1_epi16(0x70)));
                const __m128i narrow = _mm_add_epi16(_mm_srli_epi16(bytes, 8), offsets);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + n),
                    _mm_packus_epi16(narrow, _mm_setzero_si128()));
                i += 2 * count;
                n += count;
                continue;
            }
        }
#endif
        if ((b & 0xfe) == 0xd0 && i + 1 < size) {
            const std::uint8_t one = kCyrillicPairs[b & 1][in[i + 1]];
            if (one != 0) {
                out[n++] = one;
                i += 2;
                continue;
            }
        }
        // The signs (U+2000..U+212F: dashes, quotes, the number sign) without the general step.
        if (b == 0xe2 && size - i >= 3 && (in[i + 1] & 0xc0) == 0x80
            && (in[i + 2] & 0xc0) == 0x80) {
            const unsigned c = 0x2000u | ((in[i + 1] & 0x3fu) << 6) | (in[i + 2] & 0x3fu);
            const std::uint8_t one = c < kPunctEnd ? kBytes.punct[c - kPunctFirst] : 0;
            if (one != 0) {
                out[n++] = one;
                i += 3;
                continue;
            }
        }
        unsigned c;
        i = nextUtf8(in, size, i, c);
        if (i == 0) {
            chars = n;
            return false;
        }
        const std::uint8_t one = byteOf(c);
        if (one == 0) {
            chars = n;
            return false;
        }
        out[n++] = one;
    }
    chars = n;
    return true;
}

} // namespace onebyte

namespace {

template<class T> int lengthOrder(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int signOf(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void widen(const std::byte *data, std::uint32_t size, char16_t *out)
{
    onebyte::widen(reinterpret_cast<const std::uint8_t *>(data), size, out);
}

// The order of case-folded characters as a Russian reader sorts them: "ё" is "е" first, and
// the later of the two only between texts otherwise the same (the first such place decides).
class FoldedOrder
{
public:
    // Nonzero when the two characters order the texts.
    int step(char16_t a, char16_t b)
    {
        const char16_t pa = primary(a);
        const char16_t pb = primary(b);
        if (pa != pb)
            return pa < pb ? -1 : 1;
        if (m_secondary == 0 && a != b)
            m_secondary = a < b ? -1 : 1;
        return 0;
    }
    int tie() const { return m_secondary; }

private:
    static char16_t primary(char16_t folded) { return folded == u'ё' ? u'е' : folded; }

    int m_secondary = 0;
};

} // namespace

// A short text of letters, as most names are, takes the 8..16 step here and saves no register;
// any other, or one with a table byte, the whole widening.
QStringView TWideText::widen(const std::byte *data, std::uint32_t size)
{
#if KIV_ONEBYTE_SSE2
    if (size - 8 <= 8 && size < m_capacity) [[likely]] {
        char16_t *out = m_data.get();
        if (onebyte::widen8To16Letters(reinterpret_cast<const std::uint8_t *>(data), size, out)
            == 0) [[likely]]
            return QStringView(out, qsizetype(size));
    }
#endif
    return widenAny(data, size);
}

QStringView TWideText::widenAny(const std::byte *data, std::uint32_t size)
{
    char16_t *out = reserve(size);
    onebyte::widen(reinterpret_cast<const std::uint8_t *>(data), size, out);
    return QStringView(out, qsizetype(size));
}

char16_t *TWideText::grow(std::size_t size)
{
    // Room to spare, so that a longer text next time rarely grows it again.
    const std::size_t capacity = std::max<std::size_t>(size + size / 2 + 1, 64);
    m_data.reset(new char16_t[capacity]);
    m_capacity = capacity;
    return m_data.get();
}

QString TStoredText::toString() const
{
    if (!m_oneByte)
        return QString(reinterpret_cast<const QChar *>(m_data), qsizetype(m_bytes / 2));
    QString text(qsizetype(m_bytes), Qt::Uninitialized);
    // An empty text (most of a setup's cells) stays the shared empty string: data() would
    // allocate one.
    if (m_bytes == 0)
        return text;
    widen(m_data, m_bytes, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

void TStoredText::assignTo(QString &target) const
{
    const qsizetype length = size();
    if (target.isDetached()) {
        // Texts of a column are often of one length: no call into Qt then.
        if (target.size() != length)
            target.resize(length);
    } else
        target = QString(length, Qt::Uninitialized);
    if (length == 0)
        return;
    auto *out = reinterpret_cast<char16_t *>(target.data());
    if (m_oneByte)
        widen(m_data, m_bytes, out);
    else
        std::memcpy(out, m_data, m_bytes);
}

QStringView TStoredText::view(QString &buffer) const
{
    if (!m_oneByte)
        return QStringView(reinterpret_cast<const char16_t *>(m_data), qsizetype(m_bytes / 2));
    if (m_bytes == 0)
        return QStringView(u"");
    buffer.resize(qsizetype(m_bytes));
    widen(m_data, m_bytes, reinterpret_cast<char16_t *>(buffer.data()));
    return QStringView(buffer.constData(), qsizetype(m_bytes));
}

bool operator==(const TStoredText &a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    if (!a.m_oneByte)
        return std::memcmp(a.m_data, b.utf16(), a.m_bytes) == 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (a.at(i) != b[i].unicode())
            return false;
    }
    return true;
}

int compareTextNoCase(QStringView a, QStringView b)
{
    FoldedOrder order;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if (ca == cb)
            continue;
        if (ca < 128 && cb < 128) {
            ca = (ca >= u'A' && ca <= u'Z') ? char16_t(ca + 32) : ca;
            cb = (cb >= u'A' && cb <= u'Z') ? char16_t(cb + 32) : cb;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            continue;
        }
        if (QChar::isSurrogate(ca) || QChar::isSurrogate(cb)) {
            const int rest = signOf(a.mid(i).compare(b.mid(i), Qt::CaseInsensitive));
            return rest != 0 ? rest : order.tie();
        }
        if (const int result = order.step(QChar::toCaseFolded(ca), QChar::toCaseFolded(cb)))
            return result;
    }
    const int length = lengthOrder(a.size(), b.size());
    return length != 0 ? length : order.tie();
}

int compareTextNoCase(const TStoredText &a, const TStoredText &b)
{
    if (a.isOneByte() && b.isOneByte()) {
        // The same steps as for UTF-16, on the characters the bytes stand for.
        const auto *pa = reinterpret_cast<const std::uint8_t *>(a.data());
        const auto *pb = reinterpret_cast<const std::uint8_t *>(b.data());
        FoldedOrder order;
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            std::uint8_t ca = pa[i];
            std::uint8_t cb = pb[i];
            if (ca == cb)
                continue;
            if (ca < 128 && cb < 128) {
                ca = (ca >= 'A' && ca <= 'Z') ? std::uint8_t(ca + 32) : ca;
                cb = (cb >= 'A' && cb <= 'Z') ? std::uint8_t(cb + 32) : cb;
                if (ca != cb)
                    return ca < cb ? -1 : 1;
                continue;
            }
            if (const int result = order.step(QChar::toCaseFolded(onebyte::kToUtf16[ca]),
                    QChar::toCaseFolded(onebyte::kToUtf16[cb])))
                return result;
        }
        const int length = lengthOrder(a.size(), b.size());
        return length != 0 ? length : order.tie();
    }
    // One of the two is UTF-16 (a character outside the table): the other widened.
    QVarLengthArray<char16_t, 256> wideA;
    QVarLengthArray<char16_t, 256> wideB;
    const auto asView = [](const TStoredText &text, QVarLengthArray<char16_t, 256> &wide) {
        if (!text.isOneByte())
            return QStringView(reinterpret_cast<const char16_t *>(text.data()), text.size());
        wide.resize(text.size());
        widen(text.data(), text.byteCount(), wide.data());
        return QStringView(wide.data(), wide.size());
    };
    return compareTextNoCase(asView(a, wideA), asView(b, wideB));
}

} // namespace kiv
