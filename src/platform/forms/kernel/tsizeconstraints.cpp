/*
 * Holds the four size limits of a control and applies them to a width or height. The setters go
 * through change, which reports only real changes through OnChange; Assign copies all limits and
 * reports once.
 */
#include "platform/forms/kernel/tsizeconstraints.h"

#include "platform/forms/kernel/tcontrol.h"

#include <algorithm>

namespace kiv {

void TSizeConstraints::describe(ClassBuilder<TSizeConstraints> &c)
{
    c.prop(
         QStringLiteral("MaxHeight"), &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
        .defaultValue(0);
    c.prop(QStringLiteral("MaxWidth"), &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
        .defaultValue(0);
    c.prop(
         QStringLiteral("MinHeight"), &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
        .defaultValue(0);
    c.prop(QStringLiteral("MinWidth"), &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)
        .defaultValue(0);
}

TSizeConstraints::TSizeConstraints(TControl *control)
    : m_control(control)
{ }

// The minimum wins over a smaller maximum: 500 with minimum 200 and maximum 100 gives 200. A
// maximum of 0 is skipped, so 500 with minimum 200 stays 500.
int TSizeConstraints::clamp(int value, int minimum, int maximum)
{
    if (maximum > 0)
        value = std::min(value, std::max(maximum, minimum));
    return std::max(value, minimum);
}

void TSizeConstraints::change(int &member, int value)
{
    // Negative limits become 0, that is no limit, before the comparison, so setting -5 over 0
    // reports nothing.
    value = std::max(value, 0);
    if (member == value)
        return;
    member = value;
    OnChange(this);
}

void TSizeConstraints::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TSizeConstraints::classInfo())) {
        const auto *other = static_cast<TSizeConstraints *>(source);
        m_maxHeight = other->m_maxHeight;
        m_maxWidth = other->m_maxWidth;
        m_minHeight = other->m_minHeight;
        m_minWidth = other->m_minWidth;
        // Reported even when all four values were equal already.
        OnChange(this);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent *TSizeConstraints::GetOwner() const
{
    return m_control;
}

} // namespace kiv
