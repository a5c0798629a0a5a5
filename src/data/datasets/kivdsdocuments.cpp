/*
 * Moves documents between files and blob fields in zlib-compressed form, and offers code page and
 * MD5 helpers. Storing goes through LoadCompressedFile, which checks the size of the plain content
 * before compressing it; reading back falls to CompressedBlobToString.
 */
#include "data/datasets/kivdshelpers.h"
#include "platform/core/compression.h"
#include "platform/core/exceptions.h"
#include "platform/core/md5.h"
#include "platform/core/streamfile.h"
#include "platform/core/streammemory.h"
#include "platform/db/tblobfield.h"

namespace kiv {

std::unique_ptr<TMemoryStream> LoadCompressedFile(
    const QString &fileName, std::int64_t expectedSize)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    // With -1 the file's own size is the measure, so the check below shows whether the whole file
    // was read. Otherwise a file of 1200 bytes expected as 1000 is refused.
    const std::int64_t size = expectedSize == -1 ? file.Size() : expectedSize;
    TMemoryStream content;
    content.LoadFromStream(&file);
    if (content.Size() != size)
        return nullptr;
    // zlibCompress sizes its buffer by zlib's bound: small and incompressible files fit whole.
    auto compressed = std::make_unique<TMemoryStream>(zlibCompress(content.bytes()));
    // Rewound so that the receiver reads from the first byte.
    compressed->Seek(0, TSeekOrigin::soBeginning);
    return compressed;
}

bool LoadBlobFromFile(const QString &fileName, TBlobField *field, std::int64_t expectedSize)
{
    std::unique_ptr<TMemoryStream> stream = LoadCompressedFile(fileName, expectedSize);
    if (!stream)
        return false;
    field->LoadFromStream(stream.get());
    // Compares compressed sizes: the field must hold as many bytes as the stream, which says
    // nothing about expectedSize.
    return field->DataSize() == stream->Size();
}

QByteArray CompressedBlobToString(TBlobField *field)
{
    const QByteArray bytes = field->bytesValue();
    // Zlib data is never empty, so an empty field is answered without trying to decompress.
    if (bytes.isEmpty())
        return bytes;
    try {
        return zlibDecompress(bytes);
    } catch (const EDecompressionError &) {
        // Documents stored before compression was used are kept as they are.
        return bytes;
    }
}

AnsiString CP1251ToCP866(std::string_view text)
{
    return recodeCodePage(text, CodePage::Windows1251, CodePage::Dos866);
}

AnsiString CP866ToCP1251(std::string_view text)
{
    return recodeCodePage(text, CodePage::Dos866, CodePage::Windows1251);
}

QString MD5HexOf(const QString &text)
{
    return md5Hex(text);
}

} // namespace kiv
