/*
 * Keeps a drop-down list control and its QComboBox in step. The items live in the owned m_items,
 * and a change to that list runs itemsChanged, which refills the widget. Index and text are read
 * from the widget once it exists and from m_itemIndex and m_text before that. WidgetCreated pushes
 * the members into a new widget and connects its signals, and SaveWidgetState copies index and
 * text back. fillWidget, SetItemIndex and SetText raise m_filling while they change the widget, so
 * the signal handlers ignore those changes.
 */
#include "platform/forms/controls/tcustomcombobox.h"

#include "platform/classes/tstringlist.h"
#include "platform/ui/exceptionboundary.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace kiv {

namespace {

// Null when there is no widget yet, which is how the methods below choose between widget and
// members.
QComboBox *comboOf(QWidget *widget)
{
    return qobject_cast<QComboBox *>(widget);
}

// csSimple is treated like csDropDown: both get an edit part.
bool editable(TComboBoxStyle style)
{
    return style == csDropDown || style == csSimple;
}

} // namespace

// The defaults repeat the initial values of the members in the header, so change the two together.
void TCustomComboBox::describe(ClassBuilder<TCustomComboBox> &c)
{
    c.prop(QStringLiteral("DropDownCount"), &TCustomComboBox::DropDownCount,
         &TCustomComboBox::SetDropDownCount)
        .defaultValue(8);
    c.prop(QStringLiteral("ItemHeight"), &TCustomComboBox::ItemHeight,
         &TCustomComboBox::SetItemHeight)
        .defaultValue(16);
    c.prop(QStringLiteral("Items"), &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    c.prop(QStringLiteral("ItemIndex"), &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
        .defaultValue(-1);
    c.prop(QStringLiteral("MaxLength"), &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
        .defaultValue(0);
    c.prop(QStringLiteral("Sorted"), &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
        .defaultValue(false);
    c.prop(QStringLiteral("Style"), &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
        .defaultValue(csDropDown);
    c.prop(QStringLiteral("Text"), &TCustomComboBox::Text, &TCustomComboBox::SetText);
    c.prop(QStringLiteral("OnChange"), &TCustomComboBox::OnChange);
    c.prop(QStringLiteral("OnDropDown"), &TCustomComboBox::OnDropDown);
    c.prop(QStringLiteral("OnSelect"), &TCustomComboBox::OnSelect);
}

TCustomComboBox::TCustomComboBox(TComponent *owner)
    : TWinControl(owner)
    , m_items(std::make_unique<TStringList>())
{
    initColor(clWindow, false);
    m_defaultTabStop = true;
    SetTabStop(true);
    // Callers edit the list directly through Items(), so this handler is what carries their
    // changes to the widget.
    m_items->OnChange = MakeMethod<&TCustomComboBox::itemsChanged>(this);
    SetBounds(0, 0, 145, 23);
}

// Defaulted here because unique_ptr needs the complete TStringList to delete it, and the header
// only declares that class.
TCustomComboBox::~TCustomComboBox() = default;

TStrings *TCustomComboBox::Items() const
{
    return m_items.get();
}

void TCustomComboBox::SetItems(TStrings *items)
{
    m_items->Assign(items);
}

void TCustomComboBox::itemsChanged(TObject *)
{
    // The index is checked before fillWidget uses it: index 4 with three items left becomes -1,
    // while index 1 stays and now means whatever item is at that place.
    if (m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    fillWidget();
}

void TCustomComboBox::fillWidget()
{
    QComboBox *combo = comboOf(widget());
    if (!combo)
        return;
    // clear and addItems move the current index and the edit text; without the flag the handlers
    // would store those passing values and fire OnSelect and OnChange.
    m_filling = true;
    const QString text = m_text;
    combo->clear();
    combo->addItems(m_items->toStringList());
    // Needed even for -1, since a QComboBox selects its first item when items are added to an
    // empty list.
    combo->setCurrentIndex(m_itemIndex);
    // Text that matches no item was wiped by the refill, so it is put back from the member. With
    // an index of 0 or more the edit already shows the item.
    if (combo->isEditable() && m_itemIndex < 0)
        combo->setEditText(text);
    m_filling = false;
}

int TCustomComboBox::ItemIndex() const
{
    if (const QComboBox *combo = comboOf(widget()))
        return combo->currentIndex();
    return m_itemIndex;
}

void TCustomComboBox::SetItemIndex(int index)
{
    // A stored form may name the index before its items: it is checked once they are read.
    if (isLoading()) {
        m_itemIndex = index;
        return;
    }
    // An index out of range means no choice: with three items, 3 and -2 both become -1 and the
    // text becomes empty.
    if (index < -1 || index >= m_items->Count())
        index = -1;
    m_itemIndex = index;
    m_text = index >= 0 ? m_items->Strings(index) : QString();
    if (QComboBox *combo = comboOf(widget())) {
        m_filling = true;
        combo->setCurrentIndex(index);
        m_filling = false;
    }
}

QString TCustomComboBox::GetText() const
{
    if (const QComboBox *combo = comboOf(widget()))
        return combo->currentText();
    return m_text;
}

// With an edit part any text is accepted and the index follows it, -1 if no item matches. Without
// one the text can only choose an item, so an unknown text clears the choice.
void TCustomComboBox::SetText(const QString &text)
{
    if (isLoading()) {
        m_text = text;
        return;
    }
    const int index = m_items->IndexOf(text);
    if (!editable(m_style)) {
        SetItemIndex(index);
        return;
    }
    m_text = text;
    m_itemIndex = index;
    if (QComboBox *combo = comboOf(widget())) {
        m_filling = true;
        // The index goes first because setting it rewrites the edit part. For "Blue" that is not
        // in the list, index -1 empties the edit and setEditText then shows "Blue".
        combo->setCurrentIndex(index);
        combo->setEditText(text);
        m_filling = false;
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    if (QComboBox *combo = comboOf(widget())) {
        combo->setEditable(editable(style));
        // Making the combo editable creates its line edit, so the new part has to be attached as
        // in WidgetCreated.
        if (QLineEdit *edit = combo->lineEdit())
            attachWidgetPart(edit);
    }
}

void TCustomComboBox::SetSorted(bool sorted)
{
    m_sorted = sorted;
    m_items->SetSorted(sorted);
}

void TCustomComboBox::SetMaxLength(int length)
{
    // 0 means no limit, and a negative length counts as 0. The widget then gets 32767, the default
    // of a QLineEdit.
    m_maxLength = std::max(length, 0);
    if (QComboBox *combo = comboOf(widget()); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomComboBox::SetDropDownCount(int count)
{
    m_dropDownCount = std::max(count, 1);
    if (QComboBox *combo = comboOf(widget()))
        combo->setMaxVisibleItems(m_dropDownCount);
}

bool TCustomComboBox::DroppedDown() const
{
    const QComboBox *combo = comboOf(widget());
    return combo && combo->view() && combo->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool dropped)
{
    QComboBox *combo = comboOf(Handle());
    if (!combo)
        return;
    if (dropped)
        combo->showPopup();
    else
        combo->hidePopup();
}

int TCustomComboBox::SelStart() const
{
    const QComboBox *combo = comboOf(widget());
    const QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return 0;
    // selectionStart is -1 when nothing is selected, so the caret position stands in for it.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

// Moving the caret drops the selection, so set SelStart before SelLength.
void TCustomComboBox::SetSelStart(int start)
{
    if (QComboBox *combo = comboOf(widget()); combo && combo->lineEdit())
        combo->lineEdit()->setCursorPosition(start);
}

int TCustomComboBox::SelLength() const
{
    const QComboBox *combo = comboOf(widget());
    return combo && combo->lineEdit() ? int(combo->lineEdit()->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(int length)
{
    if (QComboBox *combo = comboOf(widget()); combo && combo->lineEdit())
        combo->lineEdit()->setSelection(SelStart(), length);
}

QString TCustomComboBox::SelText() const
{
    return GetText().mid(SelStart(), SelLength());
}

void TCustomComboBox::SelectAll()
{
    if (QComboBox *combo = comboOf(widget()); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void TCustomComboBox::Clear()
{
    // Emptying the list refills the widget, which puts typed text back; the text therefore needs
    // its own reset afterwards.
    m_items->Clear();
    SetText(QString());
}

// Applies the index and text that were merely stored while loading, now that the items are there.
// A stored index wins over a stored text: with items "a" and "b", index 1 and text "x" give "b".
void TCustomComboBox::Loaded()
{
    TWinControl::Loaded();
    const int index = m_itemIndex;
    const QString text = m_text;
    if (index >= 0)
        SetItemIndex(index);
    else if (!text.isEmpty())
        SetText(text);
}

void TCustomComboBox::Change()
{
    OnChange(this);
}

QWidget *TCustomComboBox::CreateWidget(QWidget *parentWidget)
{
    return new QComboBox(parentWidget);
}

void TCustomComboBox::WidgetCreated()
{
    TWinControl::WidgetCreated();
    auto *combo = static_cast<QComboBox *>(widget());
    // This creates the line edit, so it has to come before anything that asks for lineEdit().
    combo->setEditable(editable(m_style));
    combo->setMaxVisibleItems(m_dropDownCount);
    if (QLineEdit *edit = combo->lineEdit()) {
        attachWidgetPart(edit);
        if (m_maxLength > 0)
            edit->setMaxLength(m_maxLength);
    }
    fillWidget();
    // A choice by the user updates the member before the events run, so handlers see the new
    // index.
    QObject::connect(combo, &QComboBox::currentIndexChanged, guarded([this](int index) {
        if (m_filling)
            return;
        m_itemIndex = index;
        OnSelect(this);
        Change();
    }));
    QObject::connect(combo, &QComboBox::editTextChanged, guarded([this](const QString &text) {
        if (m_filling)
            return;
        m_text = text;
        Change();
    }));
}

// Brings the user's last choice and text back to the members, from which ItemIndex, GetText and a
// later fillWidget work when there is no widget to read.
void TCustomComboBox::SaveWidgetState()
{
    if (const QComboBox *combo = comboOf(widget())) {
        m_itemIndex = combo->currentIndex();
        m_text = combo->currentText();
    }
}

} // namespace kiv
