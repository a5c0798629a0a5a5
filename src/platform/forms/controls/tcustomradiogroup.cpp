/*
 * Builds a set of radio buttons from a string list and keeps one index, m_itemIndex, in step with
 * the checked button. A change of the items leads to rebuildButtons, which then refreshes the tab
 * stops and the layout. The index moves through SetItemIndex in code or through buttonClicked for
 * a button's click, and both end in Click. m_updating mutes buttonClicked while the group itself
 * sets the check marks. While a form is loading, items and index are only stored, and Loaded
 * builds the buttons from them.
 */
#include "platform/forms/controls/tcustomradiogroup.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/ui/keyboard.h"

#include <algorithm>

namespace kiv {

void TCustomRadioGroup::describe(ClassBuilder<TCustomRadioGroup> &c)
{
    c.prop(QStringLiteral("Columns"), &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns)
        .defaultValue(1);
    c.prop(QStringLiteral("Items"), &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
    c.prop(QStringLiteral("ItemIndex"), &TCustomRadioGroup::ItemIndex,
         &TCustomRadioGroup::SetItemIndex)
        .defaultValue(-1);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent *owner)
    : TCustomGroupBox(owner)
    , m_items(std::make_unique<TStringList>())
{
    m_items->OnChange = MakeMethod<&TCustomRadioGroup::itemsChanged>(this);
}

TCustomRadioGroup::~TCustomRadioGroup() = default;

TStrings *TCustomRadioGroup::Items() const
{
    return m_items.get();
}

void TCustomRadioGroup::SetItems(TStrings *items)
{
    m_items->Assign(items);
}

TRadioButton *TCustomRadioGroup::Buttons(int index) const
{
    if (index < 0 || index >= ButtonCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_buttons[size_t(index)];
}

void TCustomRadioGroup::itemsChanged(TObject *)
{
    // Items read from a form may arrive before the other properties, so the buttons wait for
    // Loaded and are built once.
    if (!isLoading())
        rebuildButtons();
}

void TCustomRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    rebuildButtons();
}

// One radio button per item, owned and parented by the group; they are the group's own, so
// stored forms never write them.
void TCustomRadioGroup::rebuildButtons()
{
    m_updating = true;
    while (int(m_buttons.size()) > m_items->Count()) {
        // Buttons are reused and only the surplus at the end is freed: going from 5 items to 3
        // frees the last two. The pointer leaves m_buttons before Free, so the vector never holds
        // a freed button.
        TRadioButton *last = m_buttons.back();
        m_buttons.pop_back();
        last->Free();
    }
    while (int(m_buttons.size()) < m_items->Count()) {
        TRadioButton *button = TRadioButton::Create(this);
        button->OnClick = MakeMethod<&TCustomRadioGroup::buttonClicked>(this);
        button->OnKeyDown = MakeMethod<&TCustomRadioGroup::buttonKeyDown>(this);
        button->SetParent(this);
        m_buttons.push_back(button);
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        m_buttons[size_t(i)]->SetCaption(m_items->Strings(i));
        m_buttons[size_t(i)]->SetChecked(i == m_itemIndex);
    }
    // An index past the shortened list falls back to -1 without a Click. With index 4 and 3 items
    // left, the loop above has already unchecked the buttons.
    if (m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    m_updating = false;
    updateTabStops();
    arrangeButtons();
}

void TCustomRadioGroup::buttonClicked(TObject *sender)
{
    if (m_updating)
        return;
    for (int i = 0; i < ButtonCount(); ++i) {
        // A click from a button that is not checked is ignored, so only the button gaining the
        // mark moves the index.
        if (m_buttons[size_t(i)] == sender && m_buttons[size_t(i)]->Checked()) {
            if (m_itemIndex == i)
                return;
            m_itemIndex = i;
            updateTabStops();
            Click();
            return;
        }
    }
}

void TCustomRadioGroup::SetItemIndex(int index)
{
    if (isLoading()) {
        // Stored unchecked, because the items may not be loaded yet and a range test would reject
        // a valid index.
        m_itemIndex = index;
        return;
    }
    // An index outside the items clears the choice instead of raising an error.
    if (index < -1 || index >= m_items->Count())
        index = -1;
    if (m_itemIndex == index)
        return;
    m_itemIndex = index;
    // The marks are set with buttonClicked muted, so the change is reported by the single Click
    // below.
    m_updating = true;
    for (int i = 0; i < ButtonCount(); ++i)
        m_buttons[size_t(i)]->SetChecked(i == index);
    m_updating = false;
    updateTabStops();
    Click();
}

// One tab stop for the whole group, as a desktop radio group has: the rest of it is reached by
// the arrow keys.
void TCustomRadioGroup::updateTabStops()
{
    // Without a valid choice the first button takes the tab stop, so the group stays reachable by
    // Tab.
    const int stop = m_itemIndex >= 0 && m_itemIndex < ButtonCount() ? m_itemIndex : 0;
    for (int i = 0; i < ButtonCount(); ++i)
        m_buttons[size_t(i)]->SetTabStop(i == stop);
}

void TCustomRadioGroup::buttonKeyDown(TObject *sender, Word &key, TShiftState shift)
{
    if (shift.contains(ssCtrl) || shift.contains(ssAlt))
        return;
    int step = 0;
    if (key == VK_UP || key == VK_LEFT)
        step = -1;
    else if (key == VK_DOWN || key == VK_RIGHT)
        step = 1;
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), sender);
    if (step == 0 || found == m_buttons.end())
        return;
    // The arrow is used up even when no other button can take the focus, so it has no further
    // effect outside the group.
    key = 0;
    const int count = ButtonCount();
    const int from = int(found - m_buttons.begin());
    // Past the ends it wraps; a disabled or hidden button is passed over.
    for (int n = 1; n < count; ++n) {
        // The remainder can be negative in C++, hence the added count. With 3 buttons, going up
        // from 0 gives (-1 % 3 + 3) % 3 = 2, the last one.
        TRadioButton *next = m_buttons[size_t(((from + step * n) % count + count) % count)];
        if (next->CanFocus()) {
            // m_updating is not set here, so a click raised by checking the button goes through
            // buttonClicked and moves ItemIndex like a mouse click.
            next->SetFocus();
            next->SetChecked(true);
            return;
        }
    }
}

void TCustomRadioGroup::Notification(TComponent *component, TOperation operation)
{
    TCustomGroupBox::Notification(component, operation);
    // A button freed from elsewhere must leave the vector, or later loops would use a dangling
    // pointer.
    if (operation == opRemove)
        std::erase(m_buttons, component);
}

void TCustomRadioGroup::SetColumns(int columns)
{
    // At least one column is needed because arrangeButtons divides by this value.
    m_columns = std::clamp(columns, 1, 16);
    arrangeButtons();
}

void TCustomRadioGroup::AlignControls(TControl *control, TRect &rect)
{
    TCustomGroupBox::AlignControls(control, rect);
    // Runs after the inherited alignment so that the grid has the last word on the buttons'
    // bounds.
    arrangeButtons();
}

// The buttons fill the client area column by column, each as tall as a row.
void TCustomRadioGroup::arrangeButtons()
{
    if (m_buttons.empty())
        return;
    TRect area = ClientRect();
    AdjustClientRect(area);
    const int count = ButtonCount();
    // Rounded up: 5 buttons in 2 columns give (5 + 2 - 1) / 2 = 3 rows, so the first column holds
    // buttons 0 to 2 and the second 3 and 4.
    const int rows = (count + m_columns - 1) / m_columns;
    const int columnWidth = std::max(area.Width() / m_columns, 0);
    const int rowHeight = std::max(area.Height() / std::max(rows, 1), 0);
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        // Four pixels are kept free at the left of each column and taken off its width: a column
        // of 100 gives buttons 96 wide.
        m_buttons[size_t(i)]->SetBounds(area.Left + column * columnWidth + 4,
            area.Top + row * rowHeight, std::max(columnWidth - 4, 0), rowHeight);
    }
}

} // namespace kiv
