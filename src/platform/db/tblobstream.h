#pragma once

#include "platform/classes/weakref.h"
#include "platform/core/streammemory.h"
#include "platform/db/dbtypes.h"
#include "platform/db/tbinaryfield.h"

namespace kiv {

// The stream CreateBlobStream hands out: the field's bytes (bmRead, bmReadWrite) or nothing
// (bmWrite). A writing stream needs the data set in an edit state; its bytes go into the field
// when the record is updated (Post, CheckBrowseMode) or when the stream is destroyed while the
// record is still being edited, and are dropped when the edit is cancelled. Writing to a bmRead
// stream raises.
class TBlobStream : public TMemoryStream
{
public:
    TBlobStream(TBinaryField *field, TBlobStreamMode mode);
    ~TBlobStream() override;

    std::int64_t Write(const void *buffer, std::int64_t count) override;
    void SetSize(std::int64_t size) override;

    // Writes pending bytes into the field.
    void flush();
    // Forgets pending bytes.
    void discard() { m_modified = false; }

private:
    void checkWritable() const;

    WeakRef<TBinaryField> m_field;
    TBlobStreamMode m_mode;
    bool m_modified = false;
};

} // namespace kiv
