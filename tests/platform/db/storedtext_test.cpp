// Texts in the record store: one byte a character when the text fits the table, UTF-16 else;
// every value read back exactly, whichever form it was written in and whatever replaced it.
#include "dbtestfixture.h"
#include "platform/core/codepage.h"
#include "platform/db/recordstore.h"
#include "platform/db/rowbuffer.h"
#include "platform/db/tstringfield.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <ostream>
#include <vector>

namespace kiv {

// GoogleTest finds a PrintTo by argument-dependent lookup, so it stands outside the unnamed
// namespace below. Failure messages then show the form beside the characters, which tells apart
// two texts that read the same but are stored differently.
void PrintTo(const TStoredText &text, std::ostream *out)
{
    *out << '"' << text.toString().toStdString() << (text.isOneByte() ? "\" (one byte)" : "\"");
}

namespace {

using namespace Qt::StringLiterals;

// One sample text with the form it must take once stored. The name goes only into failure traces,
// so it can be plain words.
struct TextCase
{
    const char *name;
    QString text;
    bool oneByte;
};

// The order is part of the contract. StoredTextDataSet gives the case at index i the ID i + 1, and
// its filter test spells IDs out: "Ж" must stay 4, "Счёт Müller" 7 and the two long texts 11 and
// 12. New cases belong at the end.
std::vector<TextCase> textCases()
{
    // The explicit length 3 keeps the zero character, where a search for a terminator would stop
    // after "a". U+FFFF is what the table holds at 0x98, so a plain reverse lookup would wrongly
    // narrow it to that byte. The long texts repeat 13 characters 80 times; in the second, only
    // character 1041 rules out one byte, after 1040 that fit.
    return {
        {"empty", QString(), true},
        {"ascii", u"Invoice 42, paid."_s, true},
        {"cyrillic with Ё and punctuation", u"Ёлка, ёж и «Щука» — № 5… €"_s, true},
        {"one character", u"Ж"_s, true},
        {"one character outside the table", u"ä"_s, false},
        {"zero character inside", QStringView(u"a\0b", 3).toString(), true},
        {"mixed with a character outside", u"Счёт Müller"_s, false},
        {"the control the table has no byte for", QString(QChar(0x98)), false},
        {"U+FFFF", QString(QChar(0xFFFF)), false},
        {"surrogate pair", u"Знак 😀"_s, false},
        {"long, one byte", u"Привет, мир! "_s.repeated(80), true},
        {"long, outside at the end", u"Привет, мир! "_s.repeated(80) + u"ß"_s, false},
    };
}

void expectText(const TRowView &row, int column, const TextCase &c)
{
    // The same column is read by each route below: comparison, size, toString, a view through a
    // buffer, and the row's variant value. The empty case is written from a null QString, yet the
    // column must not read as null; string equality can't show that, because Qt treats null and
    // empty strings as equal.
    const TStoredText stored = row.text(column);
    EXPECT_FALSE(row.isNull(column));
    EXPECT_EQ(stored, c.text);
    EXPECT_EQ(stored.isOneByte(), c.oneByte);
    EXPECT_EQ(stored.size(), c.text.size());
    EXPECT_EQ(stored.toString(), c.text);
    // A stored text is a value: even an empty one is no null string.
    EXPECT_FALSE(stored.toString().isNull());
    // Declared outside the call so that it outlives the view, which may point into it.
    QString buffer;
    EXPECT_EQ(stored.view(buffer), c.text);
    EXPECT_EQ(row.value(column).toString(), c.text);
}

TEST(StoredText, EveryWriterKeepsTheTextExactlyInTheRightForm)
{
    using Write = void (*)(TRowWriter &, const QString &);
    // The lambdas capture nothing, so they convert to plain function pointers. Each writes column
    // 0 of the row it is given, and the loop below holds them all to the same expectations.
    const struct
    {
        const char *name;
        Write write;
    } writers[] = {
        {"setText", [](TRowWriter &w, const QString &t) { w.setText(0, t); }},
        {"setTextUtf8",
            [](TRowWriter &w, const QString &t) {
                // Kept in a named local so that the pointer stays valid through the call. The
                // length goes in as bytes, so a zero character inside the text doesn't end it.
                const QByteArray utf8 = t.toUtf8();
                w.setTextUtf8(0, utf8.constData(), utf8.size());
            }},
        {"setValue", [](TRowWriter &w, const QString &t) { w.setValue(0, Variant(t)); }},
        {"copyColumn from a record buffer",
            [](TRowWriter &w, const QString &t) {
                // The source store and the buffer are gone when this lambda returns, and the
                // column is read only afterwards, so the copy must not depend on either of them.
                TRecordStore source;
                source.setLayout(TRecordLayout({TStoreKind::Text}));
                const auto id = source.appendRow();
                source.writer(id).setText(0, t);
                TRowBuffer buffer;
                buffer.load(source.view(id));
                w.copyColumn(0, buffer.view(), 0);
            }},
    };
    for (const auto &writer : writers) {
        // A new store for each writer makes row ids start at 0 again, so a row's id is also the
        // index of its case. The second pass relies on this.
        TRecordStore store;
        store.setLayout(TRecordLayout({TStoreKind::Text, TStoreKind::Int32}));
        const std::vector<TextCase> cases = textCases();
        for (const TextCase &c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            const auto id = store.appendRow();
            TRowWriter row = store.writer(id);
            writer.write(row, c.text);
            // Written after the text, so the second pass can tell whether the text and the
            // fixed-size column beside it disturb each other.
            row.setInt32(1, int(id));
            expectText(store.view(id), 0, c);
        }
        // The first pass checks each row right after writing it. This one runs when all rows
        // exist, and so catches texts lost or changed while later rows were added.
        for (TRecordStore::RowId id = 0; id < store.rowCount(); ++id) {
            SCOPED_TRACE(std::string(writer.name) + " read again: " + cases[id].name);
            expectText(store.view(id), 0, cases[id]);
            EXPECT_EQ(store.view(id).int32(1), int(id));
        }
    }
}

// Each text replaced by each other (longer, shorter, one byte by UTF-16 and back), in place or
// not, beside a neighbour written after it.
TEST(StoredText, OverwritesInEitherFormKeepTheValueAndTheNeighbour)
{
    const std::vector<TextCase> cases = textCases();
    // One store serves all 144 pairs, a text replaced by itself included, so the overwrites happen
    // in a store that keeps growing.
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text}));
    for (const TextCase &from : cases) {
        for (const TextCase &to : cases) {
            SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
            const auto id = store.appendRow();
            store.writer(id).setText(0, from.text);
            // Added once the first text is in place and before it is replaced. A replacement that
            // outgrows its place, such as one character giving way to 1040, would show as damage
            // here.
            const auto neighbour = store.appendRow();
            store.writer(neighbour).setText(0, u"сосед"_s);
            store.writer(id).setText(0, to.text);
            expectText(store.view(id), 0, to);
            EXPECT_EQ(store.view(neighbour).text(0), u"сосед"_s);
            // Going back reverses the change of size and form: a pair that grew now shrinks, and
            // one that went from one byte to UTF-16 returns.
            store.writer(id).setText(0, from.text);
            expectText(store.view(id), 0, from);
            EXPECT_EQ(store.view(neighbour).text(0), u"сосед"_s);
        }
    }
}

// The store's table is the system's code page 1251 (kept apart for speed): every byte stands for
// the same character, and each such character is stored as that byte.
TEST(StoredText, TheTableIsTheSystemsCodePage1251)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = char(byte);
        // The explicit length of 1 passes byte 0 as a character rather than as an empty string.
        const QString system = fromAnsi(std::string_view(&raw, 1));
        if (byte == 0x98) {
            // 0xFFFF is the table's mark for a byte with no character. The system's own answer for
            // 0x98 isn't compared, and there is nothing to encode back.
            EXPECT_EQ(onebyte::kToUtf16[byte], 0xFFFF);
            continue;
        }
        // Must stop the test on failure, since front() on an empty string is undefined.
        ASSERT_EQ(system.size(), 1) << byte;
        EXPECT_EQ(onebyte::kToUtf16[byte], system.front().unicode()) << byte;
        std::uint8_t out = 0;
        EXPECT_TRUE(onebyte::encode(system, &out)) << byte;
        EXPECT_EQ(out, byte);
    }
}

// Widening and narrowing run 16 or 8 characters at a time where the processor allows, with the
// rest and the bytes 0x80..0xBF taken one by one; the portable path is what other processors run,
// and a field's view widens into a buffer it keeps from text to text (short texts by a step of
// their own). All must give every byte its character wherever it stands in a text of any length,
// and write nothing past the text.
struct ConvertPath
{
    const char *name;
    // Takes the bytes, their count and room for as many UTF-16 units.
    void (*widen)(const std::uint8_t *, std::size_t, char16_t *);
    // Returns whether each character had a byte. The tests look at the bytes written only when it
    // returns true.
    bool (*encode)(QStringView, std::uint8_t *);
};

// One buffer for every text, as a field keeps it: grown by the longer texts, reused by the rest.
void widenIntoKeptBuffer(const std::uint8_t *in, std::size_t size, char16_t *out)
{
    // Static, so it outlives the call: a short text arrives while the buffer still holds a longer
    // one, and leftovers would show up in the result.
    static TWideText buffer;
    // The view refers to the kept buffer, which the next call overwrites, so the characters are
    // copied out before returning.
    const QStringView wide
        = buffer.widen(reinterpret_cast<const std::byte *>(in), std::uint32_t(size));
    // A failed ASSERT leaves only this helper, not the test calling it. The output then stays
    // unfilled, and the caller's own comparison reports the mismatch for texts that aren't empty.
    ASSERT_EQ(wide.size(), qsizetype(size));
    std::copy_n(wide.utf16(), size, out);
}

// The kept buffer takes part only in widening, so its row borrows the encode of the first path.
const ConvertPath kConvertPaths[] = {
    {"vector", &onebyte::widen, &onebyte::encode},
    {"portable", &onebyte::portable::widen, &onebyte::portable::encode},
    {"kept buffer", &widenIntoKeptBuffer, &onebyte::encode},
};

// Lengths around the steps of 8 and 16, and a long one.
constexpr std::size_t kLengths[]
    = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 15, 16, 17, 24, 31, 32, 33, 47, 100};

// A text of ASCII and Cyrillic bytes, as most of the system's texts are.
std::vector<std::uint8_t> plainBytes(std::size_t size)
{
    // No byte here lies in 0x80..0xBF, so this text alone doesn't call for the one-by-one
    // handling; the tests plant such bytes themselves. Twelve entries don't divide evenly into
    // steps of 8 or 16, so the pattern shifts from one step to the next.
    const std::uint8_t pattern[]
        = {0xD2, 0xEE, 0xE2, 0xE0, 0xF0, ' ', '0', '1', 'a', 'Z', 0xC0, 0xFF};
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = pattern[i % std::size(pattern)];
    return bytes;
}

// The expected character comes from the system's conversion, not from the store's table, so an
// error in the table can't hide itself. Only 0x98 is answered by hand, with the mark the table
// uses.
char16_t systemCharacterOf(int byte)
{
    if (byte == 0x98)
        return 0xFFFF;
    const char raw = char(byte);
    return fromAnsi(std::string_view(&raw, 1)).front().unicode();
}

TEST(StoredText, EveryByteWidensAndNarrowsBackAtEveryPlace)
{
    constexpr char16_t kUntouched = 0xABCD;
    // As long as the widest step, so a whole step of 16 written too far still lands inside the
    // vector and is seen, instead of running past its end.
    constexpr std::size_t kTail = 16;
    for (const ConvertPath &path : kConvertPaths) {
        for (const std::size_t size : kLengths) {
            for (int byte = 0; byte < 256; ++byte) {
                // First, middle and last place. For length 17 these are 0, 8 and 16, the last
                // being the single character left after a step of 16. For length 0, size - 1 wraps
                // round to a huge index, which the check below skips.
                for (const std::size_t at : {std::size_t(0), size / 2, size - 1}) {
                    if (size == 0 && at != 0)
                        continue;
                    SCOPED_TRACE(testing::Message()
                        << path.name << " length " << size << " byte " << byte << " at " << at);
                    // Built anew each time, so exactly one byte differs from the plain pattern.
                    std::vector<std::uint8_t> bytes = plainBytes(size);
                    if (size > 0)
                        bytes[at] = std::uint8_t(byte);
                    std::vector<char16_t> wide(size + kTail, kUntouched);
                    path.widen(bytes.data(), size, wide.data());
                    for (std::size_t i = 0; i < size; ++i)
                        ASSERT_EQ(wide[i], systemCharacterOf(bytes[i])) << i;
                    for (std::size_t i = size; i < wide.size(); ++i)
                        ASSERT_EQ(wide[i], kUntouched) << i;

                    std::vector<std::uint8_t> narrow(size + kTail, 0x5A);
                    // The input is what was just widened, cut to the text's length, so this closes
                    // the round trip.
                    const bool fits
                        = path.encode(QStringView(wide.data(), qsizetype(size)), narrow.data());
                    // 0x98 widened to 0xFFFF, which has no byte, so a text holding it must be
                    // refused. An empty text fits whatever the byte, because none was planted.
                    ASSERT_EQ(fits, size == 0 || byte != 0x98);
                    if (fits) {
                        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), narrow.begin()));
                    }
                    // Checked for refused texts too: encode may leave the text's own bytes in any
                    // state, but not touch those after it.
                    for (std::size_t i = size; i < narrow.size(); ++i)
                        ASSERT_EQ(narrow[i], 0x5A) << i;
                }
            }
        }
    }
}

// Runs of consecutive byte values, so that texts are full of bytes that need the table.
TEST(StoredText, RunsOfEveryByteWiden)
{
    for (const ConvertPath &path : kConvertPaths) {
        for (const std::size_t size : kLengths) {
            // Starting from each value in turn brings each byte to each place in a step. Length
            // 100 from 200 runs through 200..255 and goes on with 0..43, so the wrap is covered as
            // well.
            for (int start = 0; start < 256; ++start) {
                SCOPED_TRACE(
                    testing::Message() << path.name << " length " << size << " from " << start);
                std::vector<std::uint8_t> bytes(size);
                for (std::size_t i = 0; i < size; ++i)
                    bytes[i] = std::uint8_t((std::size_t(start) + i) % 256);
                std::vector<char16_t> wide(size);
                path.widen(bytes.data(), size, wide.data());
                for (std::size_t i = 0; i < size; ++i)
                    ASSERT_EQ(wide[i], systemCharacterOf(bytes[i])) << i;
            }
        }
    }
}

// Every UTF-16 unit, alone and in texts of every step length: it narrows exactly when the table
// has a byte for it, into that byte, and both paths agree.
TEST(StoredText, EveryCharacterNarrowsOnlyToItsOwnByte)
{
    // The table turned round: the byte for each UTF-16 unit, or -1 where there is none. 0x98 is
    // left out below, so U+FFFF keeps its -1 and must be refused.
    std::array<int, 0x10000> byteOf;
    byteOf.fill(-1);
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != 0x98)
            byteOf[systemCharacterOf(byte)] = byte;
    }
    for (const ConvertPath &path : kConvertPaths) {
        // 1 leaves only the remainder, 8 and 16 are whole steps, and 13 and 17 are a step with 5
        // and 1 characters over.
        for (const std::size_t size :
            {std::size_t(1), std::size_t(8), std::size_t(13), std::size_t(16), std::size_t(17)}) {
            // The filler has a byte, 0xC6, so whether the text fits depends on the planted unit
            // alone.
            std::vector<char16_t> text(size, u'Ж');
            std::vector<std::uint8_t> narrow(size);
            for (int unit = 0; unit < 0x10000; ++unit) {
                // The place moves with the unit instead of trying each place for each unit. At
                // length 13, unit 0x416 (1046) stands at 6, the next one at 7.
                const std::size_t at = std::size_t(unit) % size;
                text[at] = char16_t(unit);
                const bool fits
                    = path.encode(QStringView(text.data(), qsizetype(size)), narrow.data());
                // Put back before the assertions, so the next unit again stands among filler only.
                text[at] = u'Ж';
                ASSERT_EQ(fits, byteOf[std::size_t(unit)] >= 0)
                    << path.name << " length " << size << " unit " << unit;
                if (fits) {
                    ASSERT_EQ(narrow[at], byteOf[std::size_t(unit)])
                        << path.name << " length " << size << " unit " << unit;
                    // The next character, wrapping round at the end, must still be the filler's
                    // byte. In a text of one character that neighbour is the planted unit itself.
                    ASSERT_EQ(narrow[(at + 1) % size], size == 1 ? narrow[at] : 0xC6);
                }
            }
        }
    }
}

// UTF-8 from the server goes straight into the one-byte form: exactly when it is well formed
// and every character has a byte, into the bytes the table gives, wherever the piece stands
// (ASCII runs around it are copied in steps of 16).
TEST(StoredText, Utf8DecodesIntoOneByteOnlyWhenWellFormedAndInTheTable)
{
    // 64 letters of two bytes each, running from D0 90 to D1 8F, so both lead bytes occur.
    QString letters;
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        letters += QChar(c);
    // The refused pieces sit close to accepted ones: U+2130 (E2 84 B0) shares its first two bytes
    // with № (E2 84 96), and U+0400 (D0 80) has the lead byte of А. Literals such as "\xD0" "A"
    // are split because the A would otherwise be read as another digit of the hex escape.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } pieces[] = {
        {"ascii", "Invoice 42, paid."},
        {"А..я", letters.toUtf8()},
        {"signs and letters outside А..я", u"Ёё Ђђ Ѓ ў № € «» — … ‰ ™"_s.toUtf8()},
        {"zero character", QByteArray("a\0b", 3)},
        {"no byte: ä", u"ä"_s.toUtf8()},
        {"no byte: U+0098", QByteArray("\xC2\x98")},
        {"no byte: U+0400", QByteArray("\xD0\x80")},
        {"no byte: U+0450", QByteArray("\xD1\x90")},
        {"no byte: emoji", u"😀"_s.toUtf8()},
        {"cut short: D0", QByteArray("\xD0")},
        {"cut short: D1", QByteArray("\xD1")},
        {"D0 then ASCII",
            QByteArray("\xD0"
                       "A")},
        {"D1 then a lead byte", QByteArray("\xD1\xD0\x90")},
        {"lone continuation", QByteArray("\x90")},
        {"overlong", QByteArray("\xC0\x80")},
        {"surrogate", QByteArray("\xED\xA0\x80")},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80")},
        {"three bytes cut short", QByteArray("\xE2\x82")},
        {"three bytes, then ASCII",
            QByteArray("\xE2\x84"
                       "A")},
        {"no byte: U+2000", QByteArray("\xE2\x80\x80")},
        {"no byte: U+2130", QByteArray("\xE2\x84\xB0")},
    };
    // ASCII of every length up to 17 ends a text (runs are also taken eight and four at a time)
    // or stands between pieces.
    std::vector<QByteArray> around = {"Товар ", "№ 12", "0123456789abcdefghijk"};
    // Length 0 puts the piece at the very start or end of the text. No entry begins with a
    // continuation byte, so what follows can't complete a sequence that was cut short.
    for (int length = 0; length <= 17; ++length)
        around.push_back(QByteArray("0123456789abcdefg").left(length));
    for (const auto &piece : pieces) {
        for (const QByteArray &before : around) {
            for (const QByteArray &after : around) {
                const QByteArray text = before + piece.bytes + after;
                SCOPED_TRACE(
                    testing::Message() << piece.name << " in \"" << text.toStdString() << "\"");
                // Stateless makes each text complete in itself: a sequence cut off at the end
                // counts as an error instead of being held back for more input.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                // The decoder's call returns a lazy object, and converting it to QString does the
                // decoding. hasError() therefore says something only after this line.
                const QString decoded = decoder(text);
                std::vector<std::uint8_t> expected(std::size_t(decoded.size()) + 1);
                // The expected answer takes two steps, Qt's decoding and then the portable
                // narrowing. Malformed input stops at the first, so its replacement characters are
                // not judged by the table.
                const bool fits
                    = !decoder.hasError() && onebyte::portable::encode(decoded, expected.data());
                // A character takes at least one byte of UTF-8, so the byte count is room enough.
                // The extra last byte is the guard checked below.
                std::vector<std::uint8_t> out(std::size_t(text.size()) + 1, 0x5A);
                std::size_t chars = 0;
                ASSERT_EQ(onebyte::decodeUtf8(
                              std::string_view(text.constData(), std::size_t(text.size())),
                              out.data(), chars),
                    fits);
                // Nothing written past the room the text's bytes give.
                ASSERT_EQ(out.back(), 0x5A);
                // The count and the output are compared only on success; after a refusal neither
                // is relied on.
                if (fits) {
                    ASSERT_EQ(chars, std::size_t(decoded.size()));
                    ASSERT_TRUE(
                        std::equal(out.begin(), out.begin() + qsizetype(chars), expected.begin()));
                }
            }
        }
    }
}

// The byte order of the table is not the order of the characters (ё is 0xB8, а is 0xE0): a
// comparison of one-byte texts must order as their UTF-16 would.
TEST(StoredText, BothFormsOrderAsUtf16Does)
{
    const QString texts[] = {QString(), u"a"_s, u"A"_s, u"Alpha"_s, u"alphabet"_s, u"аист"_s,
        u"ёж"_s, u"ЁЖ"_s, u"еж"_s, u"жук"_s, u"я"_s, u"№1"_s, u"«а»"_s, u"ä"_s, u"Zebra"_s,
        u"zebra 😀"_s, u"Ђ"_s, u"ђ"_s, u"Ѓ"_s, u"і"_s, u"[x]"_s, u"_x"_s};
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text}));
    // Rows are added in array order, so a row id below is also an index into texts.
    for (const QString &text : texts)
        store.writer(store.appendRow()).setText(0, text);
    const auto count = TRecordStore::RowId(std::size(texts));
    for (TRecordStore::RowId i = 0; i < count; ++i) {
        for (TRecordStore::RowId j = 0; j < count; ++j) {
            SCOPED_TRACE((texts[i] + u" vs "_s + texts[j]).toStdString());
            // The UTF-16 comparison of the original strings is the reference. The results must be
            // equal to it, not merely of the same sign.
            const int expected = compareTextNoCase(QStringView(texts[i]), QStringView(texts[j]));
            const TStoredText a = store.view(i).text(0);
            const TStoredText b = store.view(j).text(0);
            EXPECT_EQ(compareTextNoCase(a, b), expected);
            // Wrapping the original string gives a UTF-16 text even where the store holds one byte
            // a character. This line and the next thus compare mixed forms, with the wrapped text
            // on either side.
            EXPECT_EQ(compareTextNoCase(a, TStoredText(QStringView(texts[j]))), expected);
            EXPECT_EQ(compareTextNoCase(TStoredText(QStringView(texts[i])), b), expected);
            EXPECT_EQ(TRowView::compare(store.view(i), store.view(j), 0), expected);
        }
    }
}

// A text assigned into a string reuses the string's buffer only when nothing else shares it.
TEST(StoredText, AssignedIntoAnyStringLeavesItsSharersAlone)
{
    struct Target
    {
        const char *name;
        std::function<QString(qsizetype length)> make; // the text's length
        // Whether the buffer must be kept when nothing shares it. False demands nothing about the
        // address; only the value and the sharers are checked then.
        bool reused;
    };
    // fromRawData borrows this array without copying it. Static storage keeps it alive for the
    // strings made from it, and the check after the inner loop shows that assigning didn't write
    // into it.
    static const char16_t raw[] = u"raw text";
    const std::vector<Target> targets = {
        {"null", [](qsizetype) { return QString(); }, false},
        {"empty", [](qsizetype) { return u""_s; }, false},
        {"alone, with room",
            [](qsizetype) {
                QString text = u"stale text"_s;
                // Room for 4000 exceeds the longest case, 1041 characters, so this target can take
                // any of them without a new buffer.
                text.reserve(4000);
                return text;
            },
            true},
        {"alone, of the text's length", [](qsizetype length) { return QString(length, u'z'); },
            true},
        {"alone, too small", [](qsizetype) { return QString(QChar(u'x')); }, false},
        {"from raw data",
            [](qsizetype) { return QString::fromRawData(reinterpret_cast<const QChar *>(raw), 8); },
            false},
    };
    for (const TextCase &c : textCases()) {
        TRecordStore store;
        store.setLayout(TRecordLayout({TStoreKind::Text}));
        const auto row = store.appendRow();
        store.writer(row).setText(0, c.text);
        const TStoredText stored = store.view(row).text(0);
        for (const Target &t : targets) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.name);
            for (const bool shared : {false, true}) {
                QString target = t.make(c.text.size());
                // A deep copy: the value a sharer must keep.
                const QString before(target.constData(), target.size());
                // Copying a QString shares its buffer, so the target no longer holds it alone.
                // Otherwise this is a null string that shares nothing with it.
                const QString sharer = shared ? target : QString();
                // constData() doesn't detach, whereas a non-const data() could give the target a
                // buffer of its own and spoil the case being set up.
                const void *buffer = target.constData();
                stored.assignTo(target);
                EXPECT_EQ(target, c.text);
                EXPECT_FALSE(target.isNull());
                if (shared) {
                    EXPECT_EQ(sharer, before) << "a string sharing the buffer changed";
                }
                // An empty text is left out because it has no characters to put into the buffer.
                if (t.reused && !shared && !c.text.isEmpty()) {
                    EXPECT_EQ(target.constData(), buffer) << "a buffer held alone was not reused";
                }
            }
            EXPECT_EQ(QStringView(raw), u"raw text");
        }
    }
}

// A data set with one row per text case, IDs from 1, and a last row, ID 13, whose NAME and MEMO
// are null. NAME and MEMO hold the same text, so string and memo fields can be held to the same
// expectation. GoogleTest builds a new fixture for each test, so an index or filter set in one
// doesn't reach the next.
class StoredTextDataSet : public dbtest::DataSetTest
{
protected:
    void SetUp() override
    {
        m_dataSet = makeDataSet<dbtest::TFixtureDataSet>({{"ID", ftInteger},
            {"NAME", ftString, 2000}, {"NOTE", ftString, 20}, {"MEMO", ftMemo}});
        int id = 0;
        // Values in braces are evaluated from left to right, so arg(id) sees the number just given
        // to ID. The rows are in place before Open.
        for (const TextCase &c : m_cases)
            m_dataSet->sourceRows.push_back({++id, c.text, u"примечание %1"_s.arg(id), c.text});
        // The note's ü has no byte in the table, so this row also puts a UTF-16 text into a column
        // whose other notes fit one byte.
        m_dataSet->sourceRows.push_back({++id, Null(), u"ü %1"_s.arg(id), Null()});
        m_dataSet->Open();
    }
    int currentId() { return m_dataSet->FieldByName(u"ID"_s)->AsInteger(); }

    const std::vector<TextCase> m_cases = textCases();
    dbtest::TFixtureDataSet *m_dataSet = nullptr;
};

TEST_F(StoredTextDataSet, SortsAsTheTextsThemselves)
{
    // Indices are sorted rather than texts, and stably, so texts that compare equal keep their ID
    // order.
    std::vector<int> order(m_cases.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareTextNoCase(QStringView(m_cases[std::size_t(a)].text),
                   QStringView(m_cases[std::size_t(b)].text))
            < 0;
    });
    // Stands for the null row, which must come ahead of the texts, the empty one included.
    QStringList expected {QString()};
    for (const int i : order)
        expected << m_cases[std::size_t(i)].text;
    m_dataSet->SetIndexFieldNames(u"NAME"_s);
    EXPECT_EQ(names(m_dataSet), expected);
    EXPECT_EQ(names(m_dataSet, "NOTE").size(), expected.size());
}

TEST_F(StoredTextDataSet, LocatesAndFiltersEveryText)
{
    for (std::size_t i = 0; i < m_cases.size(); ++i) {
        const TextCase &c = m_cases[i];
        SCOPED_TRACE(c.name);
        const int id = int(i) + 1;
        // Moves to the null row first, so a Locate that succeeds without moving the cursor would
        // be noticed.
        m_dataSet->Last();
        EXPECT_TRUE(m_dataSet->Locate(u"NAME"_s, c.text, {}));
        EXPECT_EQ(currentId(), id);
        m_dataSet->Last();
        EXPECT_TRUE(m_dataSet->Locate(u"NAME"_s, c.text.toLower(), {loCaseInsensitive}));
        EXPECT_EQ(currentId(), id);
        // Drops the last UTF-16 unit, which leaves half a pair at the end of the emoji case. For
        // the empty text the length is -1, and left() then returns the whole string, still empty.
        const QString prefix = c.text.left(c.text.size() - 1);
        m_dataSet->Last();
        EXPECT_TRUE(m_dataSet->Locate(u"NAME"_s, prefix, {loPartialKey}));
        // Only the beginning is checked, since another row may match first: the text of row 12
        // without its ß is exactly that of row 11.
        EXPECT_TRUE(m_dataSet->FieldByName(u"NAME"_s)->AsString().startsWith(prefix));
        // Two fields read at once: each view stays its own.
        auto *name = static_cast<TStringField *>(m_dataSet->FieldByName(u"NAME"_s));
        auto *note = static_cast<TStringField *>(m_dataSet->FieldByName(u"NOTE"_s));
        // Returns to the case's own row, because the search by prefix may have stopped at another
        // one.
        m_dataSet->Locate(u"ID"_s, id, {});
        // Both views are taken before either is compared. If the fields shared one buffer for
        // widening, reading the note would spoil the name.
        const QStringView nameView = name->textView();
        const QStringView noteView = note->textView();
        EXPECT_EQ(nameView, c.text);
        EXPECT_EQ(noteView, u"примечание %1"_s.arg(id));
    }
    // The key is only the beginning of row 3's text, so without loPartialKey nothing may match.
    EXPECT_FALSE(m_dataSet->Locate(u"NAME"_s, u"Ёлка, ёж и «Щука» — № 5"_s, {}));
    EXPECT_TRUE(m_dataSet->Locate(u"NAME"_s, u"ЁЛКА"_s, {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(currentId(), 3);

    // The IDs follow from the order of textCases(). 'Привет%' must find row 11, one byte a
    // character, and row 12, UTF-16, so one pattern is matched against both forms.
    const struct
    {
        QString filter;
        TFilterOptions options;
        QStringList ids;
    } filters[] = {
        {u"NAME = 'Ж'"_s, {}, {"4"}},
        {u"NAME = 'ж'"_s, {foCaseInsensitive}, {"4"}},
        {u"NAME like 'Привет%'"_s, {}, {"11", "12"}},
        {u"NAME like '%ß'"_s, {}, {"12"}},
        {u"NAME like 'ёлка%'"_s, {foCaseInsensitive}, {"3"}},
        {u"NAME = 'Счёт Müller'"_s, {}, {"7"}},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.filter.toStdString());
        // Switched off while the options and the text change, so the new options aren't applied to
        // the previous filter's text.
        m_dataSet->SetFiltered(false);
        m_dataSet->SetFilterOptions(f.options);
        m_dataSet->SetFilter(f.filter);
        m_dataSet->SetFiltered(true);
        EXPECT_EQ(names(m_dataSet, "ID"), f.ids);
    }
}

// AsString gives each row's own text however long the caller keeps, changes or drops the strings
// it got, two fields read in turn each keeping theirs.
TEST_F(StoredTextDataSet, AsStringGivesEachRowsTextWhateverTheCallerKeeps)
{
    TField *name = m_dataSet->FieldByName(u"NAME"_s);
    TField *note = m_dataSet->FieldByName(u"NOTE"_s);
    // A memo reads its texts as a string field does.
    TField *memo = m_dataSet->FieldByName(u"MEMO"_s);
    // IDs past the cases, here 13, give a null string, as the null row should.
    const auto expectedName = [&](int id) {
        return std::size_t(id) <= m_cases.size() ? m_cases[std::size_t(id) - 1].text : QString();
    };
    // What the caller does with its strings decides whether their buffers are still shared when
    // the field is read next. Each way gets its own pass over all rows.
    enum class Caller { Drops, KeepsAll, ChangesItsCopy, ReadsTwice };
    for (const Caller caller :
        {Caller::Drops, Caller::KeepsAll, Caller::ChangesItsCopy, Caller::ReadsTwice}) {
        SCOPED_TRACE(int(caller));
        QStringList names;
        QStringList notes;
        QStringList memos;
        // Counted by hand rather than read from ID; with no index set, the rows come in the order
        // they were added.
        int id = 0;
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
            ++id;
            QString text = name->AsString();
            const QString noteText = note->AsString();
            QString memoText = memo->AsString();
            EXPECT_EQ(text, expectedName(id)) << id;
            // Tells row 1, empty but not null, from the null row 13; the equality above treats the
            // two alike.
            EXPECT_EQ(text.isNull(), id > int(m_cases.size())) << id;
            EXPECT_EQ(memoText, expectedName(id)) << id;
            EXPECT_EQ(memoText.isNull(), id > int(m_cases.size())) << id;
            const QString expectedNote
                = id > int(m_cases.size()) ? u"ü %1"_s.arg(id) : u"примечание %1"_s.arg(id);
            EXPECT_EQ(noteText, expectedNote) << id;
            switch (caller) {
            case Caller::Drops:
                break;
            // The kept strings are compared only after the pass, when a buffer reused by a later
            // row would already have changed them.
            case Caller::KeepsAll:
                names << text;
                notes << noteText;
                memos << memoText;
                break;
            case Caller::ChangesItsCopy:
                // Changes the caller's string while the field stays on the same row. Reading again
                // must give the text without the '!', and the caller's copy must keep it.
                text.append(u'!');
                EXPECT_EQ(name->AsString(), expectedName(id)) << id;
                EXPECT_EQ(text, expectedName(id) + u'!') << id;
                memoText.append(u'!');
                EXPECT_EQ(memo->AsString(), expectedName(id)) << id;
                EXPECT_EQ(memoText, expectedName(id) + u'!') << id;
                break;
            case Caller::ReadsTwice:
                EXPECT_EQ(name->AsString(), text) << id;
                EXPECT_EQ(text, expectedName(id)) << id;
                EXPECT_EQ(memo->AsString(), memoText) << id;
                EXPECT_EQ(memoText, expectedName(id)) << id;
                break;
            }
        }
        // Only KeepsAll fills the lists; for the other callers this loop has nothing to go
        // through.
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], expectedName(i + 1)) << i + 1;
            EXPECT_EQ(memos[i], expectedName(i + 1)) << i + 1;
            // The last row's note begins with ü, so the prefix must be missing there and only
            // there.
            EXPECT_EQ(notes[i].startsWith(u"примечание"_s), i < int(m_cases.size())) << i + 1;
        }
    }
}

} // namespace
} // namespace kiv
