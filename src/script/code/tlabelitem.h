#pragma once

#include <QString>

namespace kiv {

// A jump target of a code list. Placed once, before the instruction it stands before (the code's
// instruction count when placed); referenced by every jump or "Goto" that names it.
class TLabelItem
{
public:
    explicit TLabelItem(int index)
        : m_index(index)
    { }

    // Its position in the code's label list.
    int Index() const { return m_index; }
    bool Exists() const { return m_exists; }
    int Place() const { return m_place; }
    bool Referenced() const { return m_referenced; }
    // A jump's target: the place when the label is both placed and referenced, or neither;
    // -1 when only one of the two holds.
    int JumpPlace() const { return m_exists == m_referenced ? m_place : -1; }
    // The display name is the place.
    QString DisplayName() const { return QString::number(m_place); }

private:
    friend class TLabelList;

    int m_index;
    int m_place = 0;
    bool m_exists = false;
    bool m_referenced = false;
};

} // namespace kiv
