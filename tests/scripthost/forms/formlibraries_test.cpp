// The forms, dialogs and data-aware control libraries over the recording host: what each
// registers, in which order, under which names; the rows' instance checks and constant sizes;
// the button sets of the message routines and their answers through a presenter that answers.
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/core/exceptions.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/grids/tdbgrid.h"
#include "scripthost/forms/dbctrlsscriptlib.h"
#include "scripthost/forms/dialogsscriptlib.h"
#include "scripthost/forms/formsscriptlib.h"
#include "scripthost/forms/registrationlog.h"
#include "support/answeringpresenter.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;

namespace {

// Checks what the Forms, Dialogs and data-aware control libraries register, and how the dialog
// routines behave when called. The fixture brings up the forms layer and the root environment with
// a recording host, a test calls one Register function, and the host's log is then compared by
// counts, names and whole lines. Other tests skip the log and read the binding tables directly,
// for instance classes and constant types. The last group needs no fixture: it takes rows out of
// the Dialogs table by name and calls their procedures with hand-made argument arrays, while a
// presenter with prepared answers stands in for the user.
class FormLibrary : public RegistrationLogTest
{
protected:
    void SetUp() override
    {
        // Made before the host is installed, so that the layer's own registrations stay out of
        // the log; the Forms library then finds its application.
        InitFormsLayer();
        InitRootEnv();
        RootEnv()->SetHost(host);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the root environment goes first, while the forms
        // layer it was built on is still there.
        DoneRootEnv();
        DoneFormsLayer();
    }

    // The qualified name is needed: inside the class the unqualified one finds this member, which
    // takes no log, and hides the free function.
    void expectClassesFirst() const { scripttest::expectClassesFirst(host->log); }
    void expectLines(std::initializer_list<QString> lines) const
    {
        scripttest::expectLines(host->log, lines);
    }
};

TEST_F(FormLibrary, FormsRegistersItsTableAsWritten)
{
    RegisterFormsScriptLib();
    // The whole map is compared, so a kind of line that is not listed fails the test as well as a
    // wrong count. Here the log must hold 11 + 14 + 9 + 25 + 1 + 26 = 86 lines.
    EXPECT_EQ(kinds(),
        (std::map<QString, int> {{u"ClassDescOf"_s, 11}, {u"AddProc"_s, 14}, {u"AddFunc"_s, 9},
            {u"AddProp"_s, 25}, {u"AddIndexedProp"_s, 1}, {u"AddConst"_s, 26}}));
    expectClassesFirst();
    // TScrollBox stands here twice because the table has two rows for it. The list keeps
    // duplicates and order, so the 11 class lines give 10 different names.
    EXPECT_EQ(names(u"ClassDescOf"_s),
        (QStringList {u"TForm"_s, u"TApplication"_s, u"TScreen"_s, u"TScrollBox"_s,
            u"TDataModule"_s, u"TMainMenu"_s, u"TPopupMenu"_s, u"TBitBtn"_s, u"TSpeedButton"_s,
            u"TScrollBox"_s, u"TMenuItem"_s}));
    // The name is the second word of a log line, so a result type after a colon, as in
    // MAINFORM:TForm, is part of the name and must match too.
    EXPECT_EQ(names(u"AddFunc"_s),
        (QStringList {u"TFORM.CREATE"_s, u"TFORM.CREATENEW"_s, u"TFORM.CLOSEQUERY"_s,
            u"TFORM.SHOWMODAL"_s, u"TDATAMODULE.CREATE"_s, u"TDATAMODULE.CREATENEW"_s,
            u"TAPPLICATION.HELPCOMMAND"_s, u"TAPPLICATION.HELPCONTEXT"_s,
            u"TAPPLICATION.MAINFORM:TForm"_s}));
    // A sample of whole lines, each of which must be in the log exactly as spelled. Their order
    // here does not matter, since each is looked up on its own.
    expectLines({u"AddFunc TFORM.CREATENEW proc [0]"_s, u"AddFunc TFORM.SHOWMODAL proc [2]"_s,
        u"AddProc TFORM.FOCUSCONTROL proc [0]"_s,
        u"AddProc TAPPLICATION.HANDLEEXCEPTION proc [0]"_s,
        u"AddFunc TAPPLICATION.HELPCOMMAND proc [0 0]"_s,
        u"AddFunc TAPPLICATION.MAINFORM:TForm proc [2]"_s, u"AddProp TFORM.ACTIVE proc nil"_s,
        u"AddProp TFORM.MODALRESULT proc proc"_s, u"AddProp TSCREEN.CURSOR proc proc"_s,
        u"AddProp TSCREEN.FONTS proc nil"_s, u"AddProp TAPPLICATION.EXENAME proc nil"_s,
        u"AddProp TAPPLICATION.TITLE proc proc"_s,
        u"AddIndexedProp TSCREEN.FORMS:TForm 1 proc nil"_s, u"AddConst caMinimize 3"_s,
        u"AddConst fsStayOnTop 3"_s, u"AddConst mrNone 0"_s, u"AddConst mrAll 8"_s,
        u"AddConst bsNone 0"_s, u"AddConst bsSizeToolWin 5"_s, u"AddConst sbVertical 1"_s});
    // Only the name is looked for, because the value is an object rather than a number that could
    // be written down here; the next test checks the value.
    EXPECT_TRUE(names(u"AddConst"_s).contains(u"Application:TApplication"_s));
}

// "Application" is the application object of the moment the table is made.
TEST_F(FormLibrary, TheApplicationConstantIsTheApplicationObject)
{
    const TBindingTable table = FormsScriptTable();
    const auto found = std::find_if(table.begin(), table.end(),
        [](const TBindingRow &row) { return row.name == u"Application:TApplication"_s; });
    // Stops the test before the end iterator could be dereferenced below.
    ASSERT_NE(found, table.end());
    // Without this, a null constant and a null application would compare equal and the test would
    // pass for nothing.
    ASSERT_NE(Application(), nullptr);
    EXPECT_EQ(VariantToObject(found->value), Application());
}

TEST_F(FormLibrary, DialogsRegistersItsTableAsWritten)
{
    RegisterDialogsScriptLib();
    // Compared as a whole again: 7 + 3 + 16 + 5 + 24 = 55 lines, and no indexed property among
    // them.
    EXPECT_EQ(kinds(),
        (std::map<QString, int> {{u"ClassDescOf"_s, 7}, {u"AddProc"_s, 3}, {u"AddFunc"_s, 16},
            {u"AddProp"_s, 5}, {u"AddConst"_s, 24}}));
    expectClassesFirst();
    EXPECT_EQ(names(u"ClassDescOf"_s),
        (QStringList {u"TCommonDialog"_s, u"TOpenDialog"_s, u"TSaveDialog"_s, u"TColorDialog"_s,
            u"TFontDialog"_s, u"TFindDialog"_s, u"TReplaceDialog"_s}));
    EXPECT_EQ(names(u"AddProc"_s),
        (QStringList {u"TFINDDIALOG.CLOSEDIALOG"_s, u"SHOWMESSAGE"_s, u"SHOWMESSAGEPOS"_s}));
    // The button set is the third parameter of the message functions, the one marked 3; the var
    // parameter of INPUTQUERY is marked 1. Colours keep red in the lowest byte and blue in the
    // third: clRed is 255, clBlue is 255 * 65536 = 16711680, and clGray is 128 + 32768 + 8388608 =
    // 8421504.
    expectLines(
        {u"AddFunc TOPENDIALOG.CREATE proc [0]"_s, u"AddFunc TSAVEDIALOG.EXECUTE proc [2]"_s,
            u"AddFunc MESSAGEDLG proc [0 0 3 0]"_s, u"AddFunc MESSAGEDLGPOS proc [0 0 3 0 0 0]"_s,
            u"AddFunc CREATEMESSAGEDIALOG proc [0 0 3]"_s, u"AddFunc INPUTBOX proc [0 0 0]"_s,
            u"AddFunc INPUTQUERY proc [0 0 1]"_s, u"AddProc SHOWMESSAGEPOS proc [0 0 0]"_s,
            u"AddProp TOPENDIALOG.FILES proc nil"_s, u"AddProp TOPENDIALOG.HISTORYLIST proc proc"_s,
            u"AddProp TFINDDIALOG.HANDLE proc nil"_s, u"AddProp TFINDDIALOG.TOP proc proc"_s,
            u"AddConst mtCustom 4"_s, u"AddConst mbAll 7"_s, u"AddConst mbHelp 10"_s,
            u"AddConst clMaroon 128"_s, u"AddConst clGreen 32768"_s, u"AddConst clGray 8421504"_s,
            u"AddConst clRed 255"_s, u"AddConst clBlue 16711680"_s, u"AddConst clWhite 16777215"_s,
            u"AddConst prPageNums 2"_s});
}

// Twelve classes, the class library's grid last, whether or not the grids layer has registered
// its classes for form texts yet (the "scripts" step runs before it).
TEST_F(FormLibrary, DBCtrlsRegistersItsTableAsWrittenWithTheGrid)
{
    // The eleven controls in table order; the grid is appended where the list is compared, which
    // makes the twelve class lines.
    const QStringList controls {u"TDBEdit"_s, u"TDBText"_s, u"TDBCheckBox"_s, u"TDBComboBox"_s,
        u"TDBListBox"_s, u"TDBRadioGroup"_s, u"TDBMemo"_s, u"TDBImage"_s, u"TDBNavigator"_s,
        u"TDBLookupListBox"_s, u"TDBLookupComboBox"_s};
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "grid class registered" : "not registered");
        // Both passes write to the same host. Without clearing, the second pass would count the
        // lines of the first as well, 24 classes instead of 12.
        host->log.clear();
        if (registered)
            RegisterClass(TDBGrid::classInfo());
        RegisterDBCtrlsScriptLib();
        // Taken back at once, so that the second pass really runs without this registration and
        // the class does not stay behind for later tests.
        if (registered)
            UnRegisterClass(TDBGrid::classInfo());
        // The same numbers are expected in both passes: a grid row that depended on the class
        // registry would change the counts or the class list in one of them.
        EXPECT_EQ(kinds(),
            (std::map<QString, int> {{u"ClassDescOf"_s, 12}, {u"AddProc"_s, 2}, {u"AddFunc"_s, 10},
                {u"AddProp"_s, 16}, {u"AddIndexedProp"_s, 5}, {u"AddConst"_s, 10}}));
        expectClassesFirst();
        EXPECT_EQ(names(u"ClassDescOf"_s), controls + QStringList {u"TDBGrid"_s});
        expectLines({u"AddFunc TDBEDIT.CREATE proc [0]"_s,
            u"AddFunc TDBLOOKUPCOMBOBOX.CREATE proc [0]"_s, u"AddProp TDBEDIT.FIELD proc nil"_s,
            u"AddProp TDBIMAGE.FIELD proc nil"_s, u"AddProp TDBRADIOGROUP.VALUE proc proc"_s,
            u"AddProp TDBIMAGE.PICTURE proc proc"_s, u"AddProp TDBLOOKUPCOMBOBOX.TEXT proc nil"_s,
            u"AddProp TDBLOOKUPLISTBOX.KEYVALUE proc proc"_s,
            u"AddProc TDBNAVIGATOR.SETBOUNDS proc [0 0 0 0]"_s,
            u"AddProc TDBNAVIGATOR.BTNCLICK proc [0]"_s,
            u"AddIndexedProp TDBRADIOGROUP.ITEMS 1 proc proc"_s,
            u"AddIndexedProp TDBNAVIGATOR.HINTS 1 proc proc"_s, u"AddConst nbFirst 0"_s,
            u"AddConst nbRefresh 9"_s});
        // TDBMemo is registered as a class, but the table gives it no constructor row of its own.
        EXPECT_FALSE(names(u"AddFunc"_s).contains(u"TDBMEMO.CREATE"_s));
    }
}

// Member rows check their instance against the class before the dot, routines check none; the
// constants carry the sizes their tables give them.
TEST_F(FormLibrary, RowsCheckTheClassBeforeTheDotAndConstantsHaveTheirSizes)
{
    const TBindingTable tables[] = {FormsScriptTable(), DialogsScriptTable(), DBCtrlsScriptTable()};
    for (const TBindingTable &table : tables) {
        for (const TBindingRow &row : table) {
            SCOPED_TRACE(row.name.toStdString());
            if (row.kind == TBindingKind::Class)
                continue;
            if (row.kind == TBindingKind::Const) {
                // Constants whose names start with mr or cl must be 32-bit integers, the rest
                // 64-bit. So mrNone is expected as varInteger and caMinimize as varInt64.
                const bool thirtyTwo = row.name.startsWith(u"mr"_s) || row.name.startsWith(u"cl"_s);
                // The application constant holds an object, so neither integer size applies to it.
                if (row.name != u"Application:TApplication"_s) {
                    EXPECT_EQ(VarType(row.value), thirtyTwo ? varInteger : varInt64);
                }
                continue;
            }
            // A name without a dot, such as SHOWMESSAGE, is a plain routine. It is called without
            // an instance, so its row must not name a class to check one against.
            if (!row.name.contains(u'.')) {
                EXPECT_EQ(row.nativeClass, nullptr);
                continue;
            }
            // Ends the test at the first member row without a class, since the next check reads
            // the class's name.
            ASSERT_NE(row.nativeClass, nullptr);
            // Both sides are put in upper case because the spellings differ: the row TFORM.CREATE
            // gives TFORM, while the class calls itself TForm.
            EXPECT_EQ(
                SplitMemberName(row.name).ClassName.toUpper(), row.nativeClass->name().toUpper());
        }
    }
}

// Builds an open array in the form the routines take it: element 0 is the number of items and the
// items follow. The items 0 and 1 become 2, 0, 1; an empty list becomes the single element 0.
Variant openArray(std::initializer_list<Variant> items)
{
    std::vector<Variant> values {Variant(int(items.size()))};
    values.insert(values.end(), items);
    return VarArrayOf(values);
}

TEST(DialogButtonSet, ItemsAreBitsModuloThirtyTwoAndOnlyFiftyAreRead)
{
    // Fifty zeros, then a 1 in the fifty-first place. If that last item were read, mbNo would join
    // mbYes in the result.
    std::vector<Variant> fiftyOne(50, Variant(0));
    fiftyOne.push_back(Variant(1));
    // Each item is reduced modulo 32 and names a bit: 33 gives 1, which is mbNo, and 35 gives 3,
    // which is mbCancel. Repeating an item changes nothing, and bit 20, which belongs to no
    // button, leaves the set empty.
    const struct
    {
        const char *name;
        std::vector<Variant> items;
        TMsgDlgButtons expected;
    } cases[] = {
        {"yes and no", {Variant(0), Variant(1)}, {mbYes, mbNo}},
        {"help is ten", {Variant(10)}, {mbHelp}},
        {"33 is bit 1", {Variant(33)}, {mbNo}},
        {"64-bit items", {Variant(2LL), Variant(35LL)}, {mbOK, mbCancel}},
        {"a repeated item", {Variant(3), Variant(3)}, {mbCancel}},
        {"51 items: the last is not read", fiftyOne, {mbYes}},
        {"a number in a text", {Variant(u"6"_s)}, {mbIgnore}},
        {"none", {}, {}},
        {"a bit of no button", {Variant(20)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptDialogButtons(c.items).bits(), c.expected.bits());
    }
    // A text is accepted only if it reads as a number. One bad item fails the whole call, even
    // after a good one, so no partial set is returned.
    EXPECT_THROW(ScriptDialogButtons({Variant(0), Variant(u"Да"_s)}), EVariantError);
}

// Finds a row by its exact name, in upper case as the table spells it.
const TBindingRow &dialogsRow(const QString &name)
{
    const TBindingTable &table = DialogsScriptTable();
    const auto found = std::find_if(
        table.begin(), table.end(), [&](const TBindingRow &row) { return row.name == name; });
    // Throwing names the missing row in the test's output, where dereferencing the end iterator
    // would be undefined behaviour.
    if (found == table.end())
        throw Exception(u"no row "_s + name);
    return *found;
}

// The message routines hand the set, the type and the text to the presenter and answer its
// modal result; a bad item shows nothing.
TEST(DialogRoutines, MessageDlgShowsTheButtonsAndAnswersTheModalResult)
{
    // One answer is prepared, for the first call; the results of the later calls are not looked
    // at, only what they asked the presenter.
    AnsweringPresenter presenter({AnsweringPresenter::Answer(mrNo)});
    // Declared after the presenter, so it is destroyed before it and the presenter outlives its
    // use.
    ScopedMessagePresenter shown(presenter);
    Variant args[]
        = {Variant(u"Удалить?"_s), Variant(3LL), openArray({Variant(0), Variant(1)}), Variant(0)};
    Variant result;
    // The null is the instance, which a plain routine does not have. The last argument is the
    // index of the last element, not the count: 3 for these four arguments, 5 for the six of
    // MESSAGEDLGPOS.
    dialogsRow(u"MESSAGEDLG"_s).proc(result, nullptr, args, 3);
    EXPECT_EQ(result.toInt(), mrNo);
    EXPECT_EQ(VarType(result), varInteger);
    // Stops here if nothing was shown, so that the element read below exists.
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Удалить?"_s);
    EXPECT_EQ(presenter.requests[0].type, mtConfirmation);
    EXPECT_EQ(presenter.requests[0].buttons, (TMsgDlgButtons {mbYes, mbNo}));

    // An empty set is not an error: the message is still shown, with no buttons.
    Variant empty[] = {Variant(u"Пусто"_s), Variant(2LL), openArray({}), Variant(0)};
    dialogsRow(u"MESSAGEDLG"_s).proc(result, nullptr, empty, 3);
    ASSERT_EQ(presenter.requests.size(), 2);
    EXPECT_TRUE(presenter.requests[1].buttons.isEmpty());

    Variant bad[] = {Variant(u"Плохо"_s), Variant(2LL), openArray({Variant(u"мы"_s)}), Variant(0)};
    EXPECT_THROW(dialogsRow(u"MESSAGEDLG"_s).proc(result, nullptr, bad, 3), EVariantError);
    // The button item is valid here, so the type 9 alone must cause the range error.
    Variant badType[] = {Variant(u"Тип"_s), Variant(9LL), openArray({Variant(2)}), Variant(0)};
    EXPECT_THROW(dialogsRow(u"MESSAGEDLG"_s).proc(result, nullptr, badType, 3), ERangeError);
    // Still two requests: both failing calls threw before they reached the presenter.
    EXPECT_EQ(presenter.requests.size(), 2);

    // The text is given as the number 42 and must arrive as the text "42". The last two arguments
    // are the position, x before y.
    Variant positioned[] = {
        Variant(42), Variant(0LL), openArray({Variant(2)}), Variant(0), Variant(10), Variant(20)};
    dialogsRow(u"MESSAGEDLGPOS"_s).proc(result, nullptr, positioned, 5);
    ASSERT_EQ(presenter.requests.size(), 3);
    EXPECT_EQ(presenter.requests[2].text, u"42"_s);
    EXPECT_EQ(presenter.requests[2].buttons, (TMsgDlgButtons {mbOK}));
    EXPECT_EQ(presenter.requests[2].position.x, 10);
    EXPECT_EQ(presenter.requests[2].position.y, 20);
}

// INPUTQUERY writes its var argument only on confirmation; INPUTBOX answers the default when
// cancelled.
TEST(DialogRoutines, InputRoutinesKeepTheValueWhenCancelled)
{
    // The answers are used up in order: a cancelled and a confirmed INPUTQUERY, then a cancelled
    // and a confirmed INPUTBOX.
    AnsweringPresenter presenter(
        {AnsweringPresenter::Answer::cancel(), AnsweringPresenter::Answer(u"новое"_s),
            AnsweringPresenter::Answer::cancel(), AnsweringPresenter::Answer(u"введено"_s)});
    ScopedMessagePresenter shown(presenter);
    Variant result;
    Variant query[] = {Variant(u"Заголовок"_s), Variant(u"Имя"_s), Variant(5)};
    dialogsRow(u"INPUTQUERY"_s).proc(result, nullptr, query, 2);
    EXPECT_FALSE(result.toBool());
    // The type is checked too. The presenter was offered the text "5", but after cancelling the
    // argument must still be the integer 5 and not that text.
    EXPECT_EQ(VarType(query[2]), varInteger);
    EXPECT_EQ(query[2].toInt(), 5);
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].value, u"5"_s);
    // The same array is used again. It still holds 5, and only this confirmed call replaces it
    // with the entered text.
    dialogsRow(u"INPUTQUERY"_s).proc(result, nullptr, query, 2);
    EXPECT_TRUE(result.toBool());
    EXPECT_EQ(query[2].toString(), u"новое"_s);

    Variant box[] = {Variant(u"Заголовок"_s), Variant(u"Имя"_s), Variant(u"по умолчанию"_s)};
    dialogsRow(u"INPUTBOX"_s).proc(result, nullptr, box, 2);
    EXPECT_EQ(result.toString(), u"по умолчанию"_s);
    dialogsRow(u"INPUTBOX"_s).proc(result, nullptr, box, 2);
    EXPECT_EQ(result.toString(), u"введено"_s);
}

} // namespace
} // namespace kiv
