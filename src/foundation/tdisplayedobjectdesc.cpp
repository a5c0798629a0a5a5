#include "foundation/tdisplayedobjectdesc.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDisplayedObjectDesc::describe(ClassBuilder<TDisplayedObjectDesc> &c)
{
    c.prop(
         u"Caption"_s, &TDisplayedObjectDesc::GetDisplayName, &TDisplayedObjectDesc::SetDisplayName)
        .stored(&TDisplayedObjectDesc::IsCaptionStored);
}

bool TDisplayedObjectDesc::StoreCaption(const QString &caption)
{
    if (caption == m_caption)
        return false;
    m_caption = caption;
    return true;
}

QString TDisplayedObjectDesc::GetDisplayName() const
{
    return m_caption.isEmpty() ? GetName() : m_caption;
}

void TDisplayedObjectDesc::SetDisplayName(const QString &caption)
{
    if (StoreCaption(caption))
        Changed(false);
}

void TDisplayedObjectDesc::SetName(const QString &name)
{
    if (m_caption == GetName())
        m_caption = name;
    TObjectDesc::SetName(name);
}

bool TDisplayedObjectDesc::IsCaptionStored() const
{
    return !m_caption.isEmpty() && m_caption != GetName();
}

} // namespace kiv
