/*
 * Runs a one-line edit over a QLineEdit, with members standing in for text and selection until the
 * widget exists. WidgetCreated copies the members into the widget and then connects it, after
 * which the widget's textChanged leads to TextChanged and Change; without a widget SetText calls
 * those two itself. SaveWidgetState takes text and selection back into the members. Most methods
 * look the widget up through lineEditOf, which gives null both for no widget and for one of
 * another kind, so they fall back on the members in either case.
 */
#include "platform/forms/controls/tcustomedit.h"

#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/exceptionboundary.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>

namespace kiv {

namespace {

QLineEdit *lineEditOf(QWidget *widget)
{
    return qobject_cast<QLineEdit *>(widget);
}

// Masks a password with the control's own character: the styles draw one of their choosing.
class PasswordEchoStyle : public QProxyStyle
{
public:
    explicit PasswordEchoStyle(QChar echo)
        : m_echo(echo)
    { }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        // Only this hint is replaced; the rest goes to the underlying style, so the edit looks as
        // before.
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_echo.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_echo;
};

void applyPasswordChar(QLineEdit *edit, QChar passwordChar)
{
    edit->setEchoMode(passwordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    // Normal echo shows the text, so a masking style set earlier may stay on the edit unused.
    if (passwordChar.isNull())
        return;
    // The edit owns its style; a new one makes the edit read the character again.
    auto *old = edit->findChild<PasswordEchoStyle *>(QString(), Qt::FindDirectChildrenOnly);
    auto *style = new PasswordEchoStyle(passwordChar);
    style->setParent(edit);
    edit->setStyle(style);
    // Deleted last, because the edit still refers to the old style until setStyle has run.
    delete old;
}

} // namespace

// The defaults repeat the initial state set by the constructor and the header, so change them
// together.
void TCustomEdit::describe(ClassBuilder<TCustomEdit> &c)
{
    c.inheritedProp(QStringLiteral("AutoSize")).defaultValue(true);
    c.prop(QStringLiteral("AutoSelect"), &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
        .defaultValue(true);
    c.prop(QStringLiteral("BorderStyle"), &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
        .defaultValue(bsSingle);
    c.prop(QStringLiteral("CharCase"), &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
        .defaultValue(ecNormal);
    c.prop(QStringLiteral("MaxLength"), &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
        .defaultValue(0);
    c.prop(
         QStringLiteral("PasswordChar"), &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
        .defaultValue(0);
    c.prop(QStringLiteral("ReadOnly"), &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("Text"), &TCustomEdit::Text, &TCustomEdit::SetText);
    c.prop(QStringLiteral("OnChange"), &TCustomEdit::OnChange);
}

TCustomEdit::TCustomEdit(TComponent *owner)
    : TWinControl(owner)
{
    initColor(clWindow, false);
    initAutoSize(true);
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

QString TCustomEdit::GetText() const
{
    if (const QLineEdit *edit = lineEditOf(widget()))
        return edit->text();
    return m_text;
}

void TCustomEdit::SetText(const QString &text)
{
    // Case is applied before the comparison: with ecUpperCase, setting "abc" over "ABC" changes
    // nothing and fires nothing.
    const QString value = cased(text);
    if (QLineEdit *edit = lineEditOf(widget())) {
        // The widget's textChanged fires OnChange.
        if (edit->text() != value)
            edit->setText(value);
        return;
    }
    if (m_text == value)
        return;
    m_text = value;
    TextChanged();
    Change();
}

QString TCustomEdit::cased(const QString &text) const
{
    switch (m_charCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

// Marks the text as modified for changes by code as well; a caller that loads a text and wants it
// to count as unmodified must call SetModified(false) afterwards.
void TCustomEdit::Change()
{
    m_modified = true;
    OnChange(this);
}

void TCustomEdit::SetMaxLength(int length)
{
    // Zero or less means no limit, given to the widget as 32767, the default of a QLineEdit. A
    // lower limit makes the widget cut text that is already longer.
    m_maxLength = std::max(length, 0);
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomEdit::SetPasswordChar(QChar c)
{
    m_passwordChar = c;
    if (QLineEdit *edit = lineEditOf(widget()))
        applyPasswordChar(edit, c);
}

void TCustomEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    // Sends the present text through cased again. Going back to ecNormal does not restore the
    // letters as first typed, since only the converted text is kept.
    SetText(GetText());
}

void TCustomEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->setReadOnly(readOnly);
    // A memo's widget too: a data-aware memo opens for typing only once its edit has started,
    // and the keys move its caret before that, as they do in a read-only line.
    else if (auto *text = qobject_cast<QPlainTextEdit *>(widget())) {
        // setReadOnly sets interaction flags of its own, so the flags that let the keys select
        // have to come after it. Turning read-only off needs no more, as it brings back the
        // editing flags.
        text->setReadOnly(readOnly);
        if (readOnly)
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    // A QLineEdit is not a QFrame and has its own switch for the border; the other branch serves
    // framed widgets such as a QPlainTextEdit.
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->setFrame(style == bsSingle);
    else if (auto *frame = qobject_cast<QFrame *>(widget()))
        frame->setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

int TCustomEdit::SelStart() const
{
    if (const QLineEdit *edit = lineEditOf(widget()))
        return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    return m_selStart;
}

// Places the caret and drops the selection, so set SelStart before SelLength. In a text of five
// characters 9 becomes 5 and -1 becomes 0.
void TCustomEdit::SetSelStart(int start)
{
    start = std::clamp(start, 0, int(GetText().size()));
    m_selStart = start;
    m_selLength = 0;
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->setCursorPosition(start);
}

int TCustomEdit::SelLength() const
{
    if (const QLineEdit *edit = lineEditOf(widget()))
        return int(edit->selectedText().size());
    return m_selLength;
}

void TCustomEdit::SetSelLength(int length)
{
    const int start = SelStart();
    // The selection ends at the end of the text: with ten characters and a start of 7, a length of
    // 5 becomes 3.
    m_selLength = std::clamp(length, 0, int(GetText().size()) - start);
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->setSelection(start, m_selLength);
}

QString TCustomEdit::SelText() const
{
    return GetText().mid(SelStart(), SelLength());
}

void TCustomEdit::SetSelText(const QString &text)
{
    if (QLineEdit *edit = lineEditOf(widget())) {
        // insert replaces the selected text and moves the caret itself, so the members need no
        // change here.
        edit->insert(text);
        return;
    }
    const QString current = GetText();
    // Without a widget the text is rebuilt around the selection. In "abcdef" with start 2 and
    // length 3, inserting "X" gives "abXf" and leaves the caret at 3, behind the new text.
    SetText(current.left(m_selStart) + text + current.mid(m_selStart + m_selLength));
    m_selStart += int(text.size());
    m_selLength = 0;
}

void TCustomEdit::SelectAll()
{
    m_selStart = 0;
    m_selLength = int(GetText().size());
    if (QLineEdit *edit = lineEditOf(widget()))
        edit->selectAll();
}

void TCustomEdit::ClearSelection()
{
    SetSelText(QString());
}

void TCustomEdit::CopyToClipboard()
{
    if (QLineEdit *edit = lineEditOf(Handle()))
        edit->copy();
}

void TCustomEdit::CutToClipboard()
{
    if (QLineEdit *edit = lineEditOf(Handle()))
        edit->cut();
}

void TCustomEdit::PasteFromClipboard()
{
    if (QLineEdit *edit = lineEditOf(Handle()))
        edit->paste();
}

void TCustomEdit::Clear()
{
    SetText(QString());
}

QWidget *TCustomEdit::CreateWidget(QWidget *parentWidget)
{
    return new QLineEdit(parentWidget);
}

void TCustomEdit::WidgetCreated()
{
    TWinControl::WidgetCreated();
    // The cast needs CreateWidget to have returned a QLineEdit; a subclass with another widget
    // must not run this body.
    auto *edit = static_cast<QLineEdit *>(widget());
    edit->setText(m_text);
    if (m_maxLength > 0)
        edit->setMaxLength(m_maxLength);
    if (!m_passwordChar.isNull())
        applyPasswordChar(edit, m_passwordChar);
    edit->setReadOnly(m_readOnly);
    edit->setFrame(m_borderStyle == bsSingle);
    if (m_selLength > 0)
        edit->setSelection(m_selStart, m_selLength);
    else
        edit->setCursorPosition(m_selStart);
    // Connected after the members have been applied, so creating the widget does not fire OnChange
    // or mark the text as modified.
    QObject::connect(edit, &QLineEdit::textChanged, guarded([this] {
        TextChanged();
        Change();
    }));
    // textEdited comes from typing and not from setText, so the correction below does not call
    // this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, guarded([this, edit](const QString &text) {
        const QString value = cased(text);
        if (value != text) {
            // setText sends the caret to the end. Typing "a" between the letters of "XY" in upper
            // case gives "XAY", and the caret has to return to position 2.
            const int cursor = edit->cursorPosition();
            edit->setText(value);
            edit->setCursorPosition(cursor);
        }
    }));
    // Comes after the widget is set up, as AdjustSize does nothing without one.
    if (AutoSize())
        AdjustSize();
}

void TCustomEdit::SaveWidgetState()
{
    if (const QLineEdit *edit = lineEditOf(widget())) {
        m_text = edit->text();
        // SelStart and SelLength read the widget here, so this has to run while it still exists.
        m_selStart = SelStart();
        m_selLength = SelLength();
    }
    TWinControl::SaveWidgetState();
}

// The height a line of the font needs inside the frame; only once the widget exists (read
// sizes stand until then, as stored forms wrote them).
void TCustomEdit::AdjustSize()
{
    if (!widget() || isLoading())
        return;
    // The extra height depends on the border: a line of 13 pixels gives 21 with bsSingle and 15
    // without.
    const int frame = m_borderStyle == bsSingle ? 8 : 2;
    SetHeight(textMeasurer().lineHeight(Font()->toQFont()) + frame);
}

bool TCustomEdit::widgetEvent(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && m_autoSelect && watched == widget()) {
        // The base class handles the focus first, and the text is selected afterwards, so the
        // selection is the last thing done to the edit.
        const bool handled = TWinControl::widgetEvent(watched, event);
        if (QLineEdit *edit = lineEditOf(widget()))
            edit->selectAll();
        return handled;
    }
    return TWinControl::widgetEvent(watched, event);
}

} // namespace kiv
