/*
 * Prepares a single record with its own arena; the layout is kept by pointer and must outlive its
 * use here.
 */
#include "platform/db/rowbuffer.h"

namespace kiv {

void TRowBuffer::reset(const TRecordLayout *layout)
{
    m_layout = layout;
    m_arena.recycle();
    m_row.assign(layout ? layout->rowSize() : 0, std::byte(0));
    if (layout)
        layout->initRow(m_row.data());
}

void TRowBuffer::load(const TRowView &source)
{
    // Clears this buffer first, so source must not view it.
    reset(&source.layout());
    TRowWriter target = writer();
    for (int column = 0; column < m_layout->columnCount(); ++column)
        target.copyColumn(column, source, column);
    target.setStatus(source.status());
}

} // namespace kiv
