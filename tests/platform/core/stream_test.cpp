/*
 * Checks the memory, string and file streams, which share one model: a position that reads and
 * writes advance, and that seeking or resizing moves. Read reports how much it got, whereas
 * ReadBuffer, WriteBuffer and CopyFrom raise when they cannot transfer the full count. The file
 * tests prepare and inspect their files with QFile, so a stream is not used to verify itself.
 */
#include "platform/core/exceptions.h"
#include "platform/core/streamfile.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Returns void because ASSERT_TRUE needs that. The file is flushed and closed when f goes out of
// scope, before a stream opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(StreamMemory, readsSeeksBackAndRereadsFromTheStart)
{
    TMemoryStream s;
    s.WriteBuffer(QByteArray("ab\ncd\nef"));
    EXPECT_EQ(s.Size(), 8);
    s.SetPosition(3);
    char c = 0;
    ASSERT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, 'c');
    // The read moved the position from 3 to 4; stepping back one lets the same byte be read again.
    s.Seek(-1, soCurrent);
    ASSERT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, 'c');
    const std::int64_t errorAt = s.Position();
    s.SetPosition(0);
    int lineFeeds = 0;
    // errorAt is 4, so the loop reads offsets 0 to 3 and meets only the line feed at offset 2.
    while (s.Position() < errorAt && s.Read(&c, 1) == 1)
        lineFeeds += c == '\n';
    EXPECT_EQ(lineFeeds, 1);
    EXPECT_EQ(s.Seek(-2, soEnd), 6);
    EXPECT_EQ(s.ReadBytes(), QByteArray("ef"));
    EXPECT_EQ(s.Read(&c, 1), 0);
}

TEST(StreamMemory, writingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream s;
    s.WriteBuffer(QByteArray("ab"));
    // The position may lie beyond the end. The size stays 2 until the write at offset 5, which
    // zero-fills offsets 2 to 4 and makes it 6.
    s.SetPosition(5);
    s.WriteBuffer(QByteArray("z"));
    EXPECT_EQ(s.bytes(), QByteArray("ab\0\0\0z", 6));
    // Shrinking below the current position, here 6, pulls the position back to the new end.
    s.SetSize(1);
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(s.bytes(), QByteArray("a"));
}

TEST(StreamMemory, shortTransfersRaise)
{
    TMemoryStream s(QByteArray("abc"));
    char buffer[8] = {};
    EXPECT_THROW(s.ReadBuffer(buffer, 4), EReadError);
    // A negative position is accepted by the setter; reading there gives 0 bytes and writing
    // raises.
    s.SetPosition(-1);
    EXPECT_EQ(s.Read(buffer, 1), 0);
    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
}

TEST(StreamMemory, copyFromWithCountZeroCopiesTheWholeSource)
{
    TMemoryStream source(QByteArray(100000, 'q'));
    source.SetPosition(500);
    TMemoryStream target;
    target.WriteBuffer(QByteArray("head"));
    // A count of 0 rewinds the source first: starting from its position 500 would copy only 99500
    // bytes.
    EXPECT_EQ(target.CopyFrom(&source, 0), 100000);
    EXPECT_EQ(target.Size(), 100004);
    // Any other count starts at the current position, where only 10 of the 20 bytes wanted remain.
    source.SetPosition(99990);
    EXPECT_THROW(target.CopyFrom(&source, 20), EReadError);
}

TEST(StreamString, keepsCyrillicTextAsUtf8)
{
    TStringStream s(u"Привет, мир"_s);
    EXPECT_EQ(s.Size(), u"Привет, мир"_s.toUtf8().size());
    // The count is in bytes, not characters: six Cyrillic letters take two bytes each in UTF-8.
    EXPECT_EQ(s.ReadString(12), u"Привет"_s);
    // The read left the position at 12, so writing without this seek would overwrite the rest of
    // the text.
    s.Seek(0, soEnd);
    s.WriteString(u"!ё"_s);
    EXPECT_EQ(s.DataString(), u"Привет, мир!ё"_s);
}

class StreamFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(StreamFile, onlyCreateTruncates)
{
    struct Row
    {
        const char *name;
        std::uint16_t mode;
        QByteArray expected;
    };
    // Opening for writing replaces just the first two bytes and keeps cdef. The share flags
    // combined with a mode must not change that.
    const Row rows[] = {
        {"create", fmCreate, "XY"},
        {"create share", fmCreate | fmShareDenyWrite, "XY"},
        {"write", fmOpenWrite, "XYcdef"},
        {"write share", fmOpenWrite | fmShareExclusive, "XYcdef"},
        {"read write", fmOpenReadWrite | fmShareDenyNone, "XYcdef"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = path("data.bin");
        writeFile(file, "abcdef");
        {
            TFileStream s(file, r.mode);
            s.WriteBuffer(QByteArray("XY"));
        }
        EXPECT_EQ(fileBytes(file), r.expected);
    }
}

TEST_F(StreamFile, readsSeeksAndResizes)
{
    const QString file = path("seek.bin");
    writeFile(file, "0123456789");
    TFileStream s(file, fmOpenReadWrite);
    EXPECT_EQ(s.Size(), 10);
    s.SetPosition(7);
    EXPECT_EQ(s.ReadBytes(2), QByteArray("78"));
    EXPECT_EQ(s.Seek(-3, soEnd), 7);
    // The position was 7 and is cut back to the new size, 4.
    s.SetSize(4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.Size(), 4);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadBytes(), QByteArray("0123"));
}

TEST_F(StreamFile, failuresRaiseTheirOwnClasses)
{
    EXPECT_THROW(TFileStream(path("missing.bin"), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(path("missing.bin"), fmOpenWrite), EFOpenError);
    // Opening for writing must fail on a missing file and not create it.
    EXPECT_FALSE(QFile::exists(path("missing.bin")));
    EXPECT_THROW(TFileStream(path("no/such/dir.bin"), fmCreate), EFCreateError);
    const QString file = path("ro.bin");
    writeFile(file, "abc");
    TFileStream s(file, fmOpenRead);
    EXPECT_THROW(s.WriteBuffer(QByteArray("x")), EWriteError);
    EXPECT_THROW(s.ReadBuffer(QByteArray(4, ' ').data(), 4), EReadError);
}

TEST_F(StreamFile, memoryStreamSavesAndLoadsFiles)
{
    const QString file = path("блоб.bin");
    // The explicit length keeps the zero byte, at which a plain C string would end.
    TMemoryStream out(QByteArray("\x01\x02\x00\x03", 4));
    out.SaveToFile(file);
    TMemoryStream in;
    in.LoadFromFile(file);
    EXPECT_EQ(in.bytes(), out.bytes());
    EXPECT_THROW(in.LoadFromFile(path("none.bin")), EFOpenError);
}

} // namespace
} // namespace kiv
