/*
 * Keeps a property's title, hint and style texts and shows them to the different kinds of grid.
 * Title and hint fall back to the caption, and SetDisplayName keeps them in step with it. A style
 * text holds up to three pieces separated by ";": the descriptor itself answers with the second,
 * while two small adapters, made on demand, answer with the first and third. The adapters hold a
 * plain pointer to the descriptor that owns them, so they must not be used after it is gone.
 */
#include "data/descriptors/tdisplayedfielddesc.h"

#include "platform/classes/classbuilder.h"
#include "platform/classes/tstringlist.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDisplayedFieldDesc::describe(ClassBuilder<TDisplayedFieldDesc> &c)
{
    c.implements<IrFieldDesc>();
    c.implements<IrDisplayedFieldDesc>();
    c.implements<IrCellDesc>();
    c.prop(u"DisplayLabel"_s, &TDisplayedFieldDesc::DisplayLabel,
         &TDisplayedFieldDesc::SetDisplayLabel)
        .stored(&TDisplayedFieldDesc::IsDisplayLabelStored);
    c.prop(u"FieldHint"_s, &TDisplayedFieldDesc::FieldHint, &TDisplayedFieldDesc::SetFieldHint)
        .stored(&TDisplayedFieldDesc::IsFieldHintStored);
    c.prop(u"DisplayFormat"_s, &TDisplayedFieldDesc::DisplayFormat,
        &TDisplayedFieldDesc::SetDisplayFormat);
    c.prop(u"Color"_s, &TDisplayedFieldDesc::Color, &TDisplayedFieldDesc::SetColor).defaultValue(0);
    c.prop(u"TitleColor"_s, &TDisplayedFieldDesc::TitleColor, &TDisplayedFieldDesc::SetTitleColor)
        .defaultValue(0);
    c.prop(u"ImageDisplay"_s, &TDisplayedFieldDesc::ImageDisplay,
         &TDisplayedFieldDesc::SetImageDisplay)
        .defaultValue(false);
    c.prop(u"TitleStyleName"_s, &TDisplayedFieldDesc::TitleStyleName,
        &TDisplayedFieldDesc::SetTitleStyleName);
    c.prop(u"StandardStyleName"_s, &TDisplayedFieldDesc::StandardStyleName,
        &TDisplayedFieldDesc::SetStandardStyleName);
    c.prop(u"SelectedRowStyleName"_s, &TDisplayedFieldDesc::SelectedRowStyleName,
        &TDisplayedFieldDesc::SetSelectedRowStyleName);
    c.prop(u"SelectedCellStyleName"_s, &TDisplayedFieldDesc::SelectedCellStyleName,
        &TDisplayedFieldDesc::SetSelectedCellStyleName);
}

QString TDisplayedFieldDesc::DisplayLabel() const
{
    return m_displayLabel.isEmpty() ? GetDisplayName() : m_displayLabel;
}

void TDisplayedFieldDesc::SetDisplayLabel(const QString &label)
{
    // An empty label is ignored, so this setter cannot take a stored label back to the caption
    // fallback.
    if (label.isEmpty() || label == m_displayLabel)
        return;
    m_displayLabel = label;
    Changed(false);
}

bool TDisplayedFieldDesc::IsDisplayLabelStored() const
{
    // A label equal to the caption need not be written: after reading, the fallback gives the same
    // text.
    return !m_displayLabel.isEmpty() && m_displayLabel != GetDisplayName();
}

QString TDisplayedFieldDesc::FieldHint() const
{
    return m_fieldHint.isEmpty() ? GetDisplayName() : m_fieldHint;
}

void TDisplayedFieldDesc::SetFieldHint(const QString &hint)
{
    if (hint.isEmpty() || hint == m_fieldHint)
        return;
    m_fieldHint = hint;
    Changed(false);
}

bool TDisplayedFieldDesc::IsFieldHintStored() const
{
    return !m_fieldHint.isEmpty() && m_fieldHint != GetDisplayName();
}

QString TDisplayedFieldDesc::StyleText(int index) const
{
    return m_styles && index >= 0 && index < StyleCount ? (*m_styles)[index] : QString();
}

void TDisplayedFieldDesc::SetStyleText(int index, const QString &text)
{
    // An empty text needs no array, as StyleText answers empty without one. Once the array exists,
    // an empty text does clear its entry.
    if (index < 0 || index >= StyleCount || (!m_styles && text.isEmpty()))
        return;
    if (!m_styles)
        m_styles = std::make_unique<std::array<QString, StyleCount>>();
    (*m_styles)[index] = text;
}

QString TDisplayedFieldDesc::StylePiece(int index, int piece) const
{
    // Pieces count from 1: "a;b;c" has "b" as piece 2, while "a" has only piece 1, so pieces 2 and
    // 3 come back empty.
    const QStringList pieces = StyleText(index).split(u';');
    return piece >= 1 && piece <= pieces.size() ? pieces[piece - 1] : QString();
}

void TDisplayedFieldDesc::SetDisplayName(const QString &caption)
{
    // The old caption is read before the base class replaces it. With caption and label both
    // "Name", a new caption "Title" changes both; a label "N." stays.
    const QString before = GetDisplayName();
    if (m_displayLabel == before)
        m_displayLabel = caption;
    if (m_fieldHint == before)
        m_fieldHint = caption;
    TViewedFieldDesc::SetDisplayName(caption);
}

void TDisplayedFieldDesc::SetTexts(
    const QString &caption, const QString &label, const QString &hint)
{
    // The caption goes first because it may carry the label and hint along; the given texts then
    // override them. An empty label or hint leaves what the caption step produced.
    SetDisplayName(caption);
    SetDisplayLabel(label);
    SetFieldHint(hint);
}

void TDisplayedFieldDesc::CopyTexts(TDisplayedFieldDesc *other)
{
    // Passes the effective texts, so a fallback of the other descriptor is stored here as a text
    // equal to the caption. It still follows later caption changes and is not written.
    if (other)
        SetTexts(other->GetDisplayName(), other->DisplayLabel(), other->FieldHint());
}

IrCellDesc *TDisplayedFieldDesc::GetCellDesc(bool flipped)
{
    if (!flipped)
        return this;
    // The descriptor keeps ownership, so callers must not free the result.
    if (!m_flippedCell)
        m_flippedCell = std::make_unique<TFlippedCellDesc>(this);
    return m_flippedCell.get();
}

IrSearchCellDesc *TDisplayedFieldDesc::SearchCellDesc() const
{
    // The adapter forwards to non-const methods, hence the cast; the cache member is mutable for
    // the same reason that this method is const.
    if (!m_searchCell)
        m_searchCell = std::make_unique<TSearchCellDesc>(const_cast<TDisplayedFieldDesc *>(this));
    return m_searchCell.get();
}

template<class Cell, int Piece>
HRESULT TDisplayedCellDesc<Cell, Piece>::QueryInterface(const InterfaceId &id, void **obj)
{
    // Ids are compared by address. The adapter must answer for IrCellDesc itself: passed on, the
    // query would reach the descriptor, whose style names are piece 2 instead of this grid's
    // piece.
    if (&id == &Cell::iid())
        *obj = static_cast<Cell *>(this);
    else if (&id == &IrCellDesc::iid())
        *obj = static_cast<IrCellDesc *>(this);
    else if (&id == &IrFieldDesc::iid())
        *obj = static_cast<IrFieldDesc *>(this);
    else if (&id == &IInterface::iid())
        *obj = static_cast<IInterface *>(this);
    else
        return m_desc->QueryInterface(id, obj);
    return S_OK;
}

template<class Cell, int Piece> QString TDisplayedCellDesc<Cell, Piece>::GetName()
{
    return m_desc->GetName();
}

template<class Cell, int Piece> QString TDisplayedCellDesc<Cell, Piece>::GetCaption()
{
    return m_desc->GetDisplayName();
}

template<class Cell, int Piece> QString TDisplayedCellDesc<Cell, Piece>::GetDisplayLabel()
{
    return m_desc->DisplayLabel();
}

template<class Cell, int Piece>
QString TDisplayedCellDesc<Cell, Piece>::GetStyleName(TCellDisplayType kind)
{
    // The number of the display kind is used directly as the style index, so its values must keep
    // the order title, standard, selected row, selected cell.
    return m_desc->StylePiece(int(kind), Piece);
}

// The member bodies are visible only in this source file, so each adapter type used elsewhere must
// be instantiated here.
template class TDisplayedCellDesc<IrFlippedCellDesc, 1>;
template class TDisplayedCellDesc<IrSearchCellDesc, 3>;

TStrings *TDisplayedFieldDesc::GetParamValues()
{
    return ParamValues();
}

} // namespace kiv
