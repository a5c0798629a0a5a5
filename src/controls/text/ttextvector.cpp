/*
 * Holds a vector's width, read-only state, image display and visibility, and owns the title that
 * goes with it. The first three are flagged in m_vectorValues when set; while unset they read as
 * defaults, and those for width and read-only state come from the grid if there is one. The same
 * flag set also serves the title, which reaches it through its parent format. Init builds the
 * title after the base part, and runDestruction frees it before that part.
 */
#include "controls/text/ttextvector.h"

#include "controls/grids/ttextgrid.h"
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvectors.h"
#include "foundation/tnamedcollection.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TTextVector::describe(ClassBuilder<TTextVector> &c)
{
    // Storage follows the flag, not the value: a set value equal to the default is still written.
    c.prop(u"ImageDisplay"_s, &TTextVector::ImageDisplay, &TTextVector::SetImageDisplay)
        .noDefault()
        .stored([](TTextVector &v) { return v.m_vectorValues.contains(vvImageDisplay); });
    c.prop(u"ReadOnly"_s, &TTextVector::ReadOnly, &TTextVector::SetReadOnly)
        .noDefault()
        .stored([](TTextVector &v) { return v.m_vectorValues.contains(vvReadOnly); });
    c.prop(u"Title"_s, &TTextVector::Title, &TTextVector::SetTitle);
    // The width whether shown or not: a hidden vector keeps its width in stored forms.
    c.prop(u"Width"_s, &TTextVector::StoredWidth, &TTextVector::SetWidth)
        .noDefault()
        .stored([](TTextVector &v) { return v.m_vectorValues.contains(vvWidth); });
    c.prop(u"Visible"_s, &TTextVector::Visible, &TTextVector::SetVisible).defaultValue(true);
}

TTextVector::TTextVector(TCollection *collection)
    : TTextFormat(collection)
{ }

TTextVector::~TTextVector() = default;

void TTextVector::Init()
{
    TTextGrid *grid = GetGrid();
    if (grid)
        grid->BeginLayout();
    struct Apply
    {
        TTextGrid *grid;
        // The destructor closes the layout bracket even when Init or CreateTitle throws; without a
        // grid there is nothing to close.
        ~Apply()
        {
            if (grid)
                grid->ApplyLayout();
        }
    } apply {grid};
    TTextFormat::Init();
    m_title = CreateTitle();
    m_visible = true;
}

void TTextVector::runDestruction()
{
    FreeAndNil(m_title);
    TTextFormat::runDestruction();
}

TTextTitle *TTextVector::CreateTitle()
{
    TTextGrid *grid = GetGrid();
    // Passing the vector as parent format is what lets the title find its way back through
    // Vector(); without a grid the title is in no collection.
    return TTextTitle::Create(grid ? static_cast<TCollection *>(grid->Titles()) : nullptr,
        static_cast<TTextFormat *>(this));
}

TTextGrid *TTextVector::GetGrid() const
{
    TCollection *collection = Collection();
    return collection && collection->InheritsFrom(TTextVectors::classInfo())
        ? static_cast<TTextVectors *>(collection)->Grid()
        : nullptr;
}

bool TTextVector::ImageDisplay() const
{
    return m_vectorValues.contains(vvImageDisplay) ? m_imageDisplay : GetDefaultImageDisplay();
}

void TTextVector::SetImageDisplay(bool on)
{
    if (m_vectorValues.contains(vvImageDisplay) && m_imageDisplay == on)
        return;
    m_imageDisplay = on;
    m_vectorValues.include(vvImageDisplay);
    Changed(false);
}

bool TTextVector::GetReadOnly() const
{
    return m_vectorValues.contains(vvReadOnly) ? m_readOnly : GetDefaultReadOnly();
}

void TTextVector::SetReadOnly(bool on)
{
    // Setting false on an unflagged vector in a read-only grid is a real change: it flags false,
    // which then overrides the grid.
    if (m_vectorValues.contains(vvReadOnly) && m_readOnly == on)
        return;
    m_readOnly = on;
    m_vectorValues.include(vvReadOnly);
    Changed(false);
}

void TTextVector::SetTitle(TTextTitle *title)
{
    if (title && m_title && title != m_title)
        m_title->Assign(title);
}

int TTextVector::Width() const
{
    const TTextGrid *grid = GetGrid();
    // With a stored width of 80, a hidden vector reports -1 here and 80 from StoredWidth; in a
    // flipped grid it reports 80 here too.
    if (!m_visible && !(grid && grid->Flipped()))
        return -1;
    return StoredWidth();
}

int TTextVector::StoredWidth() const
{
    return m_vectorValues.contains(vvWidth) ? m_width : GetDefaultWidth();
}

void TTextVector::SetWidth(int width)
{
    // An unset width given its default stays unset and goes on following the grid. With a default
    // of 64, setting 64 flags nothing, 80 flags it, and 64 after that stays flagged.
    if (m_vectorValues.contains(vvWidth) || width != GetDefaultWidth()) {
        m_width = width;
        m_vectorValues.include(vvWidth);
    }
    Changed(false);
}

void TTextVector::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (const TTextGrid *grid = GetGrid(); grid && !grid->CustomVisibleUpdate())
        Changed(true);
}

QString TTextVector::GetDefaultCaption() const
{
    return {};
}

bool TTextVector::GetDefaultImageDisplay() const
{
    return false;
}

int TTextVector::GetDefaultIndIndex() const
{
    return -1;
}

int TTextVector::GetDefaultIndOffset() const
{
    return -1;
}

bool TTextVector::GetDefaultReadOnly() const
{
    const TTextGrid *grid = GetGrid();
    return grid && (grid->GetReadOnly() || !grid->Options().contains(goEditing));
}

int TTextVector::GetDefaultWidth() const
{
    const TTextGrid *grid = GetGrid();
    return grid ? grid->DefaultColWidth() : 64;
}

TTextFormat *TTextVector::GetBaseFormat()
{
    TTextGrid *grid = GetGrid();
    if (grid && grid->Format())
        return grid->Format();
    return TTextFormat::GetBaseFormat();
}

void TTextVector::ResetValues()
{
    // The old values stay in their fields but are no longer read. Visibility has no flag and is
    // kept.
    m_vectorValues.exclude(vvWidth);
    m_vectorValues.exclude(vvReadOnly);
    m_vectorValues.exclude(vvImageDisplay);
    if (m_title)
        m_title->ResetValues();
    TTextFormat::ResetValues();
}

void TTextVector::Assign(TPersistent *source)
{
    // Only a source of exactly this class takes this path. Resetting first returns values the
    // source has not set to their defaults, and End closes the update bracket even on an
    // exception.
    if (source && source->ClassType() == ClassType()) {
        TCollection *collection = Collection();
        if (collection)
            collection->BeginUpdate();
        struct End
        {
            TCollection *collection;
            ~End()
            {
                if (collection)
                    collection->EndUpdate();
            }
        } end {collection};
        ResetValues();
        AssignLayout(static_cast<TTextVector *>(source));
        return;
    }
    TTextFormat::Assign(source);
}

void TTextVector::AssignLayout(TTextVector *source)
{
    if (source->m_vectorValues.contains(vvWidth))
        SetWidth(source->m_width);
    if (source->m_vectorValues.contains(vvReadOnly))
        SetReadOnly(source->m_readOnly);
    if (m_title && source->m_title)
        m_title->Assign(source->m_title);
    // Visibility has no flag to test, so it is copied in either state.
    SetVisible(source->m_visible);
}

} // namespace kiv
