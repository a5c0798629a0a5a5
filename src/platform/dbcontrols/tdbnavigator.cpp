/*
 * Shows a row of buttons that drive the data set behind a data source, and keeps each button's
 * enabled state in step with it. Data set events come in through Link, which has updateButtons
 * recompute the whole row; clicks go out through buttonClicked to BtnClick, which asks
 * ButtonAllowed, raises BeforeAction, acts on the data set and raises OnClick. The TNavigateBtn
 * value is the index into the button array, the face table, the hint lines and the enabled flags,
 * so their orders have to agree.
 */
#include "platform/dbcontrols/tdbnavigator.h"

#include "platform/classes/tstringlist.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "platform/ui/messagebox.h"

namespace kiv {

namespace {

struct TDBNavigatorFace
{
    const char *name;
    const char *caption;
    const char *hint;
};

// Indexed by TNavigateBtn: a row out of enum order would give a button another one's caption and
// fallback hint.
const TDBNavigatorFace kNavigatorFaces[TDBNavigator::ButtonKinds] = {
    {"First", "|◄", "Первая запись"},
    {"Prior", "◄", "Предыдущая запись"},
    {"Next", "►", "Следующая запись"},
    {"Last", "►|", "Последняя запись"},
    {"Insert", "+", "Вставить запись"},
    {"Delete", "−", "Удалить запись"},
    {"Edit", "▲", "Изменить запись"},
    {"Post", "✔", "Сохранить изменения"},
    {"Cancel", "✖", "Отменить изменения"},
    {"Refresh", "↻", "Обновить данные"},
};

constexpr TNavButtonSet kAllNavButtons {
    nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};

} // namespace

// The navigator's eyes on the data set: state, editing and every change of position.
class TDBNavigator::Link : public TDataLink
{
public:
    explicit Link(TDBNavigator *navigator)
        : m_navigator(navigator)
    { }

protected:
    void ActiveChanged() override { m_navigator->updateButtons(); }
    void EditingChanged() override { m_navigator->updateButtons(); }
    void DataSetChanged() override { m_navigator->updateButtons(); }

private:
    TDBNavigator *m_navigator;
};

void TDBNavigator::describe(ClassBuilder<TDBNavigator> &c)
{
    c.prop(QStringLiteral("ConfirmDelete"), &TDBNavigator::ConfirmDelete,
         &TDBNavigator::SetConfirmDelete)
        .defaultValue(true);
    c.prop(QStringLiteral("DataSource"), &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
    c.prop(QStringLiteral("Flat"), &TDBNavigator::Flat, &TDBNavigator::SetFlat).defaultValue(false);
    c.prop(QStringLiteral("Hints"), &TDBNavigator::Hints, &TDBNavigator::SetHints);
    c.prop(QStringLiteral("VisibleButtons"), &TDBNavigator::VisibleButtons,
         &TDBNavigator::SetVisibleButtons)
        .defaultValue(kAllNavButtons);
    c.prop(QStringLiteral("BeforeAction"), &TDBNavigator::BeforeAction);
    c.prop(QStringLiteral("OnClick"), &TDBNavigator::OnClick);
    c.method<&TDBNavigator::BtnClick>(QStringLiteral("BtnClick"));
}

TDBNavigator::TDBNavigator(TComponent *owner)
    : TCustomControl(owner)
    , m_dataLink(std::make_unique<Link>(this))
    , m_hints(std::make_unique<TStringList>())
    , m_visibleButtons(kAllNavButtons)
{
    m_hints->OnChange = MakeMethod<&TDBNavigator::hintsChanged>(this);
    for (int i = 0; i < ButtonKinds; ++i) {
        TSpeedButton *button = TSpeedButton::Create(this);
        button->SetName(QString::fromUtf8(kNavigatorFaces[i].name));
        button->SetCaption(QString::fromUtf8(kNavigatorFaces[i].caption));
        button->SetShowHint(true);
        button->OnClick = MakeMethod<&TDBNavigator::buttonClicked>(this);
        button->SetParent(this);
        m_buttons[std::size_t(i)] = button;
    }
    // The list is still empty and has reported no change, so this first call by hand puts in the
    // built-in hints. It has to follow the loop because it writes to every button.
    hintsChanged(nullptr);
    SetBounds(0, 0, 240, 25);
    updateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource *TDBNavigator::DataSource() const
{
    return m_dataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource *source)
{
    m_dataLink->SetDataSource(source);
    updateButtons();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet buttons)
{
    m_visibleButtons = buttons;
    for (int i = 0; i < ButtonKinds; ++i)
        m_buttons[std::size_t(i)]->SetVisible(buttons.contains(TNavigateBtn(i)));
    Realign();
}

TStrings *TDBNavigator::Hints() const
{
    return m_hints.get();
}

void TDBNavigator::SetHints(TStrings *hints)
{
    m_hints->Assign(hints);
}

QString TDBNavigator::ButtonHint(TNavigateBtn button) const
{
    // Keeps the table lookup below in bounds. With the lines "A" and "" set, button 0 answers "A",
    // button 1 falls back because its line is empty, and button 2 because it is past Count.
    if (button < 0 || button >= ButtonKinds)
        return {};
    if (button < m_hints->Count() && !m_hints->Strings(button).isEmpty())
        return m_hints->Strings(button);
    return QString::fromUtf8(kNavigatorFaces[button].hint);
}

void TDBNavigator::hintsChanged(TObject *)
{
    for (int i = 0; i < ButtonKinds; ++i)
        m_buttons[std::size_t(i)]->SetHint(ButtonHint(TNavigateBtn(i)));
}

void TDBNavigator::SetFlat(bool flat)
{
    m_flat = flat;
    for (TSpeedButton *button : m_buttons)
        button->SetFlat(flat);
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    return button >= 0 && button < ButtonKinds && m_buttons[button]->Enabled();
}

void TDBNavigator::updateButtons()
{
    // Stays null while the link is inactive; every later use of it is guarded by active, directly
    // or through canModify.
    const TDataSet *dataSet = m_dataLink->Active() ? m_dataLink->DataSet() : nullptr;
    const bool active = Enabled() && dataSet;
    const bool up = active && !dataSet->Bof();
    const bool down = active && !dataSet->Eof();
    const bool canModify = active && dataSet->CanModify();
    const bool editing = m_dataLink->Editing();
    // Entries follow the enum order. For an enabled navigator on an empty, modifiable data set
    // being browsed, Bof and Eof both hold, so the four moves, Delete, Post and Cancel are off,
    // while Insert, Edit and Refresh are on.
    const bool enabled[ButtonKinds]
        = {up, up, down, down, canModify, canModify && !(dataSet->Bof() && dataSet->Eof()),
            canModify && !editing, canModify && editing, canModify && editing, active};
    for (int i = 0; i < ButtonKinds; ++i)
        m_buttons[std::size_t(i)]->SetEnabled(enabled[i]);
}

void TDBNavigator::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    // Enabled() is part of the active test, so the row has to be recomputed when it changes.
    updateButtons();
}

bool TDBNavigator::ButtonAllowed(TNavigateBtn)
{
    return true;
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSource *source = DataSource();
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    // Without an active data set the question, BeforeAction and the command are skipped, yet
    // OnClick below is still raised. A refusal by ButtonAllowed returns before both events.
    if (dataSet && source->State() != dsInactive) {
        if (!ButtonAllowed(button))
            return;
        BeforeAction(this, button);
        switch (button) {
        case nbFirst:
            dataSet->First();
            break;
        case nbPrior:
            dataSet->Prior();
            break;
        case nbNext:
            dataSet->Next();
            break;
        case nbLast:
            dataSet->Last();
            break;
        case nbInsert:
            dataSet->Insert();
            break;
        case nbDelete:
            // The dialog opens only when confirmation is on; an answer other than mrYes keeps the
            // record, and OnClick still follows.
            if (!m_confirmDelete
                || MessageDlg(QStringLiteral("Удалить запись?"), mtConfirmation, {mbYes, mbNo})
                    == mrYes)
                dataSet->Delete();
            break;
        case nbEdit:
            dataSet->Edit();
            break;
        case nbPost:
            dataSet->Post();
            break;
        case nbCancel:
            dataSet->Cancel();
            break;
        case nbRefresh:
            dataSet->Refresh();
            break;
        }
    }
    OnClick(this, button);
}

void TDBNavigator::buttonClicked(TObject *sender)
{
    // The sender's position in the array is its TNavigateBtn value; a sender that is not in the
    // array does nothing.
    for (int i = 0; i < ButtonKinds; ++i) {
        if (m_buttons[std::size_t(i)] == sender)
            BtnClick(TNavigateBtn(i));
    }
}

// The shown buttons share the width; what is left over goes to the first ones.
void TDBNavigator::AlignControls(TControl *, TRect &rect)
{
    int count = 0;
    for (TSpeedButton *button : m_buttons)
        count += button->Visible() ? 1 : 0;
    // No shown button means nothing to place, and the division below would be by zero.
    if (count == 0)
        return;
    const int width = rect.Right - rect.Left;
    const int each = width / count;
    // For 240 pixels and 7 shown buttons, each is 34 and extra is 2: the first two get 35 and the
    // other five 34, which fills 240 exactly.
    int extra = width - each * count;
    int left = rect.Left;
    for (TSpeedButton *button : m_buttons) {
        if (!button->Visible())
            continue;
        const int buttonWidth = each + (extra > 0 ? 1 : 0);
        extra = std::max(0, extra - 1);
        button->SetBounds(left, rect.Top, buttonWidth, rect.Bottom - rect.Top);
        left += buttonWidth;
    }
}

} // namespace kiv
