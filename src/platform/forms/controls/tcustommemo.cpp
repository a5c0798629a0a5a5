/*
 * Keeps a multi-line text in m_lines and mirrors it in a QPlainTextEdit while a widget exists.
 * Changes made in code reach m_lines first, and linesChanged passes them on to the widget. Typing
 * goes the other way, through the handler connected in WidgetCreated. m_syncing is raised during
 * either copy so that one change does not bounce back as a second. Option setters store their
 * value and call applyTextOptions, which does nothing until there is a widget and runs again once
 * it is created.
 */
#include "platform/forms/controls/tcustommemo.h"

#include "platform/classes/tstringlist.h"
#include "platform/ui/exceptionboundary.h"

#include <QPlainTextEdit>

namespace kiv {

void TCustomMemo::describe(ClassBuilder<TCustomMemo> &c)
{
    c.inheritedProp(QStringLiteral("AutoSize")).defaultValue(false);
    // Text and Lines both read m_lines, so only Lines is written to a form; storing Text as well
    // would save the same content twice.
    c.inheritedProp(QStringLiteral("Text")).stored(false);
    c.prop(QStringLiteral("Alignment"), &TCustomMemo::Alignment, &TCustomMemo::SetAlignment)
        .defaultValue(taLeftJustify);
    c.prop(QStringLiteral("Lines"), &TCustomMemo::Lines, &TCustomMemo::SetLines);
    c.prop(QStringLiteral("ScrollBars"), &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
        .defaultValue(ssNone);
    c.prop(QStringLiteral("WantReturns"), &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
        .defaultValue(true);
    c.prop(QStringLiteral("WantTabs"), &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
        .defaultValue(false);
    c.prop(QStringLiteral("WordWrap"), &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
        .defaultValue(true);
}

TCustomMemo::TCustomMemo(TComponent *owner)
    : TCustomEdit(owner)
    , m_lines(std::make_unique<TStringList>())
{
    initAutoSize(false);
    m_lines->OnChange = MakeMethod<&TCustomMemo::linesChanged>(this);
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

TStrings *TCustomMemo::Lines() const
{
    return m_lines.get();
}

void TCustomMemo::SetLines(TStrings *lines)
{
    m_lines->Assign(lines);
}

// A line break ends each line but the last, as in the widget.
QString TCustomMemo::GetText() const
{
    // The list's text closes the last line too, so one break is taken off: lines "a" and "b" give
    // "a\nb\n" here and "a\nb" to the caller. Only one is chopped, so an empty last line survives.
    QString text = m_lines->Text();
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

void TCustomMemo::SetText(const QString &text)
{
    // Neither the widget nor Change is touched here; the list's OnChange leads to linesChanged,
    // which does both.
    m_lines->SetText(text);
}

void TCustomMemo::linesChanged(TObject *)
{
    // The list is being filled from the widget, which already shows this text; the code doing the
    // filling decides whether to call Change.
    if (m_syncing)
        return;
    if (widget()) {
        // Setting the widget's text emits textChanged at once. Without the flag its handler would
        // write the text back into m_lines and call Change a second time.
        m_syncing = true;
        setWidgetText(GetText());
        m_syncing = false;
    }
    Change();
}

QString TCustomMemo::widgetText() const
{
    const auto *edit = qobject_cast<const QPlainTextEdit *>(widget());
    // Gives an empty text for another kind of widget. SaveWidgetState stores this result in
    // m_lines, so a memo over another widget must override this together with setWidgetText.
    return edit ? edit->toPlainText() : QString();
}

void TCustomMemo::setWidgetText(const QString &text)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget()))
        edit->setPlainText(text);
}

void TCustomMemo::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    applyTextOptions();
}

void TCustomMemo::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    applyTextOptions();
}

void TCustomMemo::SetWantTabs(bool want)
{
    m_wantTabs = want;
    applyTextOptions();
}

void TCustomMemo::applyTextOptions()
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget());
    if (!area)
        return;
    const bool horizontal = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool vertical = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(area)) {
        // Wrapping follows the widget's width.
        edit->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Qt's switch has the opposite sense: when it is on, Tab leaves the editor instead of
        // being typed.
        edit->setTabChangesFocus(!m_wantTabs);
    }
    SetReadOnly(ReadOnly());
}

bool TCustomMemo::WantsKey(Word key, TShiftState shift) const
{
    switch (key) {
    case VK_RETURN:
        // Ctrl+Enter is claimed even without WantReturns, which matches the exception made in
        // KeyDown.
        return m_wantReturns || shift.contains(ssCtrl);
    case VK_TAB:
        return m_wantTabs;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

// Without WantReturns a plain Enter never breaks a line (Ctrl+Enter still does).
void TCustomMemo::KeyDown(Word &key, TShiftState shift)
{
    // The inherited handling comes first and may change key, so the test below sees what is left
    // of it.
    TCustomEdit::KeyDown(key, shift);
    if (key == VK_RETURN && !m_wantReturns && !shift.contains(ssCtrl))
        key = 0;
}

QWidget *TCustomMemo::CreateWidget(QWidget *parentWidget)
{
    return new QPlainTextEdit(parentWidget);
}

void TCustomMemo::WidgetCreated()
{
    TWinControl::WidgetCreated();
    // An override of CreateWidget must return some QAbstractScrollArea, since this cast is not
    // checked. Mouse input of such a widget arrives at its viewport, which is why that part is
    // attached as well.
    auto *area = static_cast<QAbstractScrollArea *>(widget());
    attachWidgetPart(area->viewport());
    if (BorderStyle() != bsSingle)
        area->setFrameShape(QFrame::NoFrame);
    m_syncing = true;
    setWidgetText(GetText());
    m_syncing = false;
    applyTextOptions();
    const auto changed = guarded([this] {
        if (m_syncing)
            return;
        m_syncing = true;
        // m_syncing keeps linesChanged from setting the same text on the widget again while the
        // user types.
        m_lines->SetText(widgetText());
        m_syncing = false;
        Change();
    });
    if (auto *edit = qobject_cast<QPlainTextEdit *>(area))
        QObject::connect(edit, &QPlainTextEdit::textChanged, changed);
}

void TCustomMemo::SaveWidgetState()
{
    m_syncing = true;
    m_lines->SetText(widgetText());
    m_syncing = false;
}

} // namespace kiv
