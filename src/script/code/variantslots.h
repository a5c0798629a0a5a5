#pragma once

#include "platform/core/variant.h"

#include <cstddef>
#include <memory>
#include <new>

namespace kiv {

// A run of Unassigned Variants that lives as long as its holder: up to N inside the holder (so a
// frame on the machine stack costs no allocation), more on the heap.
template<int N> class TVariantSlots
{
public:
    explicit TVariantSlots(int count)
        : m_count(count > 0 ? count : 0)
    {
        if (m_count > N) {
            m_heap.reset(new Variant[std::size_t(m_count)]);
            m_data = m_heap.get();
            return;
        }
        m_data = reinterpret_cast<Variant *>(m_inline);
        for (int i = 0; i < m_count; ++i)
            new (m_data + i) Variant();
    }
    ~TVariantSlots()
    {
        if (m_heap)
            return;
        for (int i = 0; i < m_count; ++i)
            m_data[i].~Variant();
    }
    TVariantSlots(const TVariantSlots &) = delete;
    TVariantSlots &operator=(const TVariantSlots &) = delete;

    Variant *data() const { return m_data; }
    int count() const { return m_count; }

private:
    int m_count;
    Variant *m_data;
    std::unique_ptr<Variant[]> m_heap;
    alignas(Variant) std::byte m_inline[sizeof(Variant) * N];
};

} // namespace kiv
