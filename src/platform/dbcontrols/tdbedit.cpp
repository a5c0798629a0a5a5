/*
 * Shows one field as text in a masked edit, a label or a memo, and takes changes back from the
 * edit and the memo. The link's data notification fills the control under m_showing, which lets
 * Change tell a refresh from a real change. A real change starts the edit and is marked, and
 * updateData writes the text when the link asks for it. The inherited edit stays read-only until
 * the data set is editing, so the key handlers request editing as the key arrives.
 */
#include "platform/dbcontrols/tdbedit.h"

#include "platform/db/tfield.h"

#include <QLineEdit>

namespace kiv {

namespace {

Qt::Alignment editAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

void TDBEdit::describe(ClassBuilder<TDBEdit> &c)
{
    describeDataLink(c);
    // The field gives the text and the mask.
    c.inheritedProp(QStringLiteral("Text")).stored(false);
    c.inheritedProp(QStringLiteral("EditMask")).stored(false);
}

TDBEdit::TDBEdit(TComponent *owner)
    : TMaskEdit(owner)
{
    bindDataLink<&TDBEdit::dataChange, &TDBEdit::editingChange, &TDBEdit::updateData>(this);
    // The qualified call sets the inherited edit's own flag, not the link's ReadOnly. It starts
    // locked, and editingChange unlocks it once the link is editing.
    TCustomEdit::SetReadOnly(true);
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    TDBFieldControl::SetReadOnly(readOnly);
    // Brings the inherited flag in line at once instead of waiting for the link's next editing
    // notification.
    editingChange(nullptr);
}

Variant TDBEdit::editorValue() const
{
    return textValue(GetText());
}

bool TDBEdit::valueIsNull() const
{
    return textIsNull(GetText());
}

void TDBEdit::dataChange(TObject *)
{
    const TField *field = Field();
    m_showing = true;
    if (field) {
        m_alignment = field->Alignment();
        // Both conditions matter: a focused edit whose field cannot be modified keeps the display
        // form and has no mask. In each branch the mask changes before the text, so the new text
        // is not set under the old mask.
        if (m_focused && m_dataLink->CanModify()) {
            SetEditMask(field->EditMask());
            SetText(field->Text());
        } else {
            SetEditMask(QString());
            SetText(field->DisplayText());
        }
    } else {
        m_alignment = taLeftJustify;
        SetEditMask(QString());
        SetText(QString());
    }
    m_showing = false;
    // Filling the edit is no change by the user, so the inherited flag starts afresh from the text
    // just shown.
    SetModified(false);
    applyAlignment();
}

void TDBEdit::editingChange(TObject *)
{
    TCustomEdit::SetReadOnly(!m_dataLink->Editing());
}

void TDBEdit::updateData(TObject *)
{
    writeText(GetText());
}

void TDBEdit::Change()
{
    // Typed keys have normally started the edit in KeyDown or KeyPress, so startEditKeeping
    // returns at once for them. It does its work for a text set by code, which the refresh at the
    // start of editing would otherwise replace.
    if (!m_showing && startEditKeeping<TDBEdit>(this))
        m_dataLink->Modified();
    TMaskEdit::Change();
}

bool TDBEdit::WantsKey(Word key, TShiftState shift) const
{
    return wantsEscape(key) || TMaskEdit::WantsKey(key, shift);
}

void TDBEdit::KeyDown(Word &key, TShiftState shift)
{
    TMaskEdit::KeyDown(key, shift);
    // A key of 0 was used up by the inherited handler. textKeyDown answers true just for an Escape
    // that dropped a change, and the restored text is then selected.
    if (key != 0 && textKeyDown(key, shift))
        SelectAll();
}

void TDBEdit::KeyPress(QChar &key)
{
    TMaskEdit::KeyPress(key);
    if (!key.isNull())
        textKeyPress(key);
}

void TDBEdit::DoEnter()
{
    // Still focused after a text the field refused: the text stays for mending.
    if (!m_focused) {
        m_focused = true;
        // The flag must be set before this Reset, because dataChange reads it to pick Text and the
        // mask over DisplayText.
        m_dataLink->Reset();
    }
    TMaskEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    // Order matters: the text is written while it is still in its editing form, then the flag
    // drops, then Reset shows DisplayText. If the write throws, m_focused stays true and DoEnter
    // leaves the text alone when the focus returns.
    updateOnExit(this);
    m_focused = false;
    m_dataLink->Reset();
    TMaskEdit::DoExit();
}

void TDBEdit::WidgetCreated()
{
    TMaskEdit::WidgetCreated();
    // The field may have been shown before the widget existed; m_alignment kept its alignment
    // until now.
    applyAlignment();
}

void TDBEdit::applyAlignment()
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget()))
        edit->setAlignment(editAlignment(m_alignment));
}

void TDBText::describe(ClassBuilder<TDBText> &c)
{
    describeDataLink(c);
    c.inheritedProp(QStringLiteral("AutoSize")).defaultValue(false);
    c.inheritedProp(QStringLiteral("Caption")).stored(false);
}

TDBText::TDBText(TComponent *owner)
    : TCustomLabel(owner)
{
    bindDataLink<&TDBText::dataChange, &TDBText::editingChange, &TDBText::updateData>(this);
    // Must agree with the default declared in describe, since a value equal to the default is not
    // stored.
    SetAutoSize(false);
}

void TDBText::dataChange(TObject *)
{
    const TField *field = Field();
    // With no field the caption is blank and the alignment stays as it was last set.
    SetCaption(field ? field->DisplayText() : QString());
    if (field)
        SetAlignment(field->Alignment());
}

void TDBMemo::describe(ClassBuilder<TDBMemo> &c)
{
    describeDataLink(c);
    c.inheritedProp(QStringLiteral("Lines")).stored(false);
}

TDBMemo::TDBMemo(TComponent *owner)
    : TCustomMemo(owner)
{
    bindDataLink<&TDBMemo::dataChange, &TDBMemo::editingChange, &TDBMemo::updateData>(this);
    TCustomEdit::SetReadOnly(true);
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    TDBFieldControl::SetReadOnly(readOnly);
    editingChange(nullptr);
}

Variant TDBMemo::editorValue() const
{
    return textValue(GetText());
}

bool TDBMemo::valueIsNull() const
{
    return textIsNull(GetText());
}

void TDBMemo::dataChange(TObject *)
{
    const TField *field = Field();
    m_showing = true;
    // The same text set again would put the caret back at the start: the record's edit starts
    // with the key typed where the caret is.
    if (const QString text = field ? field->AsString() : QString(); text != GetText())
        SetText(text);
    if (field)
        SetAlignment(field->Alignment());
    m_showing = false;
    SetModified(false);
}

void TDBMemo::editingChange(TObject *)
{
    TCustomEdit::SetReadOnly(!m_dataLink->Editing());
}

void TDBMemo::updateData(TObject *)
{
    // Written as AsString, the same form dataChange reads, so the comparison there is like with
    // like.
    writeText(GetText(), false);
}

void TDBMemo::Change()
{
    if (!m_showing && startEditKeeping<TDBMemo>(this))
        m_dataLink->Modified();
    TCustomMemo::Change();
}

bool TDBMemo::WantsKey(Word key, TShiftState shift) const
{
    return wantsEscape(key) || TCustomMemo::WantsKey(key, shift);
}

void TDBMemo::KeyDown(Word &key, TShiftState shift)
{
    TCustomMemo::KeyDown(key, shift);
    if (key != 0 && textKeyDown(key, shift))
        SelectAll();
}

void TDBMemo::KeyPress(QChar &key)
{
    TCustomMemo::KeyPress(key);
    // A memo takes Enter as a line break: that changes the text too.
    if (key == QChar(13) && !startEdit())
        key = QChar();
    // A refused Enter is null by now and stops here. An accepted one (13) is under 32, so
    // textKeyPress lets it through.
    if (!key.isNull())
        textKeyPress(key);
}

void TDBMemo::DoExit()
{
    // A memo shows the same text with or without focus, so leaving it writes the change and needs
    // no Reset.
    updateOnExit(this);
    TCustomMemo::DoExit();
}

} // namespace kiv
