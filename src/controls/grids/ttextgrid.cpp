/*
 * Gives a grid seven text formats, vectors, titles and glyphs, and publishes the formats as
 * properties. Init builds these after construction; each format is filled from the style of its
 * name and then hooked to FontChanged, so that a later font change leads to a new layout or a
 * repaint. The accessors by index go through GetFormat, which answers null while there is no
 * format list, so they can be called before Init and during teardown. runDestruction frees what
 * Init made, while the image list set from outside is only watched through Notification.
 */
#include "controls/grids/ttextgrid.h"

#include "controls/text/ttextformats.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvector.h"
#include "controls/text/ttextvectors.h"
#include "foundation/forms/kivlibforms.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr TColor kGridColor = 0xE1FFFF;

// The style each format starts from, in index order.
constexpr const char16_t *kFormatStyles[TTextGrid::kFormatCount] {u"BaseFormat", u"FixedFormat",
    u"GroupFormat", u"GroupFixedFormat", u"SunkFormat", u"SunkFixedFormat", u"HighlightFormat"};

// The index is a template argument, so the accessors need no capture. The builder is returned so
// that a caller can still change the stored rule, as FixedFormat does.
template<int Index>
PropBuilder<TTextGrid> describeFormat(ClassBuilder<TTextGrid> &c, const QString &name)
{
    return c
        .prop(
            name, [](TTextGrid &grid) { return grid.GetFormat(Index); },
            [](TTextGrid &grid, TTextFormat *format) { grid.SetFormat(Index, format); })
        .stored([](TTextGrid &grid) { return grid.IsFormatStored(Index); });
}

} // namespace

// The order must match the Glyph enum: Init appends the pictures one by one, and their place in
// the list is the number used to draw them.
const char16_t *const TTextGrid::kGlyphResources[kGlyphCount] {u"KIVGPLUS", u"KIVGMINUS",
    u"KIVGARROW", u"KIVGEDIT", u"KIVGINSERT", u"KIVGMULTIDOT", u"KIVGMULTIARROW", u"KIVGUNSORTED",
    u"KIVGSORTEDAZ", u"KIVGSORTEDZA"};

void TTextGrid::describe(ClassBuilder<TTextGrid> &c)
{
    // FixedColor and TitleFont are views of the fixed format with no value of their own; writing
    // either one changes FixedFormat.
    c.prop(
         u"FixedColor"_s, [](TTextGrid &grid) { return grid.GetFormatColor(kFixedFormat); },
         [](TTextGrid &grid, TColor color) { grid.SetFormatColor(kFixedFormat, color); })
        .type(TypeInfoOfColor())
        .stored(false);
    describeFormat<kFixedFormat>(c, u"FixedFormat"_s).stored(false);
    describeFormat<kFormat>(c, u"Format"_s);
    describeFormat<kGroupFixedFormat>(c, u"GroupFixedFormat"_s);
    describeFormat<kGroupFormat>(c, u"GroupFormat"_s);
    describeFormat<kHighlightFormat>(c, u"HighlightFormat"_s);
    c.prop(u"Images"_s, &TTextGrid::Images, &TTextGrid::SetImages);
    describeFormat<kSunkFixedFormat>(c, u"SunkFixedFormat"_s);
    describeFormat<kSunkFormat>(c, u"SunkFormat"_s);
    c.prop(
         u"TitleFont"_s, [](TTextGrid &grid) { return grid.GetFormatFont(kFixedFormat); },
         [](TTextGrid &grid, TFont *font) { grid.SetFormatFont(kFixedFormat, font); })
        .stored(false);
    c.prop(u"CustomVisibleUpdate"_s, &TTextGrid::CustomVisibleUpdate,
         &TTextGrid::SetCustomVisibleUpdate)
        .defaultValue(false);
}

TTextGrid::TTextGrid(TComponent *owner)
    : TFlippedGrid(owner)
{ }

TTextGrid::~TTextGrid() = default;

void TTextGrid::Init()
{
    TFlippedGrid::Init();
    SetFrozenVectors(0);
    // CreateVectors is virtual, so it is called here and not in the constructor, where an override
    // in a descendant would not be reached.
    if (!m_vectors)
        m_vectors = CreateVectors();
    for (const char16_t *resource : kGlyphResources)
        AddGlyph(QString::fromUtf16(resource));
    AcquireSharedBitmap();
    // Remembers that the shared bitmap was taken, so that teardown gives it back only after a
    // matching acquire.
    m_bitmapAcquired = true;
    SetParentFont(false);
    m_formats = TTextFormats::Create(TTextFormat::classInfo());
    if (!m_vectors)
        m_vectors = CreateVectors();
    m_titles = TNamedCollection::Create(TTextTitle::classInfo());
    createFormats();
    SetParentColor(false);
    // Must follow createFormats: before it Format() is null and the height would be measured with
    // whatever font the canvas holds.
    SetDefaultRowHeight(LineHeightFor(Format()));
    // The fields are written directly because the setters would call LayoutChanged.
    m_rowLines = 1;
    m_titleLines = 1;
    m_customVisibleUpdate = false;
}

void TTextGrid::createFormats()
{
    TTextStyles *styles = TextStyles();
    for (int index = 0; index < kFormatCount; ++index) {
        const QString name = QString::fromUtf16(kFormatStyles[index]);
        auto *format = static_cast<TTextFormat *>(m_formats->Add());
        format->SetName(name);
        // The grid's font is the starting point; a style found under the same name then overrides
        // it. Without a style the format keeps this font.
        format->SetFont(Font());
        if (TTextStyle *style = styles ? styles->FindStyle(name) : nullptr)
            format->AssignValues(style->Format());
        // Hooked after the values are filled in, so the setup above does not call back into
        // FontChanged.
        format->OnChange
            = MakeMethod<static_cast<void (TTextGrid::*)(TObject *)>(&TTextGrid::FontChanged)>(
                this);
        // Runs in the first pass, when format 0 is already in the list and ColorChanged can reach
        // it. The later formats are given the grid's font after it has turned black.
        if (index == kFormat) {
            SetColor(kGridColor);
            Font()->SetColor(clBlack);
        }
    }
}

void TTextGrid::runDestruction()
{
    // The pointers become null before the base teardown runs, so GetFormat and HasCustomVectors
    // still answer if called from there. The image list in m_images is not owned and is not freed.
    FreeAndNil(m_vectors);
    FreeAndNil(m_formats);
    FreeAndNil(m_glyphs);
    FreeAndNil(m_titles);
    TFlippedGrid::runDestruction();
    if (m_bitmapAcquired) {
        // Cleared before the release, so a second pass cannot release twice.
        m_bitmapAcquired = false;
        ReleaseSharedBitmap();
    }
}

TTextFormat *TTextGrid::GetFormat(int index) const
{
    return m_formats && index >= 0 && index < kFormatCount ? m_formats->Items(index) : nullptr;
}

void TTextGrid::SetFormat(int index, TTextFormat *format)
{
    // Copies the values into the grid's own format and never takes over the pointer. Null, an
    // index out of range and the format itself are ignored.
    if (TTextFormat *own = GetFormat(index); own && format && own != format)
        own->Assign(format);
}

bool TTextGrid::IsFormatStored(int index) const
{
    const TTextFormat *format = GetFormat(index);
    if (!format)
        return false;
    if (format->GetName().isEmpty())
        return format->IsAnyValueStored();
    TTextStyles *styles = TextStyles();
    const TTextStyle *style = styles ? styles->FindStyle(format->GetName()) : nullptr;
    // A name without a matching style has nothing to be restored from, so such a format is stored.
    return !style || !format->IsSameLook(style->Format());
}

TColor TTextGrid::GetFormatColor(int index) const
{
    const TTextFormat *format = GetFormat(index);
    return format ? format->Color() : clBtnFace;
}

void TTextGrid::SetFormatColor(int index, TColor color)
{
    if (TTextFormat *format = GetFormat(index))
        format->SetColor(color);
}

TFont *TTextGrid::GetFormatFont(int index) const
{
    const TTextFormat *format = GetFormat(index);
    return format ? format->Font() : nullptr;
}

void TTextGrid::SetFormatFont(int index, TFont *font)
{
    if (TTextFormat *format = GetFormat(index))
        format->SetFont(font);
}

void TTextGrid::ColorChanged()
{
    TFlippedGrid::ColorChanged();
    // Keeps format 0 in the grid's colour. The link runs one way: SetFormatColor does not write
    // back to the grid.
    SetFormatColor(kFormat, Color());
}

void TTextGrid::SetImages(TCustomImageList *images)
{
    if (images == m_images)
        return;
    // The old list must stop notifying this grid before the pointer is replaced; the new one is
    // asked to report its end, which Notification needs to drop the pointer.
    if (m_images)
        m_images->RemoveFreeNotification(this);
    m_images = images;
    if (m_images)
        m_images->FreeNotification(this);
    Invalidate();
}

void TTextGrid::Notification(TComponent *component, TOperation operation)
{
    TFlippedGrid::Notification(component, operation);
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

bool TTextGrid::GetReadOnly() const
{
    // The effective answer: a grid without goEditing is read-only even when the flag that
    // ReadOnly() returns is false.
    return m_readOnly || !Options().contains(goEditing);
}

void TTextGrid::SetReadOnly(bool on)
{
    m_readOnly = on;
}

void TTextGrid::SetRowLines(int lines)
{
    if (lines == m_rowLines)
        return;
    m_rowLines = lines;
    LayoutChanged();
}

void TTextGrid::SetTitleLines(int lines)
{
    if (lines == m_titleLines)
        return;
    m_titleLines = lines;
    LayoutChanged();
}

// Leaves the canvas set to the format's font; with a null format the current canvas font is
// measured. A text height of 16 and a grid line of 1 give 16 + 5 + 1 = 22 with goHorzLine,
// otherwise 21.
int TTextGrid::LineHeightFor(TTextFormat *format)
{
    TCanvas *canvas = Canvas();
    if (format)
        canvas->SetFont(format->Font());
    int height = canvas->TextHeight(u"Fj"_s) + 5;
    if (Options().contains(goHorzLine))
        height += GridLineWidth();
    return height;
}

bool TTextGrid::HasCustomVectors() const
{
    return m_vectors && m_vectors->HasCustomVectors();
}

void TTextGrid::AddGlyph(const QString &resourceName)
{
    TBitmap bitmap;
    bitmap.LoadFromResourceName(resourceName);
    // The first glyph fixes the picture size of the whole list. The list has no owner, so
    // runDestruction has to free it.
    if (!m_glyphs) {
        m_glyphs = TImageList::Create(static_cast<TComponent *>(nullptr));
        m_glyphs->SetWidth(bitmap.Width());
        m_glyphs->SetHeight(bitmap.Height());
    }
    m_glyphs->AddMasked(&bitmap, clOlive);
}

void TTextGrid::BeginLayout() { }

void TTextGrid::ApplyLayout() { }

void TTextGrid::LayoutChanged()
{
    TFlippedGrid::LayoutChanged();
}

TTextVectors *TTextGrid::CreateVectors()
{
    return TTextVectors::Create(this, TTextVector::classInfo());
}

void TTextGrid::FontChanged(TObject *sender)
{
    // Senders other than a font are ignored, as is everything during loading.
    if (!sender || !sender->InheritsFrom(TFont::classInfo())
        || ComponentState().contains(csLoading))
        return;
    if (FixedRecCount() >= 1)
        LayoutChanged();
    else
        Invalidate();
}

void TTextGrid::VectorWidthChanged(TTextVector *vector)
{
    if (vector)
        InvalidateVecLine(VecToLine(vector->Index()));
}

} // namespace kiv
