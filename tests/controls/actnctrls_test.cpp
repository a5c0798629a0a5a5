/*
 * Tests the references that tie a form's search, copy and select actions to the grid the user is
 * in. The fixture builds a form with four actions, a one-record data set and a grid; tests enter a
 * column, execute an action and look at the chosen handler, the arguments the picker received and
 * the value written back. Picker arguments travel through one shared slot in both directions, and
 * lookups answer through the pending root arguments, so the fakes here both read and refill those
 * places.
 */
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/kivActnCtrls.h"
#include "controls/pickerforms.h"
#include "data/bindings/tpropcontrol.h"
#include "dbgrid_testing.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/pendingrootargs.h"
#include "script/args/tya.h"
#include "support/answeringpresenter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::actnctrls_test {
using namespace Qt::StringLiterals;

// The dialogs' hand-over slot of the shell, as the tests keep it.
struct ArgsSlot
{
    // Holds the arguments on the way to a picker and its answer on the way back, so it must be
    // emptied before it is filled again.
    OwnedPtr<TYA> pending;
};
// A function-local static gives the slot callbacks in SetUp and the picker's DoShow the same slot.
ArgsSlot &argsSlot()
{
    static ArgsSlot slot;
    return slot;
}

// A picker that takes its arguments when shown modally, remembers them as values and answers
// with `answer` pushed after (form, sender), or cancels when there is none.
class TTestPicker : public TForm
{
    KIV_CLASS(TTestPicker, TForm)

public:
    static inline QList<Variant> taken;
    static inline QList<TObject *> takenObjects;
    static inline std::optional<Variant> answer;

protected:
    using TForm::TForm;
    void DoShow() override
    {
        TForm::DoShow();
        // A plain show carries no arguments, so the slot and the remembered values are left alone.
        if (!Modal())
            return;
        // Releasing takes ownership and empties the slot, which leaves room for the answer set
        // below. The received arguments are freed when this method ends.
        OwnedPtr<TYA> args(argsSlot().pending.release());
        // Both lists restart at each modal show, so their sizes describe the last picker run and
        // not a sum of several.
        taken.clear();
        takenObjects.clear();
        for (int i = 0; args && i < args->Count(); ++i) {
            Variant value;
            TObject *object = nullptr;
            // The two lists run in parallel: an object argument leaves an empty value in taken and
            // its pointer in takenObjects, while any other argument does the reverse.
            if (auto *holder = dynamic_cast<tyrObject *>(args->ValueAt(i)))
                object = holder->Value();
            else
                args->ValueAt(i)->AsVariant(value);
            taken << value;
            takenObjects << object;
        }
        // The answer is put at index 2, behind the form and the sender, the same place where the
        // picker receives the current value.
        if (answer)
            argsSlot().pending.reset(TYA::CreateArgs(nullptr, {this, this, *answer}));
        // The result is set while the form is still being shown, so the modal run ends without any
        // input from a user.
        SetModalResult(answer ? mrOk : mrCancel);
    }
};

// The link and property of a field whose property picks from a list.
class FakeLink : public IrLinkDesc
{
public:
    // Clears the out pointer before refusing, so a caller that ignores the result still sees nil.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString GetDisplayFieldNames() override { return next; }
    QString GetLinkListID() override { return list; }
    QString list;
    QString next;
};

class FakeProp : public IrPropDesc
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString GetName() override { return {}; }
    QString GetCaption() override { return {}; }
    bool GetSearch() override { return false; }
    bool GetHidden() override { return false; }
    void SetHidden(bool) override { }
    bool GetSecondFlag() override { return false; }
    void SetSecondFlag(bool) override { }
    IrLinkDesc *GetLinkDesc() override { return &link; }
    QString GetFirstText() override { return {}; }
    QString GetSecondText() override { return {}; }
    FakeLink link;
};

// A property control whose property links to a list.
class TLinkedPropControl : public TPropControl
{
    KIV_CLASS(TLinkedPropControl, TPropControl)

public:
    // The property is a member, so the returned pointer stays valid as long as the control and
    // must not be freed by the caller.
    IrPropDesc *GetPropDesc() override { return &prop; }
    FakeProp prop;

protected:
    using TPropControl::TPropControl;
};

// The application object: opening a selection root records it and, with a choice, leaves the
// root's answer in the pending root arguments.
class TLookupApp : public TComponent, public IrApp, public IrAppRoots
{
    KIV_CLASS(TLookupApp, TComponent)

public:
    static void describe(ClassBuilder<TLookupApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IrAppRoots>();
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    Variant OpenRoot(TComponent *, const QString &script, const QString &list, TObject *) override
    {
        // Script and list are joined by a space, which is why the tests expect entries such as
        // ".Выбор ГОРОДА".
        opened << script + u' ' + list;
        // Choices are used up in order, one for each opened root. With none left no arguments are
        // set, which stands for a dialog closed without choosing.
        if (!choices.isEmpty())
            SetPendingRootArgs(TYA::CreateArgs(nullptr, {this, choices.takeFirst()}));
        return {};
    }
    TObject *GetLastRoot() override { return nullptr; }
    QStringList opened;
    QList<Variant> choices;

protected:
    using TComponent::TComponent;
};

// A memory data set whose list control appends a copy of the current record.
class TCopyingDataSet : public TMemDataSet, public IrListControl
{
    KIV_CLASS(TCopyingDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TCopyingDataSet> &c) { c.implements<IrListControl>(); }
    TField *FieldByName(const QString &name) override { return TMemDataSet::FieldByName(name); }
    TField *FindField(const QString &name) override { return TMemDataSet::FindField(name); }
    IrListDesc *GetListDesc() override { return nullptr; }
    int GetScrollDistance() override { return 0; }
    void AttachComponent(TComponent *) override { }
    bool HasListDesc() override { return false; }
    void AppendCopy() override
    {
        // The values are read before Append(), because afterwards the fields belong to the new,
        // blank record. They are written back by position, so the field order must not change in
        // between.
        QList<Variant> values;
        for (TField *field : *Fields())
            values << field->Value();
        Append();
        for (int i = 0; i < values.size(); ++i)
            Fields()->Fields(i)->SetValue(values[i]);
        Post();
    }
    void InsertCopy() override { }
    TObject *GetControl() override { return this; }
    IrListDesc *ChooseListDesc() override { return nullptr; }

protected:
    using TMemDataSet::TMemDataSet;
};

// A form whose references are the controls' form-side references.
class TRefsForm : public TForm, public IXKIVActionLists
{
    KIV_CLASS(TRefsForm, TForm)

public:
    static void describe(ClassBuilder<TRefsForm> &c)
    {
        // The selection interface is answered by the refs member and not by the form itself, so
        // controls that ask the form reach the object under test.
        c.implementsBy<IXKIVSelection, &TRefsForm::selection>();
        c.implements<IXKIVActionLists>();
    }
    IXKIVSelection *selection() { return refs.get(); }
    int AddActionList(TCustomActionList *list) override
    {
        // Additions and removals go into one list with a sign in front, so a test can check their
        // order as well as their names.
        lists << u"+"_s + list->Name();
        return int(lists.size()) - 1;
    }
    void RemoveActionList(TCustomActionList *list) override { lists << u"-"_s + list->Name(); }
    std::shared_ptr<TXKIVFormRefs> refs = MakeShared<TXKIVFormRefs>();
    QStringList lists;

protected:
    using TForm::TForm;
    void Notification(TComponent *component, TOperation operation) override
    {
        TForm::Notification(component, operation);
        // A test releases refs while the form is still alive, and components are freed after that,
        // so the pointer may be empty here.
        if (refs)
            refs->Notification(component, operation);
    }
};

// A browser frame: the action bar of the data modules it owns.
class TBarFrame : public TComponent, public IXKIVActionBar
{
    KIV_CLASS(TBarFrame, TComponent)

public:
    static void describe(ClassBuilder<TBarFrame> &c) { c.implements<IXKIVActionBar>(); }
    void AddAction(TBasicAction *action, TObjectList *items) override
    {
        // Records the action's name and adds one item for it, so the item count can be compared
        // with the number of actions.
        added << action->Name();
        items->Add(TComponent::Create(nullptr));
    }
    QStringList added;

protected:
    using TComponent::TComponent;
};

// A module or frame whose references hear of its components.
class TRefsModule : public TComponent
{
    KIV_CLASS(TRefsModule, TComponent)

public:
    // Owned by the module, so the references go away with it; Notification below passes on what
    // happens to the module's components.
    OwnedPtr<TXKIVFrameRefs> refs {TXKIVFrameRefs::Create()};

protected:
    using TComponent::TComponent;
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (refs)
            refs->Notification(component, operation);
    }
};

// The fixture for tests of the form-side and frame-side references. The form owns the actions,
// data set, source and grid; the property controls and the lookup application are held separately
// and need their own place in TearDown.
class ActionRefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        RegisterClass(TTestPicker::classInfo());
        InitRootEnv();
        // The first callback stores a picker's arguments and the second hands them out with their
        // ownership, leaving the slot empty.
        SetPickerArgsSlot({[](TYA *args) { argsSlot().pending.reset(args); },
            [] { return argsSlot().pending.release(); }});
        for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar, PickerForm::Search})
            SetPickerFormClass(picker, TTestPicker::classInfo());
        form.reset(TCustomForm::CreateNew<TRefsForm>(nullptr));
        form->SetBounds(0, 0, 800, 300);
        // The actions are found by name when the references attach, so they must exist and be
        // named before Attach() below; without one of the first three it throws.
        for (const char *name :
            {"SearchAction", "CopyRecAction", "SelectAction", "CopyContAction"}) {
            TAction *action = TAction::Create(form.get());
            action->SetName(QString::fromLatin1(name));
        }
        form->refs->Attach(form.get());
        dataSet = TCopyingDataSet::Create(form.get());
        // NOTE, CITYID and CITY get no property control here, so tests can first see such a field
        // without one and then add the control they need.
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char *, TFieldType, int>> {{"ID", ftInteger, 0},
                {"SUMMA", ftFloat, 0}, {"DAT", ftDateTime, 0}, {"FILEPATH_DOC", ftString, 80},
                {"NOTE", ftString, 20}, {"CITYID", ftInteger, 0}, {"CITY", ftString, 20}})
            dataSet->FieldDefs()->Add(QString::fromUtf8(name), type, size);
        dataSet->Open();
        dataSet->Append();
        // One posted record gives each picker a known start value: 12.5 for the calculator, 46000
        // for the calendar and a.doc for the file dialog.
        dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
        dataSet->FieldByName(u"SUMMA"_s)->SetAsFloat(12.5);
        dataSet->FieldByName(u"DAT"_s)->SetAsDateTime(46000);
        dataSet->FieldByName(u"FILEPATH_DOC"_s)->SetAsString(u"a.doc"_s);
        dataSet->Post();
        for (const char *name : {"ID", "SUMMA", "DAT", "FILEPATH_DOC"})
            controls.emplace_back(
                TPropControl::Create(dataSet->FieldByName(QString::fromLatin1(name))));
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        // The cast settles which Create overload is meant: the form is passed as the owning
        // component.
        grid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 300);
        grid->SetParent(form.get());
        form->Show();
        // The source is set once the form is shown, and the events are processed so that pending
        // work is done before a test enters a column.
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The property controls go before the form, because the form owns the data set whose
        // fields they were made on.
        controls.clear();
        form.reset();
        app.reset();
        argsSlot().pending.reset();
        ClearPendingRootArgs();
        SetPickerArgsSlot({});
        for (PickerForm picker :
            {PickerForm::Calculator, PickerForm::Calendar, PickerForm::Search}) {
            // A picker instance created during the test is freed before its class is withdrawn
            // here and unregistered below.
            if (TCustomForm *made = PickerFormInstance(picker))
                made->Free();
            SetPickerFormClass(picker, nullptr);
        }
        // The picker's answer and values are static, so they would carry over into the next test
        // if they were not reset.
        TTestPicker::answer.reset();
        TTestPicker::taken.clear();
        DoneRootEnv();
        UnRegisterClass(TTestPicker::classInfo());
        UnregisterControlsClasses();
    }
    // Finds the column by its name and answers -1 when the grid has none, so callers must pass a
    // field the grid shows.
    int position(const QString &name) const
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName() == name)
                return i;
        return -1;
    }
    // Enters the grid on the field's column, as the user does.
    void enter(const QString &field)
    {
        // The column is chosen first, because entering makes the references read the field of the
        // current column. OnEnter is called directly, without moving the real focus.
        grid->GotoVector(position(field));
        grid->OnEnter(grid);
    }
    TCustomAction *select() const { return form->refs->SelectAction(); }
    // CITYID linked to the list ГОРОДА, chosen through the lookup application.
    TLinkedPropControl *linkCities()
    {
        app.reset(TLookupApp::Create(nullptr));
        // The root environment is given a pointer to an object that the fixture owns. Tests that
        // call this clear the service at their end, before TearDown frees the application.
        RootEnv()->setService<IrApp>(app.get());
        auto *city = TLinkedPropControl::Create(field("CITYID"));
        controls.emplace_back(city);
        city->prop.link.list = u"ГОРОДА"_s;
        return city;
    }
    TField *field(const char *name) const
    {
        return dataSet->FieldByName(QString::fromLatin1(name));
    }

    // The list control owns these in the program.
    std::vector<OwnedPtr<TPropControl>> controls;
    OwnedPtr<TRefsForm> form;
    OwnedPtr<TLookupApp> app;
    TCopyingDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    dbgrid_testing::TListLikeDBGrid *grid = nullptr;
};

TEST_F(ActionRefs, AttachingNeedsTheThreeActionsButNotCopyContent)
{
    struct Case
    {
        const char *name;
        QStringList actions;
        const char *missing;
    };
    const Case cases[] {
        {"all four",
            {u"SearchAction"_s, u"CopyRecAction"_s, u"SelectAction"_s, u"CopyContAction"_s},
            nullptr},
        {"without copy content", {u"SearchAction"_s, u"CopyRecAction"_s, u"SelectAction"_s},
            nullptr},
        {"without select", {u"SearchAction"_s, u"CopyRecAction"_s}, "SelectAction"},
        {"without search", {u"CopyRecAction"_s, u"SelectAction"_s}, "SearchAction"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPtr<TForm> other(TCustomForm::CreateNew<TForm>(nullptr));
        for (const QString &name : c.actions)
            TAction::Create(other.get())->SetName(name);
        std::shared_ptr<TXKIVFormRefs> refs = MakeShared<TXKIVFormRefs>();
        // No missing name means that Attach() must succeed; otherwise it must throw with the name
        // of the absent action in the message.
        if (!c.missing) {
            EXPECT_NO_THROW(refs->Attach(other.get()));
            // Index 3 is the optional copy content action: present in the first case with four
            // actions, nil in the second with three.
            EXPECT_EQ(refs->ActionByIndex(3) != nullptr, c.actions.size() == 4);
            EXPECT_EQ(refs->ActionByIndex(2), other->FindComponent(u"SelectAction"_s));
            // One past the last action gives nil and does not fail.
            EXPECT_EQ(refs->ActionByIndex(4), nullptr);
            continue;
        }
        try {
            refs->Attach(other.get());
            // Reached only when nothing was thrown, so a silent success is counted as a failure
            // too.
            ADD_FAILURE() << "attached without " << c.missing;
        } catch (const Exception &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.missing)))
                << error.message().toStdString();
        }
    }
}

TEST_F(ActionRefs, TheFieldChoosesTheSelectHandler)
{
    struct Case
    {
        const char *field;
        TSelectHandler handler;
        bool enabled;
    };
    // SUMMA and ID show that float and integer fields both lead to the calculator. FILEPATH_DOC
    // and NOTE are both string fields, yet only the first gets a handler.
    const Case cases[] {{"SUMMA", TSelectHandler::Calculator, true},
        {"ID", TSelectHandler::Calculator, true}, {"DAT", TSelectHandler::Calendar, true},
        {"FILEPATH_DOC", TSelectHandler::FilePath, true},
        // A property control but no kind of its own: no handler, though the action is on.
        {"NOTE", TSelectHandler::None, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        enter(QString::fromLatin1(c.field));
        EXPECT_EQ(form->refs->Handler(), c.handler);
        EXPECT_EQ(select()->Enabled(), c.enabled);
        EXPECT_EQ(form->refs->CurrentGrid() != nullptr, c.enabled);
    }
    // A field of no picker kind after a date field: the calendar is not run on it.
    controls.emplace_back(TPropControl::Create(field("NOTE")));
    enter(u"DAT"_s);
    enter(u"NOTE"_s);
    EXPECT_EQ(form->refs->Handler(), TSelectHandler::None);
    // An answer is prepared on purpose: had the calendar been run, taken would be filled and 46010
    // written into the field.
    TTestPicker::answer = Variant(46010.0);
    select()->Execute();
    EXPECT_TRUE(TTestPicker::taken.isEmpty()) << "no picker for a text field";
    EXPECT_EQ(field("NOTE")->AsString(), QString());
    // With the second argument true the lookup wins, even for a text field that has no handler
    // otherwise.
    EXPECT_EQ(ChooseSelectHandler(field("NOTE"), true), TSelectHandler::Lookup);
    EXPECT_EQ(ChooseSelectHandler(nullptr, false), TSelectHandler::None);
    form->refs->SetCurrent(form.get());
    EXPECT_FALSE(select()->Enabled()) << "not a grid: nothing current";
}

TEST_F(ActionRefs, TheFilterIndexFollowsTheExtension)
{
    struct Case
    {
        QString name;
        int index;
    };
    // The extension is compared as a whole: .doc gives 2 but .docx falls to 3 with other
    // extensions. A name without an extension gives 1, the same as .xls.
    const Case cases[] {{u"a.xls"_s, 1}, {u"отчёт.doc"_s, 2}, {u"c:/x/y.txt"_s, 3},
        {u"archive.docx"_s, 3}, {u"noext"_s, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(FilePathFilterIndex(c.name), c.index);
    }
}

TEST_F(ActionRefs, TheCalendarOpensWithTheValueAndOneAndWritesTheDate)
{
    enter(u"DAT"_s);
    TTestPicker::answer = Variant(46010.0);
    select()->Execute();
    // The four arguments are the sender pair at 0 and 1, with the grid second, then the field's
    // value, then the 1 that the calendar gets in addition.
    ASSERT_EQ(TTestPicker::taken.size(), 4);
    EXPECT_EQ(TTestPicker::takenObjects[1], grid);
    EXPECT_DOUBLE_EQ(TTestPicker::taken[2].toDouble(), 46000.0);
    EXPECT_EQ(TTestPicker::taken[3].toInt(), 1);
    EXPECT_DOUBLE_EQ(double(field("DAT")->AsDateTime()), 46010.0);

    enter(u"SUMMA"_s);
    // 99.25 differs from the stored 12.5, so the checks tell the value passed in from the value
    // written back.
    TTestPicker::answer = Variant(99.25);
    select()->Execute();
    ASSERT_EQ(TTestPicker::taken.size(), 3) << "the calculator gets no fourth argument";
    EXPECT_DOUBLE_EQ(TTestPicker::taken[2].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(field("SUMMA")->AsFloat(), 99.25);

    // With no answer the picker ends with mrCancel, and the 99.25 written just before must remain.
    TTestPicker::answer.reset();
    select()->Execute();
    EXPECT_DOUBLE_EQ(field("SUMMA")->AsFloat(), 99.25) << "a cancelled picker writes nothing";
    // Posting ends the edit started by the calculator, so the read-only case begins in browse
    // mode.
    dataSet->Post();

    // A read-only column opens nothing.
    grid->Columns()->GetVector(position(u"SUMMA"_s))->SetReadOnly(true);
    // Entered again after the column became read-only. The cleared list and the waiting answer of
    // 1.0 would both reveal a picker that ran anyway.
    enter(u"SUMMA"_s);
    TTestPicker::taken.clear();
    TTestPicker::answer = Variant(1.0);
    select()->Execute();
    EXPECT_TRUE(TTestPicker::taken.isEmpty());
    EXPECT_DOUBLE_EQ(field("SUMMA")->AsFloat(), 99.25);
}

TEST_F(ActionRefs, TheFilePathOpensTheDialogOnTheFieldsFilterAndWritesInEditMode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString chosen = folder.path() + u"/новый.xls"_s;
    // The presenter replies to the one expected file dialog with the chosen path and keeps the
    // request for the checks below.
    AnsweringPresenter presenter({AnsweringPresenter::Answer(chosen)});
    ScopedMessagePresenter scoped(presenter);
    const QString before = GetCurrentDir();
    enter(u"FILEPATH_DOC"_s);
    // Browse mode is confirmed first, so the dsEdit found afterwards must come from the action
    // itself.
    ASSERT_EQ(dataSet->State(), dsBrowse);
    select()->Execute();
    ASSERT_EQ(presenter.requests.size(), 1);
    const AnsweringPresenter::Request &request = presenter.requests.front();
    EXPECT_EQ(request.file.fileName, u"a.doc"_s);
    // The field holds a.doc, and the .doc extension selects filter 2 of the three.
    EXPECT_EQ(request.file.filterIndex, 2);
    EXPECT_EQ(request.file.filters.size(), 3);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(field("FILEPATH_DOC")->AsString(), chosen);
    EXPECT_EQ(GetCurrentDir(), before) << "the current folder is restored";
}

TEST_F(ActionRefs, ALookupWithoutAChoiceCancelsItsEditAndOneWithAChoiceFillsTheLinkedFields)
{
    TLinkedPropControl *city = linkCities();
    // CITYID names CITY as its display field, and CITY has a list of its own, so a successful
    // first choice leads on to a second lookup.
    city->prop.link.next = u"CITY"_s;
    auto *name = TLinkedPropControl::Create(field("CITY"));
    controls.emplace_back(name);
    name->prop.link.list = u"НАЗВАНИЯ"_s;
    enter(u"CITYID"_s);
    ASSERT_EQ(form->refs->Handler(), TSelectHandler::Lookup);

    // The first run has no choices prepared, so the root opens and returns without pending
    // arguments.
    select()->Execute();
    EXPECT_EQ(app->opened, QStringList {u".Выбор ГОРОДА"_s});
    EXPECT_EQ(dataSet->State(), dsBrowse) << "the edit the lookup started is cancelled";
    EXPECT_TRUE(field("CITYID")->IsNull());

    app->opened.clear();
    // The choices are consumed in the order of the lookups: 71 goes to CITYID, then Тула to CITY.
    app->choices = {Variant(71), Variant(u"Тула"_s)};
    select()->Execute();
    EXPECT_EQ(app->opened, (QStringList {u".Выбор ГОРОДА"_s, u".Выбор НАЗВАНИЯ"_s}));
    EXPECT_EQ(field("CITYID")->AsInteger(), 71);
    EXPECT_EQ(field("CITY")->AsString(), u"Тула"_s);
    // The service points at the application object, so it is removed while that object still
    // exists.
    RootEnv()->slot<IrApp>().clear();
}

// Where the column takes no change the lookup opens nothing and starts no edit, as the other
// pickers: the choice made in the dialog was dropped, and the record was left in edit.
TEST_F(ActionRefs, ALookupWhereNoChangeIsTakenOpensNothing)
{
    linkCities();
    struct Case
    {
        const char *name;
        bool columnReadOnly;
        bool gridReadOnly;
    };
    const Case cases[] = {
        {"a read-only column", true, false},
        {"a read-only grid", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set in every case, one true and one false, so each case tests a single
        // cause.
        grid->Columns()->GetVector(position(u"CITYID"_s))->SetReadOnly(c.columnReadOnly);
        grid->DataLink()->SetReadOnly(c.gridReadOnly);
        enter(u"CITYID"_s);
        // The handler is still Lookup on a read-only column or grid; the refusal comes when the
        // action is executed.
        ASSERT_EQ(form->refs->Handler(), TSelectHandler::Lookup);
        app->opened.clear();
        // A choice is ready, so an empty field afterwards shows that it was not taken, not that
        // there was none.
        app->choices = {Variant(71)};
        select()->Execute();
        EXPECT_EQ(app->opened, QStringList {});
        EXPECT_EQ(dataSet->State(), dsBrowse);
        EXPECT_TRUE(field("CITYID")->IsNull());
        // Runs only if the expectation above failed, so that an open edit does not spoil the next
        // case.
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        grid->Columns()->GetVector(position(u"CITYID"_s))->SetReadOnly(false);
        grid->DataLink()->SetReadOnly(false);
    }
    RootEnv()->slot<IrApp>().clear();
}

TEST_F(ActionRefs, SearchAndCopyRecordWorkOnTheActiveGrid)
{
    // Search and copy work on the form's active control, unlike the select tests, which go through
    // enter().
    form->SetActiveControl(grid);
    ASSERT_EQ(form->ActiveControl(), grid);
    form->refs->UpdateActions();
    EXPECT_TRUE(form->refs->SearchAction()->Enabled());
    EXPECT_TRUE(form->refs->CopyRecAction()->Enabled());
    EXPECT_TRUE(form->refs->CopyContAction()->Enabled());

    TTestPicker::answer.reset();
    form->refs->Search(nullptr);
    // Search passes two arguments, with the grid at index 1 and no field value.
    ASSERT_EQ(TTestPicker::takenObjects.size(), 2);
    EXPECT_EQ(TTestPicker::takenObjects[1], grid);

    // The count goes from 1 to 2, and the current record is then the copy, so a.doc is read from
    // the new row.
    form->refs->CopyRecord(nullptr);
    EXPECT_EQ(dataSet->RecordCount(), 2);
    EXPECT_EQ(field("FILEPATH_DOC")->AsString(), u"a.doc"_s);

    grid->SetReadOnly(true);
    form->refs->UpdateActions();
    EXPECT_FALSE(form->refs->CopyRecAction()->Enabled());
    // Called directly and not through the disabled action, which shows that the method makes its
    // own check of the read-only state.
    form->refs->CopyRecord(nullptr);
    EXPECT_EQ(dataSet->RecordCount(), 2) << "a read-only grid copies nothing";
}

TEST_F(ActionRefs, FreeingAPartnerFirstClearsTheReference)
{
    enter(u"DAT"_s);
    ASSERT_EQ(form->refs->CurrentGrid(), grid);
    // Freeing the field must clear the grid reference as well as the control, although the grid
    // itself still exists.
    field("DAT")->Free();
    EXPECT_EQ(form->refs->CurrentControl(), nullptr);
    EXPECT_EQ(form->refs->CurrentGrid(), nullptr);
    enter(u"SUMMA"_s);
    ASSERT_EQ(form->refs->CurrentGrid(), grid);
    grid->Free();
    // The fixture's pointer is cleared by hand, since position() and enter() would otherwise use
    // the freed grid.
    grid = nullptr;
    EXPECT_EQ(form->refs->CurrentGrid(), nullptr);
    // The action freed is the optional one, yet the required ones are dropped from the references
    // too.
    form->FindComponent(u"CopyContAction"_s)->Free();
    EXPECT_EQ(form->refs->SelectAction(), nullptr) << "one action gone clears all four";
    EXPECT_EQ(form->refs->ActionByIndex(0), nullptr);
}

TEST_F(ActionRefs, AFramesReferencesReachTheFormAndItsBar)
{
    TImageList *images = TImageList::Create(form.get());
    // Set before the frame's grid is created, because that grid is expected to have these images
    // from the start.
    SetBrowserHotImages(images);
    TBarFrame *frame = TBarFrame::Create(form.get());
    // The owners form a chain from module to frame to form, and Attach() finds the action bar and
    // the host form along it.
    TRefsModule *module = TRefsModule::Create(frame);
    module->refs->Attach(module);
    EXPECT_EQ(module->refs->HostForm(), form.get());
    EXPECT_EQ(module->refs->Selection(), static_cast<IXKIVSelection *>(form->refs.get()));
    EXPECT_EQ(module->refs->ActionBar(), static_cast<IXKIVActionBar *>(frame));

    TActionList *list = TActionList::Create(module);
    list->SetName(u"Команды"_s);
    for (const char *name : {"A1", "A2"}) {
        TAction *action = TAction::Create(module);
        action->SetName(QString::fromLatin1(name));
        action->SetActionList(list);
    }
    module->refs->AddActionsToBar(list);
    EXPECT_EQ(frame->added, (QStringList {u"A1"_s, u"A2"_s}));
    ASSERT_NE(module->refs->BarItems(), nullptr);
    EXPECT_EQ(module->refs->BarItems()->Count(), 2);
    list->Free();
    // The list was announced before it had been named, so the addition shows a bare "+", while the
    // removal carries the name given later.
    EXPECT_EQ(form->lists, (QStringList {u"+"_s, u"-Команды"_s}));

    auto *frameGrid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(module));
    EXPECT_EQ(frameGrid->Images(), images);
    frameGrid->SetParent(form.get());
    frameGrid->SetDataSource(source);
    frameGrid->GotoVector(1);
    frameGrid->OnEnter(frameGrid);
    EXPECT_EQ(form->refs->CurrentGrid(), frameGrid) << "the frame's grid reached the form";
    frameGrid->Free();

    // The form's references go first: the frame's are cleared, not left dangling.
    form->refs.reset();
    EXPECT_EQ(module->refs->Selection(), nullptr);
    // With the selection gone, this call must return quietly instead of reaching for the form's
    // former references.
    module->refs->SelectionChanged(nullptr);
    // The hot images are a global setting and the list belongs to the form, so the setting is
    // cleared before the form goes.
    SetBrowserHotImages(nullptr);
}

// A frame built into a work window belongs to its root, not to the window: its grid's entering
// and column changes still reach the selection of the form the grid sits on.
TEST_F(ActionRefs, AFrameOwnedOutsideTheFormReachesTheFormItsGridSitsOn)
{
    // The root has no owner, so following the owners from the module ends without finding a form,
    // and Selection() is nil.
    OwnedPtr<TComponent> root(TComponent::Create(nullptr));
    TRefsModule *module = TRefsModule::Create(root.get());
    module->refs->Attach(module);
    ASSERT_EQ(module->refs->Selection(), nullptr);
    auto *frameGrid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(module));
    frameGrid->SetDataSource(source);
    frameGrid->GotoVector(position(u"SUMMA"_s));
    // The grid has a source and a current column but no parent yet, so there is no form through
    // which a selection could be found.
    frameGrid->OnColEnter(frameGrid);
    EXPECT_NE(form->refs->CurrentGrid(), frameGrid) << "a grid on no form reaches nothing";

    // From here the grid has a parent, and the form is found through it, though the owners are
    // unchanged.
    frameGrid->SetParent(form.get());
    frameGrid->OnEnter(frameGrid);
    EXPECT_EQ(form->refs->CurrentGrid(), frameGrid);
    EXPECT_EQ(form->refs->Handler(), TSelectHandler::Calculator);
    frameGrid->GotoVector(position(u"DAT"_s));
    // Only the column event is raised this time, so the change from calculator to calendar cannot
    // come from entering the grid.
    frameGrid->OnColEnter(frameGrid);
    EXPECT_EQ(form->refs->Handler(), TSelectHandler::Calendar) << "the column change followed";
    frameGrid->Free();
}

} // namespace kiv::actnctrls_test
