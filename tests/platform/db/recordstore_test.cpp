// The record store: typed values in packed records, texts and bytes in the arena, growth.
#include "platform/core/varianttesting.h"
#include "platform/db/recordstore.h"
#include "platform/db/rowbuffer.h"
#include "support/testenv.h"
#include "support/watchdog.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace kiv {
namespace {

const std::vector<TStoreKind> kEveryKind = {TStoreKind::Bool, TStoreKind::Int16, TStoreKind::UInt16,
    TStoreKind::Int32, TStoreKind::Int64, TStoreKind::Double, TStoreKind::Currency,
    TStoreKind::DateTime, TStoreKind::Text, TStoreKind::Bytes, TStoreKind::Variant};

void fillEveryKind(TRowWriter row, int seed)
{
    row.setBool(0, seed % 2 == 1);
    row.setInt16(1, std::int16_t(-(seed % 30000)));
    row.setUInt16(2, std::uint16_t(60000 + seed % 5000));
    row.setInt32(3, -2000000000 + seed);
    row.setInt64(4, std::int64_t(1) << 40 | seed);
    row.setDouble(5, seed + 0.25);
    row.setCurrency(6, Currency::fromRaw(12345678 + seed));
    row.setDateTime(7, 45000.5 + seed);
    row.setText(8, QStringLiteral("строка %1").arg(seed));
    row.setBytes(9, QByteArray(seed % 7, char(seed)));
    row.setVariant(10, VarArrayOf({seed, QStringLiteral("v")}));
}

void expectEveryKind(const TRowView &row, int seed)
{
    SCOPED_TRACE(seed);
    EXPECT_EQ(row.boolean(0), seed % 2 == 1);
    EXPECT_EQ(row.int16(1), -(seed % 30000));
    EXPECT_EQ(row.uint16(2), 60000 + seed % 5000);
    EXPECT_EQ(row.int32(3), -2000000000 + seed);
    EXPECT_EQ(row.int64(4), std::int64_t(1) << 40 | seed);
    EXPECT_EQ(row.float64(5), seed + 0.25);
    EXPECT_EQ(row.currency(6), Currency::fromRaw(12345678 + seed));
    EXPECT_EQ(row.dateTime(7), 45000.5 + seed);
    EXPECT_EQ(row.text(8), QStringLiteral("строка %1").arg(seed));
    EXPECT_EQ(row.bytes(9), QByteArray(seed % 7, char(seed)));
    EXPECT_TRUE(VarSameValue(row.variant(10), VarArrayOf({seed, QStringLiteral("v")})));
    for (int column = 0; column < 11; ++column)
        EXPECT_FALSE(row.isNull(column));
}

TEST(RecordStore, KeepsEveryKindAcrossChunksAndGrowth)
{
    enum class Load { Plain, Bulk };
    const struct
    {
        const char *name;
        Load load;
    } cases[] = {{"appended one by one", Load::Plain}, {"under a bulk load", Load::Bulk}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const kivtest::ThreadWatch threads;
        TRecordStore store;
        store.setLayout(TRecordLayout(kEveryKind));
        // Rows of full chunks of huge pages: from the third chunk on a bulk load takes them
        // ready, as it does the arena's largest blocks.
        ASSERT_GE(store.chunkRows() * store.layout().rowSize(), kHugeBlock);
        // Several chunks, the first grown from 16 rows.
        const int chunk = int(store.chunkRows());
        const int rows = 4 * chunk + 1000;
        {
            std::optional<TRecordStore::BulkLoad> bulk;
            if (c.load == Load::Bulk)
                bulk.emplace(store);
            for (int i = 0; i < rows; ++i)
                fillEveryKind(store.writer(store.appendRow()), i);
        }
        // A joined thread may stay listed for a moment; one still running stays for good.
        EXPECT_EQ(threads.addedSettled(), 0) << "no thread outlives the load";
        fillEveryKind(store.writer(store.appendRow()), rows);
        ASSERT_EQ(store.rowCount(), TRecordStore::RowId(rows + 1));
        for (int i : {0, 15, 16, chunk - 1, chunk, 2 * chunk, 3 * chunk - 1, 4 * chunk, rows})
            expectEveryKind(store.view(TRecordStore::RowId(i)), i);
    }
}

TEST(LargeBlockReserve, aSizeAskedForAgainIsKeptReadyByAThreadThatEndsWithIt)
{
    // A reserve that never makes a block ready would keep the loop below asking for good.
    const kivtest::Watchdog watchdog;
    const kivtest::ThreadWatch threads;
    {
        TLargeBlockReserve reserve;
        const std::size_t size = 2 * kHugeBlock;
        // Sizes asked for once (a store that stays small) start nothing.
        reserve.take(size);
        reserve.take(kHugeBlock);
        EXPECT_EQ(threads.added(), 0);
        // Asked for again, as a filling store asks, until a block comes ready: the reserve's
        // thread made it while the caller filled the others.
        while (reserve.readyTaken() == 0) {
            TLargeBlock block = reserve.take(size);
            std::memset(block.get(), 1, size);
            std::this_thread::yield();
        }
        EXPECT_EQ(threads.added(), 1);
    }
    // The reserve joined its thread; a joined thread may stay listed for a moment.
    EXPECT_EQ(threads.addedSettled(), 0);
}

TEST(RecordStore, ReservedRowsAppendInPlace)
{
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Int32, TStoreKind::Text}));
    store.writer(store.appendRow()).setInt32(0, 7);
    const int chunk = int(store.chunkRows());
    const int rows = 2 * chunk + 808;
    store.reserve(TRecordStore::RowId(rows));
    for (int i = 1; i < rows; ++i) {
        TRowWriter row = store.writer(store.appendRow());
        row.setInt32(0, i * 3);
        row.setText(1, QString::number(i));
    }
    EXPECT_EQ(store.view(0).int32(0), 7);
    EXPECT_TRUE(store.view(0).isNull(1));
    for (int i : {1, chunk - 1, chunk, 2 * chunk - 1, rows - 1}) {
        EXPECT_EQ(store.view(TRecordStore::RowId(i)).int32(0), i * 3);
        EXPECT_EQ(store.view(TRecordStore::RowId(i)).text(1), QString::number(i));
    }
}

TEST(RecordStore, DeletedRowsAreMarkedUntilCleared)
{
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Int32}));
    for (int i = 0; i < 3; ++i)
        store.writer(store.appendRow()).setInt32(0, i);
    EXPECT_FALSE(store.hasDeletedRows());
    store.markDeleted(1);
    EXPECT_TRUE(store.hasDeletedRows());
    EXPECT_EQ(std::vector<bool>({store.isDeleted(0), store.isDeleted(1), store.isDeleted(2)}),
        std::vector<bool>({false, true, false}));
    EXPECT_EQ(store.view(1).int32(0), 1) << "the values stay";
    store.clear();
    store.writer(store.appendRow()).setInt32(0, 9);
    EXPECT_FALSE(store.hasDeletedRows());
    EXPECT_FALSE(store.isDeleted(0));
}

TEST(RecordStore, NewRowsAreNullAndEmptyTextIsAValue)
{
    TRecordStore store;
    store.setLayout(TRecordLayout(kEveryKind));
    const TRecordStore::RowId id = store.appendRow();
    for (int column = 0; column < 11; ++column) {
        EXPECT_TRUE(store.view(id).isNull(column)) << column;
        EXPECT_TRUE(store.view(id).value(column).isNull()) << column;
    }
    store.writer(id).setText(8, QString());
    store.writer(id).setBytes(9, QByteArray());
    EXPECT_FALSE(store.view(id).isNull(8));
    EXPECT_EQ(store.view(id).value(8).toString(), QString());
    EXPECT_FALSE(store.view(id).isNull(9));
    store.writer(id).setNull(8);
    EXPECT_TRUE(store.view(id).isNull(8));
}

// A fixed-width value made Null keeps zero bytes (the typed reads of the data set take a stored
// slot without its null bit), whichever way it became Null, and its neighbours keep theirs; a
// value set again after Null reads back.
TEST(RecordStore, NullFixedWidthValuesKeepZeroBytes)
{
    const struct
    {
        const char *name;
        std::function<void(TRowWriter &, int, const TRowView &)> makeNull;
    } ways[] = {
        {"setNull", [](TRowWriter &row, int column, const TRowView &) { row.setNull(column); }},
        {"setValue(Null)",
            [](TRowWriter &row, int column, const TRowView &) { row.setValue(column, Null()); }},
        {"setValue(Unassigned)",
            [](TRowWriter &row, int column, const TRowView &) { row.setValue(column, Variant()); }},
        {"copyColumn from a Null",
            [](TRowWriter &row, int column, const TRowView &nulls) {
                row.copyColumn(column, nulls, column);
            }},
    };
    TRecordStore store;
    store.setLayout(TRecordLayout(kEveryKind));
    const TRecordStore::RowId nulls = store.appendRow();
    const TRecordStore::RowId reference = store.appendRow();
    fillEveryKind(store.writer(reference), 7);
    for (const auto &way : ways) {
        for (int column = 0; column < 8; ++column) {
            SCOPED_TRACE(testing::Message() << way.name << ", column " << column);
            const TRecordStore::RowId id = store.appendRow();
            fillEveryKind(store.writer(id), 7);
            TRowWriter writer = store.writer(id);
            way.makeNull(writer, column, store.view(nulls));
            const TRowView row = store.view(id);
            EXPECT_TRUE(row.isNull(column));
            const std::uint32_t width = storeKindWidth(kEveryKind[std::size_t(column)]);
            const std::vector<std::byte> zero(width, std::byte {0});
            EXPECT_EQ(std::memcmp(row.rawValue(column), zero.data(), width), 0);
            const TRowView filled = store.view(reference);
            for (int other = 0; other < 11; ++other) {
                if (other == column)
                    continue;
                EXPECT_FALSE(row.isNull(other)) << other;
                if (other < 8) {
                    EXPECT_EQ(std::memcmp(row.rawValue(other), filled.rawValue(other),
                                  storeKindWidth(kEveryKind[std::size_t(other)])),
                        0)
                        << other;
                }
            }
            EXPECT_EQ(row.text(8).toString(), filled.text(8).toString());
            // A value after Null.
            fillEveryKind(store.writer(id), 8);
            expectEveryKind(store.view(id), 8);
        }
    }
    // Texts, bytes and Variants made Null and set again read back.
    const TRecordStore::RowId id = store.appendRow();
    fillEveryKind(store.writer(id), 3);
    for (int column = 8; column < 11; ++column)
        store.writer(id).setNull(column);
    for (int column = 8; column < 11; ++column)
        EXPECT_TRUE(store.view(id).isNull(column)) << column;
    fillEveryKind(store.writer(id), 4);
    expectEveryKind(store.view(id), 4);
}

TEST(RecordStore, Utf8TextIsDecodedIntoTheArena)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"ascii", "Hello", QStringLiteral("Hello")},
        {"empty", "", QString()},
        {"cyrillic after ascii", "id: Привет", QStringLiteral("id: Привет")},
        {"four-byte sequence", "a\xF0\x9F\x98\x80z", QString::fromUtf8("a\xF0\x9F\x98\x80z")},
        {"malformed byte", "ab\xFF", QStringLiteral("ab") + QChar(0xFFFD)},
        {"sequence cut at the end", "ab\xD0", QStringLiteral("ab") + QChar(0xFFFD)},
        // Sequences a quick decoder could take for well-formed read as Qt reads them.
        {"overlong two bytes", "\xD0\x9F\xC0\x80", QString::fromUtf8("\xD0\x9F\xC0\x80")},
        {"overlong three bytes", "x\xE0\x80\xAF", QString::fromUtf8("x\xE0\x80\xAF")},
        {"encoded surrogate", "\xED\xA0\x80y", QString::fromUtf8("\xED\xA0\x80y")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", QString::fromUtf8("\xF4\x90\x80\x80")},
        {"stray continuation between letters", "Я\x80я", QString::fromUtf8("Я\x80я")},
    };
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text, TStoreKind::Int32}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecordStore::RowId id = store.appendRow();
        store.writer(id).setTextUtf8(0, c.bytes.constData(), c.bytes.size());
        store.writer(id).setInt32(1, 1);
        EXPECT_EQ(store.view(id).text(0), c.text);
        EXPECT_FALSE(store.view(id).isNull(0));
    }
    for (TRecordStore::RowId id = 0; id < store.rowCount(); ++id)
        EXPECT_EQ(store.view(id).text(0), cases[id].text);
}

// Texts are decoded where the arena's newest block ends and kept there; one that falls back to
// UTF-16 asks for twice its bytes, which may take a new block after the one-byte attempt fitted.
// Texts of every form and of lengths that end blocks at every place are read back as written.
TEST(RecordStore, Utf8TextsDecodedOneAfterAnotherFillTheirBlocks)
{
    struct Form
    {
        const char *name;
        QString unit; // repeated to the length
    };
    const Form forms[] = {
        {"empty", QString()},
        {"ascii", QStringLiteral("ab1 ")},
        {"cyrillic", QStringLiteral("Поле ё")},
        {"one-byte signs", QStringLiteral("№€«»")},
        {"latin beyond the table", QStringLiteral("aä")},
        {"outside the plane", QString::fromUtf8("x\xF0\x9F\x98\x80")},
    };
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Int32, TStoreKind::Text, TStoreKind::Text}));
    std::vector<QString> written;
    const auto textOf = [&](const Form &form, int length) {
        QString text;
        while (!form.unit.isEmpty() && text.size() < length)
            text += form.unit;
        text.truncate(length);
        // A pair is never cut.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        return text;
    };
    // Empty first: the arena has no block yet.
    for (int i = 0; i < 6000; ++i) {
        const Form &form = forms[std::size_t(i % 6)];
        const QString text = textOf(form, (i * 37) % 301);
        const QByteArray utf8 = text.toUtf8();
        const TRecordStore::RowId id = store.appendRow();
        TRowWriter row = store.writer(id);
        row.setInt32(0, i);
        row.setTextUtf8(1, utf8.constData(), utf8.size());
        row.setTextUtf8(2, "", 0);
        written.push_back(text);
    }
    for (TRecordStore::RowId id = 0; id < store.rowCount(); ++id) {
        const TRowView row = store.view(id);
        SCOPED_TRACE(forms[id % 6].name);
        ASSERT_EQ(row.int32(0), int(id));
        ASSERT_EQ(row.text(1), written[id]) << id;
        ASSERT_FALSE(row.isNull(2));
        ASSERT_EQ(row.text(2), QString()) << id;
    }
}

TEST(RecordStore, ReplacedTextsKeepTheirNeighbours)
{
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text}));
    const auto first = store.appendRow();
    const auto second = store.appendRow();
    store.writer(first).setText(0, QStringLiteral("long first value"));
    store.writer(second).setText(0, QStringLiteral("second"));
    store.writer(first).setText(0, QStringLiteral("short"));
    EXPECT_EQ(store.view(first).text(0), QStringLiteral("short"));
    store.writer(first).setText(0, QStringLiteral("a value longer than any before it"));
    EXPECT_EQ(store.view(first).text(0), QStringLiteral("a value longer than any before it"));
    EXPECT_EQ(store.view(second).text(0), QStringLiteral("second"));
}

// Lengths live in the record's slot beside the place; a block made for one large value may have
// room past the offsets a slot can name.
TEST(RecordStore, LargeValuesKeepTheirLengthsAndTheirNeighbours)
{
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text, TStoreKind::Bytes}));
    // UTF-8 is given room for two bytes a byte: Cyrillic of 10 MiB asks 20 MiB and keeps 5 MiB,
    // one byte a character.
    const QString wide(5 << 20, QChar(u'ж'));
    const QByteArray wideUtf8 = wide.toUtf8();
    const auto first = store.appendRow();
    store.writer(first).setTextUtf8(0, wideUtf8.constData(), wideUtf8.size());
    std::vector<TRecordStore::RowId> small;
    for (int i = 0; i < 3; ++i) {
        small.push_back(store.appendRow());
        store.writer(small.back()).setText(0, QStringLiteral("малое %1").arg(i));
        store.writer(small.back()).setBytes(1, QByteArray(i, 'b'));
    }
    EXPECT_EQ(store.view(first).text(0), wide);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.view(small[std::size_t(i)]).text(0), QStringLiteral("малое %1").arg(i));
        EXPECT_EQ(store.view(small[std::size_t(i)]).bytes(1), QByteArray(i, 'b'));
    }

    // A value larger than the largest block has one of its own.
    QByteArray huge(6 << 20, 'h');
    huge[0] = 'A';
    huge[huge.size() - 1] = 'Z';
    const auto big = store.appendRow();
    store.writer(big).setBytes(1, huge);
    const auto after = store.appendRow();
    store.writer(after).setBytes(1, QByteArray("after"));
    EXPECT_EQ(store.view(big).bytes(1), huge);
    // A shorter value takes the entry's place; its neighbour stays.
    store.writer(big).setBytes(1, QByteArray("short"));
    EXPECT_EQ(store.view(big).bytes(1), QByteArray("short"));
    EXPECT_EQ(store.view(after).bytes(1), QByteArray("after"));
    EXPECT_EQ(store.view(first).text(0).size(), wide.size());
}

TEST(RecordStore, RowBufferIsADeepCopy)
{
    TRecordStore store;
    store.setLayout(TRecordLayout(kEveryKind));
    const auto id = store.appendRow();
    fillEveryKind(store.writer(id), 5);
    TRowBuffer buffer;
    buffer.load(store.view(id));
    store.writer(id).setText(8, QStringLiteral("changed"));
    store.writer(id).setBytes(9, QByteArray("zz"));
    expectEveryKind(buffer.view(), 5);
    store.writer(id).copyColumn(8, buffer.view(), 8);
    EXPECT_EQ(store.view(id).text(8), QStringLiteral("строка 5"));
}

TEST(RecordStore, RemovingTheNewestRowAndClearingChangeTheGeneration)
{
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Int32}));
    store.appendRow();
    const auto newest = store.appendRow();
    store.writer(newest).setInt32(0, 9);
    store.removeLastRow();
    EXPECT_EQ(store.rowCount(), 1u);
    EXPECT_TRUE(store.view(store.appendRow()).isNull(0));
    const std::uint32_t generation = store.generation();
    store.clear();
    EXPECT_EQ(store.rowCount(), 0u);
    EXPECT_NE(store.generation(), generation);
}

TEST(RecordStore, ComparisonPutsNullFirstAndIgnoresCase)
{
    struct Case
    {
        const char *name;
        Variant a;
        Variant b;
        int order;
    };
    const Case cases[] = {
        {"null before text", Null(), QStringLiteral("a"), -1},
        {"null equals null", Null(), Null(), 0},
        {"case ignored", QStringLiteral("abc"), QStringLiteral("ABC"), 0},
        {"cyrillic case ignored", QStringLiteral("ёлка"), QStringLiteral("ЁЛКА"), 0},
        {"shorter first", QStringLiteral("ab"), QStringLiteral("abc"), -1},
        {"letters in order", QStringLiteral("b"), QStringLiteral("A"), 1},
        {"cyrillic after latin", QStringLiteral("я"), QStringLiteral("z"), 1},
        {"empty before letters", QString(), QStringLiteral("a"), -1},
    };
    TRecordStore store;
    store.setLayout(TRecordLayout({TStoreKind::Text}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = store.appendRow();
        const auto b = store.appendRow();
        store.writer(a).setValue(0, c.a);
        store.writer(b).setValue(0, c.b);
        EXPECT_EQ(TRowView::compare(store.view(a), store.view(b), 0), c.order);
        EXPECT_EQ(TRowView::compare(store.view(b), store.view(a), 0), -c.order);
    }
}

TEST(RecordStore, LayoutIsPacked)
{
    const TRecordLayout layout({TStoreKind::Int32, TStoreKind::Int64, TStoreKind::Text,
        TStoreKind::Currency, TStoreKind::Double, TStoreKind::DateTime, TStoreKind::Bool});
    // Status byte, one null byte, then 4 + 8 + 8 + 8 + 8 + 8 + 1 value bytes.
    EXPECT_EQ(layout.rowSize(), 47u);
}

} // namespace
} // namespace kiv
