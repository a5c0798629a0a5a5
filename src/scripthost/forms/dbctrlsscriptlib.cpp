/*
 * Gives scripts the data-aware controls: their classes, constructors, bound field, values, item
 * lists and the navigator's buttons. Class rows and member rows are built as two tables and joined
 * with the classes in front. Indexed properties go through adapters that reach into the control's
 * string lists, while most other properties bind library members directly. Each request builds a
 * new table, and registration uses one such table and lets it go.
 */
#include "scripthost/forms/dbctrlsscriptlib.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/dbcontrols/tdbcheckbox.h"
#include "platform/dbcontrols/tdbcombobox.h"
#include "platform/dbcontrols/tdbedit.h"
#include "platform/dbcontrols/tdbimage.h"
#include "platform/dbcontrols/tdblookup.h"
#include "platform/dbcontrols/tdbnavigator.h"
#include "platform/forms/graphics/tpicture.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/grids/tdbgrid.h"
#include "scripthost/forms/controlrows.h"

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Item i of a control's list, read and written through the list (its own index errors).
template<class T> QString item(T *self, int index)
{
    // One template serves the list box, the combo box and the radio group, since it needs nothing
    // of T but an Items list.
    return self->Items()->Strings(index);
}

template<class T> void setItem(T *self, int index, const QString &text)
{
    // Put replaces a line that already exists and adds none. In a list of three lines, index 2 is
    // the last that can be written.
    self->Items()->Put(index, text);
}

QString radioValue(TDBRadioGroup *self, int index)
{
    // Looks in Values alone. A button that has a caption in Items but no line in Values gives an
    // index error here, not its caption.
    return self->Values()->Strings(index);
}

void setRadioValue(TDBRadioGroup *self, int index, const QString &text)
{
    self->Values()->Put(index, text);
}

// The hint of button i: its line of Hints, or the built-in hint where the line is missing or
// empty. Writing a line past the list's end fills the lines between with empty ones (built-in
// hints); an index of no button raises the ordinal range error.
QString navigatorHint(TDBNavigator *self, TNavigateBtn button)
{
    // The fallback to the built-in hint happens in ButtonHint, while the setter writes the raw
    // Hints line. After an empty text is written, reading therefore returns the built-in hint and
    // not the empty text.
    return self->ButtonHint(button);
}

void setNavigatorHint(TDBNavigator *self, TNavigateBtn button, const QString &text)
{
    TStrings *hints = self->Hints();
    while (hints->Count() <= int(button))
        hints->Add(QString());
    hints->Put(int(button), text);
}

template<class T> TBindingRow fieldRow(const QString &name)
{
    // Field is declared in TDBFieldControl, and T files the row under the concrete control class.
    // The null setter makes the property read-only for scripts.
    return PropRow<&TDBFieldControl::Field, nullptr, void, T>(name);
}

} // namespace

// Returned by value: the caller owns its table and may change it without affecting later calls.
TBindingTable DBCtrlsScriptTable()
{
    TBindingTable table {
        ClassRow<TDBEdit>(),
        ClassRow<TDBText>(),
        ClassRow<TDBCheckBox>(),
        ClassRow<TDBComboBox>(),
        ClassRow<TDBListBox>(),
        ClassRow<TDBRadioGroup>(),
        ClassRow<TDBMemo>(),
        ClassRow<TDBImage>(),
        ClassRow<TDBNavigator>(),
        ClassRow<TDBLookupListBox>(),
        ClassRow<TDBLookupComboBox>(),
        ClassRow<TDBGrid>(),
    };

    // Inherited members name the control class explicitly, so KeyValue has one row for the list
    // box and one for the combo box. The lookup combo box's Text has a null setter and can only be
    // read, whereas TDBComboBox's Text can also be written. Picture is read through TImage but
    // written through TDBImage's own setter.
    TBindingTable members {
        ConstructorRow<TDBEdit>(u"TDBEDIT.CREATE"_s),
        ConstructorRow<TDBText>(u"TDBTEXT.CREATE"_s),
        ConstructorRow<TDBCheckBox>(u"TDBCHECKBOX.CREATE"_s),
        ConstructorRow<TDBComboBox>(u"TDBCOMBOBOX.CREATE"_s),
        ConstructorRow<TDBListBox>(u"TDBLISTBOX.CREATE"_s),
        ConstructorRow<TDBRadioGroup>(u"TDBRADIOGROUP.CREATE"_s),
        ConstructorRow<TDBImage>(u"TDBIMAGE.CREATE"_s),
        ConstructorRow<TDBNavigator>(u"TDBNAVIGATOR.CREATE"_s),
        ConstructorRow<TDBLookupListBox>(u"TDBLOOKUPLISTBOX.CREATE"_s),
        ConstructorRow<TDBLookupComboBox>(u"TDBLOOKUPCOMBOBOX.CREATE"_s),

        fieldRow<TDBEdit>(u"TDBEDIT.FIELD"_s),
        fieldRow<TDBText>(u"TDBTEXT.FIELD"_s),
        fieldRow<TDBCheckBox>(u"TDBCHECKBOX.FIELD"_s),
        fieldRow<TDBComboBox>(u"TDBCOMBOBOX.FIELD"_s),
        fieldRow<TDBListBox>(u"TDBLISTBOX.FIELD"_s),
        fieldRow<TDBRadioGroup>(u"TDBRADIOGROUP.FIELD"_s),
        fieldRow<TDBImage>(u"TDBIMAGE.FIELD"_s),

        PropRow<&TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, void, TDBCheckBox>(
            u"TDBCHECKBOX.CHECKED"_s),
        PropRow<&TCustomCheckBox::State, &TCustomCheckBox::SetState, void, TDBCheckBox>(
            u"TDBCHECKBOX.STATE"_s),
        PropRow<&TControl::Text, &TControl::SetText, void, TDBComboBox>(u"TDBCOMBOBOX.TEXT"_s),
        PropRow<&TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex, void,
            TDBRadioGroup>(u"TDBRADIOGROUP.ITEMINDEX"_s),
        PropRow<&TDBRadioGroup::Value, &TDBRadioGroup::SetValue>(u"TDBRADIOGROUP.VALUE"_s),
        PropRow<&TImage::Picture, &TDBImage::SetPicture, void, TDBImage>(u"TDBIMAGE.PICTURE"_s),
        ProcRow<&TControl::SetBounds, TDBNavigator>(u"TDBNAVIGATOR.SETBOUNDS"_s),
        ProcRow<&TDBNavigator::BtnClick>(u"TDBNAVIGATOR.BTNCLICK"_s),
        PropRow<&TDBLookupControl::KeyValue, &TDBLookupControl::SetKeyValue, void,
            TDBLookupListBox>(u"TDBLOOKUPLISTBOX.KEYVALUE"_s),
        PropRow<&TDBLookupControl::KeyValue, &TDBLookupControl::SetKeyValue, void,
            TDBLookupComboBox>(u"TDBLOOKUPCOMBOBOX.KEYVALUE"_s),
        PropRow<&TControl::Text, nullptr, void, TDBLookupComboBox>(u"TDBLOOKUPCOMBOBOX.TEXT"_s),

        IndexedPropRow<&item<TDBListBox>, &setItem<TDBListBox>>(u"TDBLISTBOX.ITEMS"_s),
        IndexedPropRow<&item<TDBComboBox>, &setItem<TDBComboBox>>(u"TDBCOMBOBOX.ITEMS"_s),
        IndexedPropRow<&item<TDBRadioGroup>, &setItem<TDBRadioGroup>>(u"TDBRADIOGROUP.ITEMS"_s),
        IndexedPropRow<&radioValue, &setRadioValue>(u"TDBRADIOGROUP.VALUES"_s),
        IndexedPropRow<&navigatorHint, &setNavigatorHint>(u"TDBNAVIGATOR.HINTS"_s),

        OrdinalConstRow(u"nbFirst"_s, nbFirst),
        OrdinalConstRow(u"nbPrior"_s, nbPrior),
        OrdinalConstRow(u"nbNext"_s, nbNext),
        OrdinalConstRow(u"nbLast"_s, nbLast),
        OrdinalConstRow(u"nbInsert"_s, nbInsert),
        OrdinalConstRow(u"nbDelete"_s, nbDelete),
        OrdinalConstRow(u"nbEdit"_s, nbEdit),
        OrdinalConstRow(u"nbPost"_s, nbPost),
        OrdinalConstRow(u"nbCancel"_s, nbCancel),
        OrdinalConstRow(u"nbRefresh"_s, nbRefresh),
    };
    // Appending at the end keeps the class rows ahead of their members. The rows are moved rather
    // than copied, so members must not be used after this.
    table.insert(table.end(), std::make_move_iterator(members.begin()),
        std::make_move_iterator(members.end()));
    return table;
}

void RegisterDBCtrlsScriptLib()
{
    // The table is a temporary that lasts until the registration call returns.
    RegisterBindingTable(DBCtrlsScriptTable());
}

} // namespace kiv
