/*
 * Checks that zlibCompress and zlibDecompress restore data of different size and compressibility,
 * that damaged input raises, and that md5Hex hashes the UTF-8 form of a text.
 */
#include "platform/core/compression.h"
#include "platform/core/exceptions.h"
#include "platform/core/md5.h"

#include <gtest/gtest.h>
#include <random>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The fixed seed yields the same bytes on every run, so a failure can be repeated.
QByteArray noise(qsizetype size)
{
    std::mt19937 generator(12345);
    QByteArray data(size, Qt::Uninitialized);
    for (char &c : data)
        c = static_cast<char>(generator());
    return data;
}

TEST(Zlib, streamHasThePlainZlibHeader)
{
    const QByteArray packed = zlibCompress("KIV KIV KIV KIV");
    // Two header bytes and a four-byte checksum are the least a zlib stream carries. ASSERT stops
    // the test before the indexing below could run past the end.
    ASSERT_GE(packed.size(), 6);
    EXPECT_EQ(quint8(packed[0]), 0x78);
    EXPECT_EQ(quint8(packed[1]), 0x9C);
    EXPECT_EQ(zlibDecompress(packed), "KIV KIV KIV KIV");
}

TEST(Zlib, roundTrips)
{
    const struct
    {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"empty", QByteArray()},
        {"10 incompressible bytes", noise(10)},
        {"1 MB incompressible", noise(1 << 20)},
        {"1 MB of one byte: a large expansion ratio", QByteArray(1 << 20, 'a')},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray packed = zlibCompress(r.data);
        EXPECT_EQ(zlibDecompress(packed), r.data);
    }
}

TEST(Zlib, badDataRaisesInsteadOfAPartialResult)
{
    const QByteArray data = noise(100000);
    const QByteArray packed = zlibCompress(data);
    QByteArray flipped = packed;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    QByteArray badChecksum = packed;
    // The last byte belongs to the checksum, so the data itself unpacks in full and only the final
    // comparison can reveal the error.
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);

    const struct
    {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"corrupt middle", flipped},
        {"wrong checksum", badChecksum},
        {"truncated", packed.left(packed.size() - 10)},
        {"header only", packed.left(2)},
        {"plain text", "not compressed at all"},
        {"nothing", QByteArray()},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Empty input raises too: packed empty data is still a stream with header and checksum, as
        // the round trip of "empty" shows.
        EXPECT_THROW(zlibDecompress(r.data), EDecompressionError);
    }
}

TEST(Md5, hexOfUtf8Bytes)
{
    // A null string is hashed as zero bytes, not refused.
    EXPECT_EQ(md5Hex(QString()), u"d41d8cd98f00b204e9800998ecf8427e"_s);
    EXPECT_EQ(md5Hex(u"abc"_s), u"900150983cd24fb0d6963f7d28e17f72"_s);
    // The UTF-8 bytes D0 94 D0 BE D0 BC, not code page 1251 or UTF-16.
    EXPECT_EQ(md5Hex(u"Дом"_s), u"de8a1f8e7e1e880697b416219d940276"_s);
}

} // namespace
} // namespace kiv
