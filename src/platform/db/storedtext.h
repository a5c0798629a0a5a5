#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace kiv {

// The one-byte form of texts in the record store: ASCII, the Cyrillic alphabet with Ё/ё and the
// usual punctuation and signs (the Windows-1251 set). Most of the system's texts fit it and take
// half the room of UTF-16; a text with any other character stays UTF-16.
namespace onebyte {

// The character of each byte; 0xFFFF for the one byte that has none (0x98).
extern const std::array<char16_t, 256> kToUtf16;

// The characters of `size` bytes in `out` (room for `size` units).
void widen(const std::uint8_t *in, std::size_t size, char16_t *out);
// The text's bytes in `out` (room for text.size() bytes); false, with `out` in any state, when
// a character has no byte.
bool encode(QStringView text, std::uint8_t *out);

// The same one character at a time: what processors without 128-bit vectors run, kept beside
// the vector steps to test them against.
namespace portable {
void widen(const std::uint8_t *in, std::size_t size, char16_t *out);
bool encode(QStringView text, std::uint8_t *out);
} // namespace portable
// Well-formed UTF-8 decoded into bytes in `out` (room for text.size() bytes); false, with `out`
// in any state, at a malformed sequence or a character that has no byte.
bool decodeUtf8(std::string_view text, std::uint8_t *out, std::size_t &chars);

} // namespace onebyte

// Well-formed UTF-8 decoded into UTF-16 in `out` (room for text.size() units); false, with `out`
// in any state, at the first malformed sequence. Qt's decoder is quick on ASCII only, and most
// of the system's texts are Cyrillic.
bool decodeUtf8(std::string_view text, char16_t *out, std::size_t &units);

// Where one-byte texts are widened for a reader that hands out views: kept and grown as needed,
// so that reading row after row allocates nothing.
class TWideText
{
public:
    // Room for `size` units; never null.
    char16_t *reserve(std::size_t size) { return size < m_capacity ? m_data.get() : grow(size); }
    // The one-byte text of `size` bytes at `data` widened into the buffer.
    QStringView widen(const std::byte *data, std::uint32_t size);

private:
    char16_t *grow(std::size_t size);
    QStringView widenAny(const std::byte *data, std::uint32_t size);

    std::unique_ptr<char16_t[]> m_data;
    std::size_t m_capacity = 0;
};

// A text as the record store keeps it, read in place: one byte a character (see onebyte) or
// UTF-16. Valid as long as the record's value it was read from.
class TStoredText
{
public:
    TStoredText() = default;
    TStoredText(const std::byte *data, std::uint32_t bytes, bool oneByte)
        : m_data(data)
        , m_bytes(bytes)
        , m_oneByte(oneByte)
    { }
    explicit TStoredText(QStringView text)
        : m_data(reinterpret_cast<const std::byte *>(text.utf16()))
        , m_bytes(std::uint32_t(text.size() * 2))
    { }

    bool isOneByte() const { return m_oneByte; }
    // Characters in UTF-16 units.
    qsizetype size() const { return m_oneByte ? qsizetype(m_bytes) : qsizetype(m_bytes / 2); }
    bool isEmpty() const { return m_bytes == 0; }
    char16_t at(qsizetype i) const
    {
        if (m_oneByte)
            return onebyte::kToUtf16[std::uint8_t(m_data[i])];
        char16_t unit;
        std::memcpy(&unit, m_data + 2 * i, sizeof unit);
        return unit;
    }
    // The stored bytes and their count, in the text's own form.
    const std::byte *data() const { return m_data; }
    std::uint32_t byteCount() const { return m_bytes; }

    QString toString() const;
    // The text into `target`, in the buffer it holds when no other string shares it and it is
    // large enough; else into a new one.
    void assignTo(QString &target) const;
    // The text as UTF-16: in place, or widened into `buffer` (the view then lives as long as the
    // buffer is not changed).
    QStringView view(QString &buffer) const;
    QStringView view(TWideText &buffer) const
    {
        if (!m_oneByte)
            return QStringView(reinterpret_cast<const char16_t *>(m_data), qsizetype(m_bytes / 2));
        return buffer.widen(m_data, m_bytes);
    }

    friend bool operator==(const TStoredText &a, QStringView b);

private:
    const std::byte *m_data = nullptr;
    std::uint32_t m_bytes = 0;
    bool m_oneByte = false;
};

// Case-insensitive order of texts by simple Unicode case folding, as QString::compare with
// Qt::CaseInsensitive, except that "ё" sorts as "е" and after it only where the texts are
// otherwise the same; -1, 0 or +1. Both forms give the same order.
int compareTextNoCase(QStringView a, QStringView b);
int compareTextNoCase(const TStoredText &a, const TStoredText &b);

} // namespace kiv
