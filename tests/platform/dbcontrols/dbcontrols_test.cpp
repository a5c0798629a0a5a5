/*
 * Drives data-aware controls as a user or a form would and checks what reaches the data set. A
 * test links a control to a field of `people`, then changes it through its Qt widget or its
 * setters; that puts the data set into dsEdit while the field may still hold its old value. A
 * typed text is written when the focus leaves the edit or when Post runs, so the tests compare the
 * control, the field and State(). Keyboard tests call showAndFocus first, and focus moves are
 * followed by processEvents before their effects are checked.
 */
#include "dbformfixture.h"
#include "platform/classes/tstrings.h"
#include "platform/dbcontrols/tdbcheckbox.h"
#include "platform/dbcontrols/tdbcombobox.h"
#include "platform/dbcontrols/tdbedit.h"
#include "platform/dbcontrols/tdbimage.h"
#include "platform/dbcontrols/tdblookup.h"
#include "platform/dbcontrols/tdbnavigator.h"
#include "platform/forms/graphics/tpicture.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/tapplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Adds what keyboard and focus tests need: the Qt widget behind an edit, and a control without a
// data link that can take the focus away.
class DBControls : public DBFormTest
{
protected:
    // The cast is unchecked and relies on the handle of a TDBEdit being a QLineEdit; keys go to
    // that widget to take the path of real typing.
    QLineEdit *lineEdit(TDBEdit *edit) const { return static_cast<QLineEdit *>(edit->Handle()); }
    // A second control to move the focus to.
    TEdit *other()
    {
        // Created on first use. The form owns it and the pointer is not cleared with the form, so
        // a test that rebuilds m_form must not reuse it.
        if (!m_other) {
            m_other = TEdit::Create(m_form.get());
            m_other->SetName(u"Other"_s);
            m_other->SetParent(m_form.get());
            m_other->SetBounds(8, 200, 100, 21);
        }
        return m_other;
    }

    TEdit *m_other = nullptr;
};

// Pins the two-stage write: typing moves the data set to dsEdit and marks the control modified,
// and Post then collects the text. The edit keeps the focus throughout, so the write cannot come
// from leaving it.
TEST_F(DBControls, typingPutsTheDataSetIntoEditModeAndAPostWritesTheText)
{
    TDBEdit *edit = linked<TDBEdit>(u"NameEdit"_s, "NAME");
    EXPECT_EQ(edit->GetText(), u"Иванов"_s);
    showAndFocus(edit);
    EXPECT_EQ(people->State(), dsBrowse);
    lineEdit(edit)->selectAll();
    QTest::keyClicks(lineEdit(edit), u"Petrov"_s);
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_TRUE(edit->valueModified());
    EXPECT_EQ(field("NAME")->AsString(), u"Иванов"_s); // not written before the post
    people->Post();
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(field("NAME")->AsString(), u"Petrov"_s);
    EXPECT_FALSE(edit->valueModified());
}

TEST_F(DBControls, leavingTheEditWritesTheTextBeforeAnyPost)
{
    TDBEdit *edit = linked<TDBEdit>(u"NameEdit"_s, "NAME");
    other();
    showAndFocus(edit);
    lineEdit(edit)->selectAll();
    QTest::keyClicks(lineEdit(edit), u"Orlov"_s);
    other()->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(field("NAME")->AsString(), u"Orlov"_s);
    EXPECT_EQ(people->State(), dsEdit);
}

TEST_F(DBControls, escapeRestoresTheFieldsText)
{
    TDBEdit *edit = linked<TDBEdit>(u"NameEdit"_s, "NAME");
    showAndFocus(edit);
    lineEdit(edit)->selectAll();
    QTest::keyClicks(lineEdit(edit), u"abc"_s);
    ASSERT_EQ(edit->GetText(), u"abc"_s);
    QTest::keyClick(lineEdit(edit), Qt::Key_Escape);
    EXPECT_EQ(edit->GetText(), u"Иванов"_s);
    EXPECT_FALSE(edit->valueModified());
    // A post after Escape proves that the discarded "abc" is not written late.
    people->Post();
    EXPECT_EQ(field("NAME")->AsString(), u"Иванов"_s);
}

TEST_F(DBControls, aControlThatCannotModifyRefusesTyping)
{
    // Each row sets one of three read-only switches; one alone must block typing, keep the data
    // set in dsBrowse and show in the control's isReadOnly().
    const struct
    {
        const char *name;
        void (*restrict)(TDBEdit *, TField *, TMemDataSet *);
    } rows[] = {
        {"control ReadOnly", [](TDBEdit *e, TField *, TMemDataSet *) { e->SetReadOnly(true); }},
        {"field ReadOnly", [](TDBEdit *, TField *f, TMemDataSet *) { f->SetReadOnly(true); }},
        {"data set ReadOnly", [](TDBEdit *, TField *, TMemDataSet *d) { d->SetReadOnly(true); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TDBEdit *edit = linked<TDBEdit>(u"Edit%1"_s.arg(&row - rows), "NAME");
        row.restrict(edit, field("NAME"), people);
        showAndFocus(edit);
        QTest::keyClicks(lineEdit(edit), u"xyz"_s);
        QTest::keyClick(lineEdit(edit), Qt::Key_Delete);
        EXPECT_EQ(edit->GetText(), u"Иванов"_s);
        EXPECT_EQ(people->State(), dsBrowse);
        EXPECT_TRUE(edit->isReadOnly());
        // All three switches go back before the next row, otherwise a later row could pass because
        // of an earlier restriction: the field and the data set outlive the edit.
        edit->SetReadOnly(false);
        field("NAME")->SetReadOnly(false);
        people->SetReadOnly(false);
        edit->Free();
    }
}

TEST_F(DBControls, nullShowsEmptyAndStaysNullWhenNothingWasTyped)
{
    people->MoveBy(1); // the row of Nulls
    for (const char *name : {"NAME", "ID", "BORN"}) {
        SCOPED_TRACE(name);
        TDBEdit *edit = linked<TDBEdit>(u"Edit"_s + QString::fromUtf8(name), name);
        EXPECT_EQ(edit->GetText(), QString());
        EXPECT_TRUE(edit->valueIsNull());
        EXPECT_TRUE(edit->valueIsEmpty());
        showAndFocus(edit);
        // Edit is called directly, so the data set is editing while the control holds no change. A
        // write on leaving that ignored this would turn Null into an empty value.
        people->Edit();
        other()->SetFocus(); // leaving writes what changed: nothing
        QCoreApplication::processEvents();
        people->Post();
        EXPECT_TRUE(field(name)->IsNull());
    }
}

// An empty string is a value NAME can store, but no integer can be made of it, so ID becomes Null.
// NAME goes from "Иванов" to empty yet not Null, ID from 1 to Null.
TEST_F(DBControls, anEmptyTextIsAValueOfATextFieldButNullOfANumber)
{
    TDBEdit *name = linked<TDBEdit>(u"NameEdit"_s, "NAME");
    TDBEdit *id = linked<TDBEdit>(u"IdEdit"_s, "ID");
    name->SetText(QString());
    id->SetText(QString());
    EXPECT_FALSE(name->valueIsNull());
    EXPECT_TRUE(name->valueIsEmpty());
    EXPECT_TRUE(id->valueIsNull());
    people->Post();
    EXPECT_FALSE(field("NAME")->IsNull());
    EXPECT_EQ(field("NAME")->AsString(), QString());
    EXPECT_TRUE(field("ID")->IsNull());
}

// When the focus leaves, the failed conversion is reported through the application's OnException;
// a direct Post throws to its caller instead. Either way the field keeps its old value: "12ы" must
// not store 12.
TEST_F(DBControls, textTheFieldRefusesReachesOnExceptionKeepsTheFocusAndTheRecord)
{
    const struct
    {
        const char *name;
        const char *field;
        const char *text;
    } rows[] = {
        {"letters in an integer", "ID", "12ы"},
        {"a bad date", "BORN", "31.02.2001"},
    };
    Application()->SetOnException(MakeMethod<&TProbeForm::AppException>(m_form.get()));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so the size of 1 checked below means that this row raised exactly
        // one exception.
        probeLog().clear();
        TDBEdit *edit = linked<TDBEdit>(u"BadEdit%1"_s.arg(&row - rows), row.field);
        const Variant before = field(row.field)->Value();
        showAndFocus(edit);
        edit->SetText(QString::fromUtf8(row.text)); // as pasted
        EXPECT_EQ(people->State(), dsEdit);
        other()->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(probeLog().size(), 1);
        EXPECT_TRUE(probeLog().first().startsWith(u"exception "_s))
            << probeLog().first().toStdString();
        EXPECT_TRUE(edit->Focused());
        EXPECT_EQ(edit->GetText(), QString::fromUtf8(row.text));
        EXPECT_EQ(field(row.field)->Value(), before);
        // A post meets the same error and leaves the record being edited.
        EXPECT_THROW(people->Post(), Exception);
        EXPECT_EQ(people->State(), dsEdit);
        EXPECT_EQ(field(row.field)->Value(), before);
        // Cancel ends the edit that the refused text started, so the next row begins from dsBrowse
        // with the stored values.
        people->Cancel();
        edit->Free();
    }
    // The handler is bound to m_form, which TearDown destroys, so it is unset while the form still
    // exists.
    Application()->SetOnException({});
}

// The field's mask applies only while the edit has the focus. Otherwise the edit shows
// DisplayText, which need not fit the mask, so gaining the focus brings the mask in and leaving
// takes it away.
TEST_F(DBControls, theEditFollowsTheFieldsAlignmentMaskAndDisplayText)
{
    TField *born = field("BORN");
    born->SetEditMask(u"!99/99/9999;1;_"_s);
    born->SetAlignment(taRightJustify);
    TDBEdit *edit = linked<TDBEdit>(u"BornEdit"_s, "BORN");
    other();
    EXPECT_EQ(edit->Alignment(), taRightJustify);
    EXPECT_EQ(edit->EditMask(), QString()); // not focused: DisplayText, no mask
    EXPECT_EQ(edit->GetText(), born->DisplayText());
    showAndFocus(edit);
    EXPECT_EQ(edit->EditMask(), u"!99/99/9999;1;_"_s);
    // Qt keeps the vertical flags in the same value, so only the horizontal part is compared.
    EXPECT_EQ(lineEdit(edit)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    other()->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->EditMask(), QString());
}

// Each side holds values separated by semicolons, and checking the box writes the first: "Д;Да"
// stores "Д", which also fits FLAG's size of 1.
TEST_F(DBControls, checkBoxOnABooleanAndOnAStringOfYesNoValuesWithNullGrayed)
{
    TDBCheckBox *active = linked<TDBCheckBox>(u"ActiveBox"_s, "ACTIVE");
    TDBCheckBox *flag = linked<TDBCheckBox>(u"FlagBox"_s, "FLAG");
    flag->SetValueChecked(u"Д;Да"_s);
    flag->SetValueUnchecked(u"Н;Нет"_s);
    const TCheckBoxState want[] = {cbChecked, cbGrayed, cbUnchecked};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row + 1);
        // MoveBy is relative, so First comes before it to make `row` an absolute index into the
        // records and into `want`.
        people->First();
        people->MoveBy(row);
        EXPECT_EQ(active->State(), want[row]);
        EXPECT_EQ(flag->State(), want[row]);
        EXPECT_EQ(active->valueIsNull(), want[row] == cbGrayed);
    }
    // On the last row: checking writes true and the first checked value.
    active->SetChecked(true);
    EXPECT_EQ(people->State(), dsEdit);
    flag->SetChecked(true);
    people->Post();
    EXPECT_TRUE(field("ACTIVE")->AsBoolean());
    EXPECT_EQ(field("FLAG")->AsString(), u"Д"_s);
    // A text in neither list is grayed too.
    people->Edit();
    field("FLAG")->SetAsString(u"?"_s);
    EXPECT_EQ(flag->State(), cbGrayed);
    people->Cancel();
}

// A tristate QCheckBox left to itself goes from checked to unchecked to partially checked, so the
// third click is the telling one: it must give checked, not grayed.
TEST_F(DBControls, clicksOnACheckBoxGrayedByNullNeverChooseGrayedUnlessAllowed)
{
    people->MoveBy(1); // Null
    TDBCheckBox *active = linked<TDBCheckBox>(u"ActiveBox"_s, "ACTIVE");
    auto *box = static_cast<QCheckBox *>(active->Handle());
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        box->click();
        seen << QString::number(int(active->State()));
    }
    EXPECT_EQ(seen, (QStringList {u"1"_s, u"0"_s, u"1"_s})); // checked, unchecked, checked
    people->Post();
    EXPECT_TRUE(field("ACTIVE")->AsBoolean());
}

// ACTIVE is true on the first record, so unchecking asks for a real change. As the data set
// refuses the edit, the box must return to the field's value instead of showing one that was not
// stored.
TEST_F(DBControls, aCheckBoxOverAReadOnlyDataSetUndoesTheClick)
{
    TDBCheckBox *active = linked<TDBCheckBox>(u"ActiveBox"_s, "ACTIVE");
    people->SetReadOnly(true);
    active->SetChecked(false);
    EXPECT_EQ(active->State(), cbChecked);
    EXPECT_EQ(people->State(), dsBrowse);
}

// An item's value is its entry in Values, or its caption where Values is shorter. The three items
// here stand for "1", "2" and "Третий", so ID 1 selects index 0 while ID 3 selects none.
TEST_F(DBControls, radioGroupChecksTheItemOfTheValueAndWritesTheChosenValue)
{
    TDBRadioGroup *group = linked<TDBRadioGroup>(u"IdGroup"_s, "ID");
    group->Items()->SetText(u"Первый\nВторой\nТретий"_s);
    group->Values()->SetText(u"1\n2"_s); // the third item stands for its caption
    EXPECT_EQ(group->ItemIndex(), 0);
    people->MoveBy(1);
    EXPECT_EQ(group->ItemIndex(), -1); // Null
    EXPECT_TRUE(group->valueIsNull());
    people->MoveBy(1);
    EXPECT_EQ(group->Value(), u"3"_s);
    EXPECT_EQ(group->ItemIndex(), -1); // 3 is among no Values: "Третий" stands for itself

    group->SetValue(u"2"_s);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->SetValue(u"7"_s);
    EXPECT_EQ(group->ItemIndex(), -1);

    // Nothing is selected after "7", so index 1 is a real change; it is turned into the value "2",
    // which the post stores in ID.
    group->SetItemIndex(1); // as chosen
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(group->Value(), u"2"_s);
    people->Post();
    EXPECT_EQ(field("ID")->AsInteger(), 2);
}

// CITY_ID in `people` holds a key, and `cities` turns it into a name. Key 20 shows "Казань"; key
// 99 has no record there, so the text is empty and the index is -1.
TEST_F(DBControls, lookupComboShowsTheListFieldOfTheKeyAndWritesTheChosenKey)
{
    auto *combo = linked<TDBLookupComboBox>(u"CityCombo"_s, "CITY_ID");
    combo->SetListSource(citySource);
    combo->SetKeyField(u"ID"_s);
    combo->SetListField(u"NAME"_s);
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->GetText(), u"Казань"_s);
    EXPECT_EQ(combo->KeyValue(), Variant(20));
    people->MoveBy(2); // CITY_ID 99 is not in the list
    EXPECT_EQ(combo->GetText(), QString());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->valueIsEmpty());

    // Setting the index on the Qt widget stands for a user's pick: item 0 has key 10, and the key,
    // not the name, goes to CITY_ID.
    static_cast<QComboBox *>(combo->Handle())->setCurrentIndex(0); // chosen
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(combo->KeyValue(), Variant(10));
    EXPECT_EQ(combo->GetText(), u"Москва"_s);
    people->Post();
    EXPECT_EQ(field("CITY_ID")->AsInteger(), 10);
    EXPECT_EQ(cities->RecNo(), 1); // reading the list moved nothing

    // A city added to the list shows at once.
    cities->Append();
    cities->FieldByName(u"ID"_s)->SetAsInteger(99);
    cities->FieldByName(u"NAME"_s)->SetAsString(u"Тверь"_s);
    cities->Post();
    EXPECT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->GetText(), u"Москва"_s);
}

// With no data source the list box holds the key by itself. Key 11 has no record and clears the
// selection; picking row 1 gives key 20 and starts no edit in `people`.
TEST_F(DBControls, lookupListBoxWithoutADataFieldKeepsItsOwnKey)
{
    auto *list = TDBLookupListBox::Create(m_form.get());
    list->SetParent(m_form.get());
    list->SetListSource(citySource);
    list->SetKeyField(u"ID"_s);
    list->SetListField(u"NAME"_s);
    list->SetKeyValue(Variant(10));
    EXPECT_EQ(list->ItemIndex(), 0);
    list->SetKeyValue(Variant(11));
    EXPECT_EQ(list->ItemIndex(), -1);
    static_cast<QListWidget *>(list->Handle())->setCurrentRow(1); // chosen
    EXPECT_EQ(list->KeyValue(), Variant(20));
    EXPECT_EQ(people->State(), dsBrowse);
}

TEST_F(DBControls, comboAndListBoxShowTheFieldsTextAndWriteTheChoice)
{
    auto *combo = linked<TDBComboBox>(u"NameCombo"_s, "NAME");
    auto *list = linked<TDBListBox>(u"NameList"_s, "NAME");
    for (TStrings *items : {combo->Items(), list->Items()})
        items->SetText(u"Иванов\nПетров\nСидоров"_s);
    combo->SetText(QString()); // shown again from the field below
    people->First();
    EXPECT_EQ(combo->GetText(), u"Иванов"_s);
    EXPECT_EQ(list->ItemIndex(), 0);
    static_cast<QListWidget *>(list->Handle())->setCurrentRow(1); // chosen
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(field("NAME")->AsString(), u"Петров"_s);
    EXPECT_EQ(combo->GetText(), u"Петров"_s);
    // No Edit call comes after the previous post: the choice itself must start editing again, or
    // "Сидоров" would not reach the field.
    static_cast<QComboBox *>(combo->Handle())->setCurrentIndex(2);
    people->Post();
    EXPECT_EQ(field("NAME")->AsString(), u"Сидоров"_s);
    EXPECT_EQ(list->ItemIndex(), 2);
}

TEST_F(DBControls, memoAndTextShowTheField)
{
    auto *memo = linked<TDBMemo>(u"NameMemo"_s, "NAME");
    auto *text = linked<TDBText>(u"BornText"_s, "BORN");
    EXPECT_EQ(memo->GetText(), u"Иванов"_s);
    EXPECT_EQ(text->Caption(), field("BORN")->DisplayText());
    memo->SetText(u"Смирнов"_s);
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(field("NAME")->AsString(), u"Смирнов"_s);
    // Last moves to a record with another date, so the comparison below shows that the caption
    // follows the current record.
    people->Last();
    EXPECT_EQ(text->Caption(), field("BORN")->DisplayText());
}

// The memo as a person uses it: a typed key starts the edit and goes into the text, Enter too.
TEST_F(DBControls, typingIntoAMemoEditsTheRecord)
{
    auto *memo = linked<TDBMemo>(u"NameMemo"_s, "NAME");
    showAndFocus(memo);
    ASSERT_EQ(people->State(), dsBrowse);
    QWidget *widget = memo->Handle();
    // Ctrl+End puts the caret behind the name, so the letters are appended wherever the caret
    // stood when the memo got the focus.
    QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(widget, u"ab"_s);
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(memo->GetText(), u"Ивановab"_s);
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClicks(widget, u"x"_s);
    people->Post();
    EXPECT_EQ(field("NAME")->AsString(), u"Ивановab\nx"_s);
}

TEST_F(DBControls, imageShowsThePictureOfTheFieldAndWritesAnAssignedOne)
{
    auto *image = linked<TDBImage>(u"Photo"_s, "PHOTO");
    EXPECT_TRUE(image->valueIsEmpty());
    auto picture = std::make_unique<TPicture>();
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture->Bitmap()->setImage(red);
    image->SetPicture(picture.get());
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_FALSE(field("PHOTO")->IsNull());
    // Moving to a record without a photo and back makes the control show the field's stored value
    // again. The unequal sides, 4 by 3, would also reveal a swapped width and height.
    people->Next();
    EXPECT_TRUE(image->valueIsEmpty());
    people->Prior();
    EXPECT_EQ(image->Picture()->Width(), 4);
    EXPECT_EQ(image->Picture()->Height(), 3);
    // Bytes that hold no picture show none.
    people->Edit();
    field("PHOTO")->SetAsString(u"not a picture"_s);
    EXPECT_TRUE(image->valueIsEmpty());
    people->Cancel();
}

// The contract every control offers, over the row of Nulls and the first row.
TEST_F(DBControls, everyControlTellsNullFromAValueAndResets)
{
    // The combo needs its list and the group its items before a key or value can match, so both
    // are set up ahead of the table. The group has no Values, so captions serve: ID 1 matches "1".
    auto *combo = linked<TDBLookupComboBox>(u"CityCombo"_s, "CITY_ID");
    combo->SetListSource(citySource);
    combo->SetKeyField(u"ID"_s);
    combo->SetListField(u"NAME"_s);
    auto *group = linked<TDBRadioGroup>(u"IdGroup"_s, "ID");
    group->Items()->SetText(u"1\n3"_s);
    // The loop reaches the controls through their common DataAwareValue base. The edit must stay
    // at index 0, because the unchecked cast after the loop depends on it.
    const std::pair<const char *, DataAwareValue *> controls[] = {
        {"TDBEdit", linked<TDBEdit>(u"E"_s, "NAME")},
        {"TDBMemo", linked<TDBMemo>(u"M"_s, "NAME")},
        {"TDBText", linked<TDBText>(u"T"_s, "NAME")},
        {"TDBComboBox", linked<TDBComboBox>(u"C"_s, "NAME")},
        {"TDBCheckBox", linked<TDBCheckBox>(u"B"_s, "ACTIVE")},
        {"TDBRadioGroup", group},
        {"TDBLookupComboBox", combo},
    };
    for (const auto &[name, control] : controls) {
        SCOPED_TRACE(name);
        people->First();
        EXPECT_FALSE(control->valueIsNull());
        EXPECT_FALSE(control->editorValue().isNull());
        EXPECT_FALSE(control->valueModified());
        people->Next();
        EXPECT_TRUE(control->valueIsNull());
        EXPECT_TRUE(control->valueIsEmpty());
        EXPECT_TRUE(control->editorValue().isNull());
    }
    people->First();
    auto *edit = static_cast<TDBEdit *>(controls[0].second);
    edit->SetText(u"Другой"_s);
    EXPECT_TRUE(edit->valueModified());
    EXPECT_EQ(edit->editorValue(), Variant(u"Другой"_s));
    edit->resetValue();
    EXPECT_EQ(edit->GetText(), u"Иванов"_s);
    EXPECT_FALSE(edit->valueModified());
}

// Freeing the source (or its data set) under linked controls leaves them empty and unlinked;
// the sanitizer build proves nothing points at the freed objects.
TEST_F(DBControls, aDataSourceOrDataSetFreedWhileLinkedLeavesTheControlsEmpty)
{
    for (const bool freeTheDataSet : {false, true}) {
        SCOPED_TRACE(freeTheDataSet ? "data set freed" : "data source freed");
        // The test frees objects the fixture points to, so each pass builds its own form. This
        // call replaces the form made before the test body ran, and the reset at the end of the
        // pass destroys the controls after their sources or data sets are gone.
        SetUp();
        auto *edit = linked<TDBEdit>(u"E"_s, "NAME");
        auto *check = linked<TDBCheckBox>(u"B"_s, "ACTIVE");
        auto *lookup = linked<TDBLookupComboBox>(u"L"_s, "CITY_ID");
        lookup->SetListSource(citySource);
        lookup->SetKeyField(u"ID"_s);
        lookup->SetListField(u"NAME"_s);
        auto *nav = TDBNavigator::Create(m_form.get());
        nav->SetParent(m_form.get());
        nav->SetDataSource(source);
        ASSERT_EQ(edit->GetText(), u"Иванов"_s);
        ASSERT_TRUE(nav->ButtonEnabled(nbNext));
        // Freeing the data sets leaves the sources alive, so the edit keeps its source but loses
        // its field; freeing the sources clears the links themselves.
        if (freeTheDataSet) {
            people->Free();
            cities->Free();
            EXPECT_EQ(edit->DataSource(), source);
        } else {
            source->Free();
            citySource->Free();
            EXPECT_EQ(edit->DataSource(), nullptr);
            EXPECT_EQ(lookup->ListSource(), nullptr);
        }
        EXPECT_EQ(edit->Field(), nullptr);
        EXPECT_EQ(edit->GetText(), QString());
        EXPECT_EQ(check->State(), cbGrayed);
        EXPECT_EQ(lookup->Items()->Count(), 0);
        EXPECT_EQ(lookup->GetText(), QString());
        for (int i = 0; i < TDBNavigator::ButtonKinds; ++i)
            EXPECT_FALSE(nav->ButtonEnabled(TNavigateBtn(i))) << i;
        // Commands to controls without a field must have no effect: the check box returns to
        // grayed instead of keeping a state that no field backs.
        nav->BtnClick(nbNext);
        edit->SetText(u"x"_s); // nothing to edit: no crash, nothing written
        check->SetChecked(true);
        EXPECT_EQ(check->State(), cbGrayed);
        m_form.reset();
    }
}

} // namespace
} // namespace kiv
