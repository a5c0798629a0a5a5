// TCustomGrid: the in-place editor, its hooks and the keys typed in it.
#include "platform/forms/controls/editmask.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tcustomgrid.h"
#include "platform/ui/exceptionboundary.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <utility>

namespace kiv {

QString TCustomGrid::GetEditMask(int, int)
{
    return {};
}

QString TCustomGrid::GetEditText(int, int)
{
    return {};
}

void TCustomGrid::SetEditText(int, int, const QString &) { }

bool TCustomGrid::EditorIsReadOnly()
{
    return false;
}

bool TCustomGrid::EditorCanAcceptKey(QChar)
{
    return true;
}

bool TCustomGrid::CanEditShow()
{
    return m_options.contains(goEditing) && !m_options.contains(goRowSelect) && HandleAllocated()
        && !isLoading() && !isDestroying();
}

int TCustomGrid::GetEditLimit()
{
    return 0;
}

bool TCustomGrid::EditorDropDown()
{
    return false;
}

QLineEdit *TCustomGrid::InplaceEditor() const
{
    return m_editor;
}

bool TCustomGrid::InplaceEditorVisible() const
{
    return m_editor && m_editor->isVisible();
}

void TCustomGrid::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    m_editorMode = true;
    loadEditor();
}

void TCustomGrid::loadEditor()
{
    QWidget *view = viewport();
    if (!view)
        return;
    if (!m_editor) {
        m_editor = new QLineEdit(view);
        m_editor->setObjectName(QStringLiteral("InplaceEditor"));
        m_editor->setFrame(false);
        m_editor->hide();
        attachWidgetPart(m_editor);
        QObject::connect(m_editor, &QLineEdit::textChanged, m_editor,
            guarded([this](const QString &text) { editorTextChanged(text); }));
    }
    m_loadingEditor = true;
    struct Loading
    {
        bool &flag;
        ~Loading() { flag = false; }
    } loading {m_loadingEditor};
    // The mask first: setting one resets the maximum length.
    m_editor->setInputMask(ConvertEditMask(GetEditMask(Col(), Row())).inputMask);
    const int limit = GetEditLimit();
    m_editor->setMaxLength(limit > 0 ? limit : 32767);
    m_editor->setText(GetEditText(Col(), Row()));
    m_editor->setReadOnly(EditorIsReadOnly());
    m_editor->selectAll();
    placeEditor();
}

void TCustomGrid::placeEditor()
{
    if (!m_editor)
        return;
    const TRect cell = CellRect(Col(), Row());
    const bool inView = m_editorMode && !cell.isEmpty() && Col() >= LeftCol() && Row() >= TopRow()
        && cell.Left < m_geo.ClientWidth() && cell.Top < m_geo.ClientHeight();
    if (!inView) {
        if (m_editor->isVisible()) {
            const bool hadFocus = m_editor->hasFocus();
            m_editor->hide();
            if (hadFocus && widget())
                widget()->setFocus();
            InvalidateCell(Col(), Row());
        }
        return;
    }
    m_editor->setGeometry(cell.toQRect());
    if (!m_editor->isVisible()) {
        const bool focused = GridFocused();
        m_editor->show();
        if (focused)
            m_editor->setFocus();
    }
}

void TCustomGrid::HideEditor()
{
    m_editorMode = false;
    placeEditor();
}

void TCustomGrid::editorTextChanged(const QString &text)
{
    if (m_loadingEditor || !m_editorMode)
        return;
    SetEditText(Col(), Row(), text);
}

void TCustomGrid::typeIntoEditor(QChar key)
{
    if (!m_editor || !EditorCanAcceptKey(key))
        return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    m_redeliveringKey = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done {m_redeliveringKey};
    QCoreApplication::sendEvent(m_editor, &press);
}

bool TCustomGrid::isEditorKey(Word key, TShiftState shift) const
{
    // Keys the editor hands to the grid: navigation and commands; the rest edit the text.
    const bool ctrl = shift.contains(ssCtrl);
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    case VK_HOME:
    case VK_END:
        return ctrl;
    case VK_LEFT:
        return !ctrl && !m_editor->hasSelectedText() && m_editor->cursorPosition() == 0;
    case VK_RIGHT:
        return !ctrl && !m_editor->hasSelectedText()
            && m_editor->cursorPosition() == m_editor->text().size();
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
    case 'Y':
    case 'A':
    case VK_INSERT:
    case VK_DELETE:
    case VK_BACK:
        return false;
    default:
        if (key >= VK_F1 && key <= VK_F12)
            return true;
        return ctrl && key >= VK_0;
    }
}

bool TCustomGrid::editorKeyEvent(QEvent *event)
{
    if (m_redeliveringKey)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const TShiftState shift = ShiftStateOfQt(keyEvent->modifiers());
    Word key = VirtualKeyOfQtKey(keyEvent->key());
    const bool forwarded = key != 0 && isEditorKey(key, shift);
    if (event->type() == QEvent::KeyRelease) {
        if (forwarded && !keyEvent->isAutoRepeat())
            KeyUp(key, shift);
        return forwarded;
    }
    if (key == VK_DOWN && shift.contains(ssAlt) && EditorDropDown())
        return true;
    TCustomForm *form = GetParentForm();
    if (form && key != 0 && form->IsShortCut(key, shift))
        return true;
    // Tab without goTabs leaves the grid, as on the grid itself.
    if (form && forwarded && !WantsKey(key, shift) && form->DialogKey(this, key, shift))
        return true;
    if (forwarded) {
        KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    const QString text = keyEvent->text();
    if (text.isEmpty())
        return forwarded;
    QChar character = text.front();
    KeyPress(character);
    // The handlers may have closed the editor or taken the widget down with it.
    if (forwarded || character.isNull() || !m_editorMode || !InplaceEditorVisible())
        return true;
    if (!EditorCanAcceptKey(character))
        return true;
    if (character == text.front())
        return false;
    typeIntoEditor(character);
    return true;
}

// The editor's events: its keys go through the grid's handlers first, and its focus is the
// grid's, so that entering and leaving it count as the grid's own.
bool TCustomGrid::editorWidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return editorKeyEvent(event);
    case QEvent::MouseButtonPress:
        ++m_editorPresses;
        return false;
    case QEvent::MouseButtonDblClick:
        // The editor lies over the grid's cell: a double click on it is the grid's. When the
        // first press of this double click opened it (only its second press came here), it goes
        // again, as on a cell that was not current.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        if (m_editorPresses == 1 && std::exchange(m_editorByPress, false))
            HideEditor();
        DblClick();
        return true;
    case QEvent::FocusIn:
        return TCustomControl::widgetEvent(widget(), event);
    case QEvent::FocusOut:
        // Back to the grid itself: the focus stayed within.
        if (focusWithin(QApplication::focusWidget()))
            return false;
        return TCustomControl::widgetEvent(widget(), event);
    default:
        return false;
    }
}

} // namespace kiv
