/*
 * Gives a field's bytes as a memory stream and stores them back when they were changed. The
 * constructor copies the value in, Write and SetSize mark the copy modified, and flush or the
 * destructor hands it to the field.
 */
#include "platform/db/tblobstream.h"

#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

namespace kiv {

TBlobStream::TBlobStream(TBinaryField *field, TBlobStreamMode mode)
    : m_field(field)
    , m_mode(mode)
{
    TDataSet *dataSet = field->DataSet();
    if (mode != bmRead) {
        if (!dataSet || !isEditMode(dataSet->State()))
            DatabaseError(DbMessage::NotEditing, {}, dataSet);
        if (field->ReadOnly())
            DatabaseError(DbMessage::FieldReadOnly, {FieldTitle(field)}, dataSet);
    }
    if (mode != bmWrite) {
        const QByteArray bytes = field->bytesValue();
        // The inherited Write is called by name because the override refuses bmRead and would mark
        // the stream modified.
        TMemoryStream::Write(bytes.constData(), bytes.size());
        Seek(0, soBeginning);
    }
    // Opened with bmWrite and closed without a write, the stream still replaces the old value with
    // empty bytes.
    m_modified = mode == bmWrite;
    if (mode != bmRead)
        dataSet->m_blobStreams.push_back(this);
}

TBlobStream::~TBlobStream()
{
    TBinaryField *field = m_field.get();
    if (m_mode == bmRead || !field || !field->DataSet())
        return;
    TDataSet *dataSet = field->DataSet();
    // The data set's list holds plain pointers, so the stream leaves it before the early return
    // below, modified or not.
    std::erase(dataSet->m_blobStreams, this);
    if (!m_modified || !isEditMode(dataSet->State()))
        return;
    try {
        flush();
    } catch (const Exception &) {
        // The bytes are in the field before its handlers run; a destructor cannot raise.
    }
}

void TBlobStream::checkWritable() const
{
    if (m_mode == bmRead) {
        const TBinaryField *field = m_field.get();
        DatabaseError(
            DbMessage::BlobStreamReadOnly, {FieldTitle(field)}, field ? field->DataSet() : nullptr);
    }
}

std::int64_t TBlobStream::Write(const void *buffer, std::int64_t count)
{
    checkWritable();
    m_modified = true;
    return TMemoryStream::Write(buffer, count);
}

void TBlobStream::SetSize(std::int64_t size)
{
    checkWritable();
    m_modified = true;
    TMemoryStream::SetSize(size);
}

void TBlobStream::flush()
{
    TBinaryField *field = m_field.get();
    if (!m_modified || !field)
        return;
    // Cleared before the call, so that a flush made again from within setBytesValue does nothing.
    m_modified = false;
    field->setBytesValue(bytes());
}

} // namespace kiv
