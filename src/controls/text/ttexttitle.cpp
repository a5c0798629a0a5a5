/*
 * Keeps a title's caption, glyph index and glyph offset on top of the cell look it inherits. Each
 * of the three has a flag, held by the vector when the parent format is one and by the title
 * itself otherwise; a getter returns the title's value only when it is flagged and else asks the
 * vector for its default. Setters store the value and raise the flag through mark. Titles also
 * link to each other by plain pointers that own nothing, so SetParentTitle and runDestruction keep
 * both ends in step.
 */
#include "controls/text/ttexttitle.h"

#include "controls/grids/ttextgrid.h"
#include "controls/text/ttextvector.h"
#include "platform/classes/classbuilder.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

void TTextTitle::describe(ClassBuilder<TTextTitle> &c)
{
    c.prop(u"Caption"_s, &TTextTitle::Caption, &TTextTitle::SetCaption)
        .stored(&TTextTitle::IsCaptionStored);
    c.prop(u"IndIndex"_s, &TTextTitle::IndIndex, &TTextTitle::SetIndIndex)
        .noDefault()
        .stored(&TTextTitle::IsIndIndexStored);
    c.prop(u"IndOffset"_s, &TTextTitle::IndOffset, &TTextTitle::SetIndOffset)
        .noDefault()
        .stored(&TTextTitle::IsIndOffsetStored);
}

TTextTitle::TTextTitle(TCollection *collection)
    : TTextFormat(collection)
{ }

TTextTitle::TTextTitle(TCollection *collection, TTextFormat *parent)
    : TTextFormat(collection, parent)
{ }

TTextTitle::~TTextTitle() = default;

void TTextTitle::runDestruction()
{
    // The children are unhooked directly, since SetParentTitle would erase from the list being
    // walked.
    for (TTextTitle *child : m_childTitles)
        child->m_parentTitle = nullptr;
    m_childTitles.clear();
    SetParentTitle(nullptr);
    TTextFormat::runDestruction();
}

void TTextTitle::SetParentTitle(TTextTitle *parent)
{
    // An unchanged parent returns early, so a child is not listed twice.
    if (parent == m_parentTitle || parent == this)
        return;
    if (m_parentTitle) {
        auto &siblings = m_parentTitle->m_childTitles;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parentTitle = parent;
    if (parent)
        parent->m_childTitles.push_back(this);
}

TTextVector *TTextTitle::Vector() const
{
    TTextFormat *parent = ParentFormat();
    return parent && parent->InheritsFrom(TTextVector::classInfo())
        ? static_cast<TTextVector *>(parent)
        : nullptr;
}

bool TTextTitle::isSet(int bit) const
{
    // While there is a vector its flag set decides and m_ownFlags is ignored; mark chooses the
    // same place, so the two must stay in step.
    if (const TTextVector *vector = Vector())
        return vector->VectorValues().contains(TVectorValue(bit));
    return (m_ownFlags & (1u << bit)) != 0;
}

void TTextTitle::mark(int bit, bool on)
{
    if (TTextVector *vector = Vector())
        vector->SetVectorValue(TVectorValue(bit), on);
    else
        m_ownFlags = on ? m_ownFlags | (1u << bit) : m_ownFlags & ~(1u << bit);
}

QString TTextTitle::Caption() const
{
    if (isSet(vvCaption))
        return m_caption;
    const TTextVector *vector = Vector();
    return vector ? vector->GetDefaultCaption() : QString();
}

void TTextTitle::SetCaption(const QString &caption)
{
    // Equal text is skipped only when already flagged: an empty caption set on an untouched title
    // still counts as set and hides the vector's default.
    if (isSet(vvCaption) && caption == m_caption)
        return;
    m_caption = caption;
    mark(vvCaption, true);
    if (TTextVector *vector = Vector())
        vector->NotifyChanged(false);
}

int TTextTitle::IndIndex() const
{
    if (isSet(vvIndIndex))
        return m_indIndex;
    const TTextVector *vector = Vector();
    return vector ? vector->GetDefaultIndIndex() : -1;
}

void TTextTitle::SetIndIndex(int index)
{
    m_indIndex = index;
    mark(vvIndIndex, true);
}

int TTextTitle::IndOffset() const
{
    if (isSet(vvIndOffset))
        return m_indOffset;
    const TTextVector *vector = Vector();
    return vector ? vector->GetDefaultIndOffset() : -1;
}

void TTextTitle::SetIndOffset(int offset)
{
    m_indOffset = offset;
    mark(vvIndOffset, true);
}

bool TTextTitle::IsCaptionStored() const
{
    const TTextVector *vector = Vector();
    return isSet(vvCaption) && m_caption != (vector ? vector->GetDefaultCaption() : QString());
}

bool TTextTitle::IsIndIndexStored() const
{
    // A set value equal to the default is not stored: without a vector, an index set to -1 is left
    // out and 2 is stored.
    const TTextVector *vector = Vector();
    return isSet(vvIndIndex) && m_indIndex != (vector ? vector->GetDefaultIndIndex() : -1);
}

bool TTextTitle::IsIndOffsetStored() const
{
    const TTextVector *vector = Vector();
    return isSet(vvIndOffset) && m_indOffset != (vector ? vector->GetDefaultIndOffset() : -1);
}

TAlignment TTextTitle::GetDefaultAlignment() const
{
    return taCenter;
}

TTextFormat *TTextTitle::GetBaseFormat()
{
    // A title's unassigned font follows the grid's fixed cells, not the vector's own cells.
    const TTextVector *vector = Vector();
    TTextGrid *grid = vector ? vector->GetGrid() : nullptr;
    if (grid && grid->FixedFormat())
        return grid->FixedFormat();
    return TTextFormat::GetBaseFormat();
}

void TTextTitle::ResetValues()
{
    m_caption.clear();
    m_indIndex = -1;
    m_indOffset = -1;
    mark(vvCaption, false);
    mark(vvIndIndex, false);
    mark(vvIndOffset, false);
    TTextFormat::ResetValues();
}

void TTextTitle::Assign(TPersistent *source)
{
    TTextFormat::Assign(source);
    if (!source || !source->InheritsFrom(TTextTitle::classInfo()))
        return;
    const auto *title = static_cast<const TTextTitle *>(source);
    // Only values set on the source are copied; the others keep what this title had. The setters
    // run, so each copied value is flagged here too.
    if (title->isSet(vvCaption))
        SetCaption(title->m_caption);
    if (title->isSet(vvIndIndex))
        SetIndIndex(title->m_indIndex);
    if (title->isSet(vvIndOffset))
        SetIndOffset(title->m_indOffset);
}

} // namespace kiv
