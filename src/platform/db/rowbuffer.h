#pragma once

#include "platform/db/recordarena.h"
#include "platform/db/recordlayout.h"
#include "platform/db/rowview.h"
#include "platform/db/rowwriter.h"

#include <vector>

namespace kiv {

// One record outside a store, with its own arena: the record being edited or inserted, and the
// calculated values of a buffered row. Same layout rules as the store's records.
class TRowBuffer
{
public:
    TRowBuffer() = default;
    explicit TRowBuffer(const TRecordLayout *layout) { reset(layout); }
    TRowBuffer(TRowBuffer &&) noexcept = default;
    TRowBuffer &operator=(TRowBuffer &&) noexcept = default;

    // Every column Null, under the given layout.
    void reset(const TRecordLayout *layout);
    // A deep copy of a record of the same layout.
    void load(const TRowView &source);

    bool isValid() const { return m_layout != nullptr; }
    TRowView view() const { return TRowView(m_layout, m_row.data(), &m_arena); }
    TRowWriter writer() { return TRowWriter(m_layout, m_row.data(), &m_arena); }

private:
    const TRecordLayout *m_layout = nullptr;
    std::vector<std::byte> m_row;
    TRecordArena m_arena;
};

} // namespace kiv
