#pragma once

#include "script/code/tlabelitem.h"

#include <memory>
#include <vector>

namespace kiv {

class TICode;

// The labels of one code list, in the order they were made; they live as long as the list.
class TLabelList
{
public:
    explicit TLabelList(TICode *code)
        : m_code(code)
    { }

    TICode *Code() const { return m_code; }
    int Count() const { return int(m_items.size()); }
    TLabelItem *Items(int index) const { return m_items.at(std::size_t(index)).get(); }
    // Whether the label is one of this list's own.
    bool Contains(const TLabelItem *label) const;

    TLabelItem *Add();
    void Place(TLabelItem *label, int place);
    void MarkReferenced(TLabelItem *label);
    // Every label placed and referenced, or neither.
    bool LinkCheck() const;

private:
    TICode *m_code;
    std::vector<std::unique_ptr<TLabelItem>> m_items;
};

} // namespace kiv
