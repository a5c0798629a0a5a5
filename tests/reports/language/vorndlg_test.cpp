/*
 * Exercises report dialogs from three sides: the page, button and list model on its own, the key
 * names under which remembered values are stored, and whole runs of report text through
 * RunReportByKey. A run test hands its text to run(), which copies variables, errors and flags
 * into an Outcome. Where a dialog has to be answered, showTo() must come first: it installs memory
 * windows whose OnShow passes window and controller to a scripted action. Texts with
 * -DIALOGSHOWING Off go without such actions. Item numbers in the actions count from 0 in the
 * order of the items in the text.
 */
#include "env/trootenv.h"
#include "platform/classes/tcomponent.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "reports/dlgtestenv.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvorndlghistory.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace kiv;

namespace {
namespace dlgtest {

// The user of a shown dialog: what it does with the window, by the number of the showing.
using UserAction = std::function<void(TDlgMemoryWindow &window, TDlgController &controller)>;

// Copies of what a run left behind, so that a test can check them after run() has returned and its
// reports object is gone.
struct Outcome
{
    bool done = false;
    // System variables are left out, so a name missing here was not declared as an ordinary
    // variable; var() reports it as "?".
    std::map<std::string, std::string> vars;
    std::vector<int> errors;
    QStringList messages;
    bool stopRequested = false;
    // Stays -1 if the callback in run() was not reached, which lets a test tell a recorded pause
    // from none.
    std::int64_t pauseTime = -1;
};

// Gives the run tests a store in a temporary directory and the key procedures, which run() passes
// on by address. The directory is a member, so it is deleted only after TearDown has removed the
// environment that uses it.
class VornDlg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_procs = reporttest::InstallDialogTestEnv(m_dir.filePath(QStringLiteral("store.xml")));
    }
    void TearDown() override { reporttest::RemoveDialogTestEnv(); }

    // Dialogs are shown to the user actions, one per showing in order; a showing beyond them
    // closes the window with nothing pressed.
    void showTo(std::vector<UserAction> actions)
    {
        m_actions = std::move(actions);
        // The count starts again with each call, so a test that calls showTo() several times reads
        // its actions from the first one anew.
        m_shown = 0;
        // The factory captures the fixture and reads m_actions at showing time; the actions in
        // turn often hold references to locals of the test, so those locals must live until the
        // run ends.
        SetDlgWindowFactory([this](TDlgRep &rep, TDlgController &controller) {
            auto window = std::make_unique<TDlgMemoryWindow>(rep, &controller);
            window->OnShow = [this, &controller](TDlgMemoryWindow &w) {
                // Counts showings beyond the scripted actions too, which is why m_shown can exceed
                // m_actions.size() and serve as the total number of showings.
                const std::size_t n = m_shown++;
                if (n < m_actions.size())
                    m_actions[n](w, controller);
            };
            return window;
        });
    }

    // Runs the text and fills the Outcome inside the callback, where the run object is at hand.
    // Pass inspect for anything the Outcome doesn't copy, such as pages or cells; pointers taken
    // there must not be used after run() returns.
    Outcome run(const std::string &text, const std::function<void(TRF &)> &inspect = {})
    {
        Outcome outcome;
        // Owned here and freed on return, so the run's objects can't be handed out to the caller.
        std::unique_ptr<TReports> reports;
        outcome.done = RunReportByKey(
            toAnsi(QString::fromUtf8(text)), reports,
            [&outcome](const AnsiString &message) { outcome.messages.append(fromAnsi(message)); },
            &m_procs,
            [&](TRF &run) {
                for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
                    const TDef &def = *run.Pars->Defs.GetItem(i);
                    if (def.VarKind != vkSystem)
                        outcome.vars[def.Name] = def.Value;
                }
                for (int i = 0; i < run.Pars->Errs.Count(); ++i)
                    outcome.errors.push_back(int(run.Pars->Errs.GetItem(i).Code));
                outcome.stopRequested = run.StopRequested;
                outcome.pauseTime = run.PauseTime;
                // Called last, after the copying, so what inspect does to the run no longer
                // changes the Outcome.
                if (inspect)
                    inspect(run);
            });
        return outcome;
    }
    // Returns "?" for an undeclared variable and "" for one declared but empty. Tests rely on the
    // difference: a VAR key declares its variable even when the dialog delivers nothing.
    static std::string var(const Outcome &outcome, const std::string &name)
    {
        const auto it = outcome.vars.find(name);
        return it == outcome.vars.end() ? "?" : it->second;
    }

    TKeyProcArray m_procs {};
    QTemporaryDir m_dir;
    std::vector<UserAction> m_actions;
    std::size_t m_shown = 0;
};

// --- model

TEST(VornDlgModel, PagesAreReusedForTheSameDialogAndCutForAnother)
{
    // Follows one list of pages through going on, going back and branching off. The current index
    // names the page the run stands on, and NextPage() works on the place after it.
    TDlgMems mems;
    TDlgMem &a = mems.NextPage(10, true);
    a.Values.Set(1, "kept");
    mems.NextPage(20, true);
    mems.NextPage(30, true);
    ASSERT_EQ(mems.Count(), 3);
    std::int32_t pos = -1;
    // Back from the third page reaches the second.
    ASSERT_TRUE(mems.GoBack(pos));
    // GoBack() gives the id of the page to return to but sets the index to the one before it. From
    // pages 10, 20, 30 it yields 20 and index 0, so that the following NextPage(20) lands on index
    // 1 again.
    EXPECT_EQ(pos, 20);
    EXPECT_FALSE(mems.Forward);
    EXPECT_EQ(mems.CurrentIndex, 0);
    EXPECT_EQ(mems.NextPage(20, true).PageId, 20);
    // The id asked for equals the id already at index 1, so the page is taken again with its
    // values and page 30 behind it stays.
    EXPECT_TRUE(mems.Revisit);
    EXPECT_EQ(mems.Count(), 3);
    // Another dialog at the third place drops what came after it.
    mems.CurrentIndex = 0;
    // From index 0 the next place is index 1, which holds 20. As 25 differs, pages 20 and 30 go
    // and only 10 and 25 are left, while the value kept on page 10 survives.
    mems.NextPage(25, true);
    EXPECT_FALSE(mems.Revisit);
    EXPECT_EQ(mems.Count(), 2);
    EXPECT_EQ(mems.Page(0)->Values.Find(1)->Value, "kept");
}

TEST(VornDlgModel, BackSkipsShowAndGoAndUnshownPages)
{
    // Lists the pages before the current one; going back looks from the nearest to the farthest
    // for a page that was shown and does not belong to the show-and-go kind.
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, bool>> earlier; // kind, shown
        int expected; // page id reached, -1 none
    };
    const Case cases[] = {
        {"first page", {}, -1},
        {"plain", {{skShowModal, true}}, 0},
        {"show and go skipped", {{skShowModal, true}, {skShowAndGo, true}}, 0},
        {"unshown skipped", {{skOkAndExit, true}, {skShowModal, false}}, 0},
        {"only skipped ones", {{skShowAndGo, true}, {skShowModal, false}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDlgMems mems;
        // The loop index serves as page id, so the expected value of a case is simply the position
        // in its list.
        for (std::size_t i = 0; i < c.earlier.size(); ++i)
            mems.NextPage(int(i), c.earlier[i].second).Kind = c.earlier[i].first;
        mems.NextPage(99, true);
        // Has to start at -1, because a refused GoBack() is expected to leave the position at -1.
        std::int32_t pos = -1;
        EXPECT_EQ(mems.GoBack(pos), c.expected >= 0);
        EXPECT_EQ(pos, c.expected);
    }
}

TEST(VornDlgModel, ButtonsByKind)
{
    // The buttons expected for a page, in order from left to right, as decided by its kind and its
    // last flag.
    struct Case
    {
        int kind;
        bool last;
        std::vector<std::pair<TButType, QString>> buttons;
    };
    const QString back = u"<< Назад"_qs, next = u"Далее >>"_qs, exit = u"Выход"_qs;
    // The last flag renames the forward button only in the skShowModal row, from "Далее >>" to
    // "Готово"; the skOkAndForward row is last as well and still reads "Ok". The show-and-go kind
    // has no buttons at all.
    const Case cases[] = {
        {skShowModal, false, {{buttBack, back}, {buttForward, next}, {buttClose, exit}}},
        {skShowModal, true, {{buttBack, back}, {buttForward, u"Готово"_qs}, {buttClose, exit}}},
        {skShowAndGo, false, {}},
        {skKeepAfterShow, false, {{buttBack, back}, {buttForward, next}, {buttClose, exit}}},
        {skOkAndBack, false, {{buttBack, u"Ok"_qs}}},
        {skOkAndForward, true, {{buttForward, u"Ok"_qs}}},
        {skOkAndExit, false, {{buttClose, u"Ok"_qs}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TDlgMem page;
        page.Kind = c.kind;
        page.Last = c.last;
        const std::vector<TDlgButton> made = DlgButtonsFor(page);
        // Stops the test on a differing count, since the loop below indexes both lists together.
        ASSERT_EQ(made.size(), c.buttons.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].ButtonType, c.buttons[i].first);
            EXPECT_EQ(fromAnsi(made[i].Caption), c.buttons[i].second);
            // The wider gap of 13 belongs to the close button, wherever it stands; the others have
            // 5.
            EXPECT_EQ(made[i].GapRight, made[i].ButtonType == buttClose ? 13 : 5);
        }
    }
}

TEST(VornDlgModel, ListsNeverGrowPastTheirCapacity)
{
    // Each list gets more entries than it holds: 300 for a limit of 256, 10005 for 10000 and 12
    // for 10. The surplus is dropped without an error.
    TDlgCell cell(dckEdit, 0, TAStyle());
    for (int i = 0; i < 300; ++i) {
        cell.MayList.Add(std::to_string(i));
        cell.Replaces.Add({"a", "b"});
    }
    for (int i = 0; i < 10005; ++i)
        cell.Items.Add({std::to_string(i), "n"});
    for (int i = 0; i < 12; ++i)
        cell.VarFields.Add({"v", "f"});
    EXPECT_EQ(cell.MayList.Count(), 256);
    EXPECT_EQ(cell.Replaces.Count(), 256);
    EXPECT_EQ(cell.Items.Count(), 10000);
    EXPECT_EQ(cell.VarFields.Count(), 10);
    // NoMayList is still empty and MayList is full, so the first Add is meant to succeed and the
    // second to be refused. The second is only tried if the first returned true.
    EXPECT_FALSE(cell.NoMayList.Add("x") && cell.MayList.Add("x"));
}

TEST(VornDlgModel, CheckListAlternativeParts)
{
    // An alternative is written as true value, false value, variable and default, parted by
    // semicolons; missing parts are empty.
    struct Case
    {
        const char *value;
        const char *trueValue, *falseValue, *variable, *def;
        bool checkedByDefault;
    };
    // With no default given the false value takes its place: "1;0;A" starts with "0" and is
    // unchecked, while "1;0;A;1" starts with "1" and is checked. A backslash keeps a semicolon
    // inside a part, so the last row has the true value "a;b" and the false value "c".
    const Case cases[] = {
        {"1;0;A", "1", "0", "A", "0", false},
        {"1;0;A;1", "1", "0", "A", "1", true},
        {"x;;;", "x", "", "", "", false},
        {"x;;;x", "x", "", "", "x", true},
        {"Y", "Y", "", "", "", false},
        {"a\\;b;c", "a;b", "c", "", "c", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const TDlgCheckParts parts = DlgCheckParts(c.value);
        EXPECT_EQ(parts.TrueValue, c.trueValue);
        EXPECT_EQ(parts.FalseValue, c.falseValue);
        EXPECT_EQ(parts.Variable, c.variable);
        EXPECT_EQ(parts.Default, c.def);
        EXPECT_EQ(DlgCheckedByValue(parts, parts.Default), c.checkedByDefault);
    }
    // A "1" checks unless "1" is the false value.
    EXPECT_TRUE(DlgCheckedByValue(DlgCheckParts("a;b"), "1"));
    // Here "1" is the false value of "0;1", and that match goes before the general meaning of "1"
    // as checked.
    EXPECT_FALSE(DlgCheckedByValue(DlgCheckParts("0;1"), "1"));
}

TEST(VornDlgHistoryKeys, PartsStayOneKey)
{
    // The third argument names the item; the fourth is used only when the third is empty.
    EXPECT_EQ(DlgHistoryItemKey("rep.key", 12, "X", "Y"),
        "Software\\Tellmar\\KIVVorn\\DefHistory\\rep.key\\12\\X");
    EXPECT_EQ(DlgHistoryItemKey("rep.key", 12, "", "Y"),
        "Software\\Tellmar\\KIVVorn\\DefHistory\\rep.key\\12\\Y");
    // Without any name for the item, or without a report name as in the next check, there is no
    // key, and the empty string says so.
    EXPECT_EQ(DlgHistoryItemKey("rep.key", 12, "", ""), "");
    EXPECT_EQ(DlgHistoryItemKey("", 12, "X", ""), "");
    // Outside text cannot climb out of its key or into another one.
    EXPECT_EQ(DlgHistoryItemKey("a\\..\\b", 1, "x\\y%", ""),
        "Software\\Tellmar\\KIVVorn\\DefHistory\\a%5C..%5Cb\\1\\x%5Cy%25");
}

// Every byte of a name keeps the form the remembered values are stored under: code page 1251
// text (Cyrillic, the unassigned 0x98) as it is, "\", "%" and control bytes as "%XX".
TEST(VornDlgHistoryKeys, EveryByteKeepsItsStoredForm)
{
    const AnsiString root = "Software\\Tellmar\\KIVVorn\\DefHistory\\";
    const struct
    {
        const char *name;
        // The row with control bytes passes a length of 5 for its variable, because the name holds
        // a zero byte at which a plain C string would end.
        AnsiString report, variable, key;
    } cases[] {
        {"Cyrillic and blanks", "\xCE\xF2\xF7\xB8\xF2 1.key", "\xC8\xEC\xFF \xA8",
            root + "\xCE\xF2\xF7\xB8\xF2 1.key\\3\\\xC8\xEC\xFF \xA8"},
        {"controls", "r\tq", AnsiString("a\x01\x1F\0b", 5), root + "r%09q\\3\\a%01%1F%00b"},
        {"escapes as text", "%5C.key", "%25", root + "%255C.key\\3\\%2525"},
        {"bytes beyond the letters", "\x98\x7F\xFF", "\x80", root + "\x98\x7F\xFF\\3\\\x80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DlgHistoryItemKey(c.report, 3, c.variable, ""), c.key);
    }
    // Goes through every byte value, the zero byte included: as a string of length 1 it is not an
    // empty name and becomes "%00".
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char b = char(byte);
        AnsiString stored(1, b);
        // Compares the int and not the char: where char is signed, bytes from 0x80 up are negative
        // and would wrongly count as control bytes.
        if (byte < 0x20 || b == '\\' || b == '%') {
            const char hex[] = "0123456789ABCDEF";
            // Two upper-case hex digits, high half first: the backslash 0x5C gives "%5C" and the
            // percent sign 0x25 gives "%25". Escaping the percent sign itself keeps a name that
            // already contains "%5C" apart from one with a backslash.
            stored = AnsiString("%") + hex[byte >> 4] + hex[byte & 0xF];
        }
        EXPECT_EQ(DlgHistoryItemKey("r", 3, AnsiString(1, b), ""), root + "r\\3\\" + stored);
    }
}

// --- keys over a run

TEST_F(VornDlg, TypeWordsAndTheirError)
{
    struct Case
    {
        const char *word;
        int type;
        bool error;
    };
    // The last row is an unknown word: it raises error 21 and the item has type 6, the same as for
    // Float. The words are not bound to one letter case, as "time" shows.
    const Case cases[]
        = {{"Date", 9, false}, {"DateTime", 11, false}, {"time", 10, false}, {"Float", 6, false},
            {"Integer", 3, false}, {"Boolean", 5, false}, {"String", 1, false}, {"Str", 6, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        // Stays -1 if there is no dialog or no current item, which matches none of the expected
        // types.
        int type = -1;
        const Outcome o = run(std::string("-DIALOG EDIT TYPE ") + c.word, [&](TRF &r) {
            type = r.Dialog && r.Dialog->CurrentCell ? r.Dialog->CurrentCell->ValueType : -1;
        });
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(o.errors, c.error ? std::vector<int> {21} : std::vector<int> {});
    }
}

TEST_F(VornDlg, ItemKeysFillTheItem)
{
    const TDlgCell *cell = nullptr;
    std::unique_ptr<TDlgCell> copy;
    // Sets nearly every item key once in one text, some twice, so that the checks below also show
    // which repeated keys replace and which gather. There is no SHOW, so the item is still the
    // current one when it is read.
    const Outcome o = run("-DIALOG COMBOBOX VAR V CAPPLACE \" Right \" MODE Edit BORDER Single "
                          "RESTOREVAL OnlyBack MAY 1,2 MAY 3 NOMAY a\\,b,c ALIGN Left,RelBase "
                          "OPENFILE On OPENTYPE Save OPENRESULT FileText OPTION readonly "
                          "OPTION Foo OPTION OverwritePrompt LOOKUPLISTID L PARAMS @a=@b "
                          "FIELDS K N ITEM 1 One > 2 Two ITEMINDEX 7 DISABLES 1;2",
        [&](TRF &r) {
            ASSERT_TRUE(r.Dialog);
            cell = r.Dialog->CurrentCell;
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->Kind, dckComboBox);
            // The quoted word comes with blanks around it and is still recognised.
            EXPECT_EQ(cell->CapPlace, 2);
            EXPECT_EQ(cell->Mode, 1);
            EXPECT_EQ(cell->Border, 2);
            EXPECT_EQ(cell->RestoreVal, 1);
            // The second MAY replaces the list of the first: of "1,2" and "3" only "3" is left.
            ASSERT_EQ(cell->MayList.Count(), 1);
            EXPECT_EQ(cell->MayList[0], "3");
            // The escaped comma belongs to the text, so "a\,b,c" makes two entries, "a,b" and "c".
            ASSERT_EQ(cell->NoMayList.Count(), 2);
            EXPECT_EQ(cell->NoMayList[0], "a,b");
            EXPECT_EQ(cell->Align, 2); // one word, no setting
            EXPECT_TRUE(cell->RelBase);
            EXPECT_TRUE(cell->ButtonShown);
            EXPECT_FALSE(cell->OpenIsOpen);
            EXPECT_EQ(cell->OpenResult, 5);
            // Repeated OPTION keys gather their bits, unlike MAY. The unknown word Foo between
            // them adds none, and it doesn't stop the keys after it.
            EXPECT_EQ(cell->OpenOptions, 0b11u);
            EXPECT_EQ(cell->LookupListID, "L");
            // The "@" signs of the key text arrive as "%".
            EXPECT_EQ(cell->LookupParams, "%a=%b");
            EXPECT_EQ(cell->LookupNameField, "N");
            // The ">" parts two alternatives within one ITEM key: 1 with One, and 2 with Two.
            ASSERT_EQ(cell->Items.Count(), 2);
            EXPECT_EQ(cell->Items[1].second, "Two");
            // Stored as written, though there are only two alternatives; the key doesn't check the
            // range.
            EXPECT_EQ(cell->ItemIndex, 7);
            // DISABLES shares its list with ENABLES; the flag checked next tells which of the two
            // meanings the list has.
            EXPECT_EQ(cell->EnablesList, "1;2");
            EXPECT_FALSE(cell->EnablesAreEnabled);
        });
    EXPECT_TRUE(o.done);
    // VAR declares its variable at once.
    EXPECT_EQ(var(o, "V"), "");
}

TEST_F(VornDlg, FormReachesThePageAtItsEndAndTheNextPageInheritsIt)
{
    // Copies, as the pages belong to the run and can't be read once run() is back.
    TAStyle first, second;
    int itemCapColor = 0;
    run("-DIALOGSHOWING Off -DIALOG FORM STYLE Default CAP Title MARGTOP 7 CAPCOLOR Red "
        "SHOW -DIALOG EDIT SHOW",
        [&](TRF &r) {
            ASSERT_TRUE(r.DlgMems);
            ASSERT_EQ(r.DlgMems->Count(), 2);
            first = r.DlgMems->Page(0)->Style;
            second = r.DlgMems->Page(1)->Style;
        });
    EXPECT_EQ(first.BorderStyle, 3);
    EXPECT_EQ(first.HeaderHeight, 20);
    EXPECT_FALSE(first.Coloured);
    // The style preset fills this colour in although the text doesn't name it; the second run
    // below finds the same number with no STYLE key.
    EXPECT_EQ(first.HeaderColor, 0xA88C39);
    EXPECT_TRUE(first.CaptionSet);
    EXPECT_EQ(first.Caption, "Title");
    EXPECT_EQ(first.MargTop, 7);
    // The second dialog has no FORM part at all, so its caption, margin and border can only come
    // from the page before it.
    EXPECT_EQ(second.Caption, "Title");
    EXPECT_EQ(second.MargTop, 7);
    EXPECT_EQ(second.BorderStyle, 3);
    EXPECT_EQ(second.CapColor, first.CapColor);
    // The EDIT key ends the FORM part, and this alone must bring the style to the page: the text
    // has no SHOW. The form's caption colour of 255 also becomes the colour of the item created
    // after it.
    run("-DIALOG FORM CAPCOLOR 255 EDIT", [&](TRF &r) {
        itemCapColor = r.Dialog->CurrentCell->CapColor;
        EXPECT_EQ(r.DlgMems->Page(0)->Style.MargLeft, 30);
        EXPECT_EQ(r.DlgMems->Page(0)->Style.HeaderColor, 0xA88C39);
    });
    EXPECT_EQ(itemCapColor, 255);
}

TEST_F(VornDlg, ItemKeysAfterCloseOrShowDoNothing)
{
    // Keys that come after CLOSE or SHOW must still take their arguments, or the following words
    // would be misread and -LET Z would not be reached. They must have no effect either, so VAR B
    // doesn't declare B.
    const char *texts[] = {
        "-DIALOG EDIT VAR A CLOSE EDIT VAR B DEF 1 ITEM 1 2 TABLE x y z -LET Z done",
        ("-DIALOGSHOWING Off -DIALOG EDIT VAR A SHOW EDIT VAR B DEF 1 RADIOGROUP ITEM a b -LET Z "
         "done"),
        "-DIALOG CLOSE FORM CAP x SHOW LAST KIND Ok_и_Выход -LET Z done",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const Outcome o = run(text);
        EXPECT_TRUE(o.done) << o.messages.join('|').toStdString();
        EXPECT_EQ(var(o, "Z"), "done");
        EXPECT_EQ(var(o, "B"), "?");
    }
}

// The upper libraries' part of a run: one report data set of the part, formats that name a field,
// and the part's line-break text.
class FakeExtension : public IRunExtension
{
public:
    // The vector is held by reference and belongs to the test, so it has to outlive the run that
    // owns this extension.
    explicit FakeExtension(TDataSet *partSet, std::vector<AnsiString> &lineBreaks)
        : m_partSet(partSet)
        , m_lineBreaks(lineBreaks)
    { }
    void ResetStep(TRF &, int, bool) override { }
    void Destroying(TRF &) override { }
    void JoinPages(TRF &) override { }
    // Returns the text that was set before, so a caller can put it back with a second call; both
    // calls are recorded in order.
    AnsiString ExchangeLineBreak(TRF &, const AnsiString &text) override
    {
        m_lineBreaks.push_back(text);
        AnsiString old = m_lineBreak;
        m_lineBreak = text;
        return old;
    }
    TDataSet *FindPartDataSet(TRF &, std::string_view alias) override
    {
        // The alias is compared in upper case, so "part" and "Part" both find the data set. Null
        // tells the caller that the alias is unknown.
        return m_partSet && StrUpper(alias) == "PART" ? m_partSet : nullptr;
    }
    std::function<AnsiString()> CompileRecordFormat(
        TRF &, const AnsiString &format, TDataSet &dataSet) override
    {
        TDataSet *set = &dataSet;
        const QString field = fromAnsi(format);
        // Looks the field up when called, not when compiled, so one compiled format gives the text
        // of whichever record is current. It holds the bare pointer and must not be called after
        // the data set is freed.
        return [set, field] { return toAnsi(set->FieldByName(field)->AsString()); };
    }

private:
    TDataSet *m_partSet;
    std::vector<AnsiString> &m_lineBreaks;
    // The starting value is what the first exchange hands back, so its return at the end can be
    // recognised in the record.
    AnsiString m_lineBreak = "<br>";
};

TEST_F(VornDlg, TableFillsAlternativesFromAReportDataSet)
{
    // Created without an owner, so the test frees it itself, and only after the run is over and
    // the factory has been reset.
    TMemDataSet *part = TMemDataSet::Create(nullptr);
    part->FieldDefs()->Add(u"CODE"_qs, ftString, 10);
    part->FieldDefs()->Add(u"NAME"_qs, ftString, 20);
    part->Open();
    part->AppendRecord({Variant(u"7"_qs), Variant(u"Seven"_qs)});
    part->AppendRecord({Variant(u"9"_qs), Variant(u"Nine"_qs)});
    std::vector<AnsiString> lineBreaks;
    SetRunExtensionFactory([&](TRF &) -> std::unique_ptr<IRunExtension> {
        return std::make_unique<FakeExtension>(part, lineBreaks);
    });
    std::vector<TDlgPair> items[3];
    // Three combo boxes try the cases: an alias in lower case, the same alias in another case with
    // one field used twice, and an unknown alias. The dialog has to be there still after SHOW,
    // since the callback reads its cells through r.Dialog.
    const Outcome o = run("-DIALOGSHOWING Off -DIALOG "
                          "COMBOBOX VAR A TABLE part CODE NAME ITEMINDEX 1 "
                          "COMBOBOX VAR B TABLE Part NAME NAME "
                          "COMBOBOX VAR C TABLE missing CODE NAME DEF x ITEM x X "
                          "SHOW KIND ОставлятьПослеДалее",
        [&](TRF &r) {
            for (int i = 0; i < 3; ++i) {
                const TDlgCell &cell = *r.Dialog->Cells.Cell(i);
                items[i].assign(cell.Items.begin(), cell.Items.end());
            }
        });
    // The factory refers to part and lineBreaks, locals of this test, so it must be gone before
    // either of them is.
    SetRunExtensionFactory(nullptr);
    part->Free();
    EXPECT_TRUE(o.done) << o.messages.join('|').toStdString();
    EXPECT_EQ(items[0], (std::vector<TDlgPair> {{"7", "Seven"}, {"9", "Nine"}}));
    EXPECT_EQ(items[1], (std::vector<TDlgPair> {{"Seven", "Seven"}, {"Nine", "Nine"}}));
    // An unknown alias passes over its formats: DEF and ITEM after it still apply.
    EXPECT_EQ(items[2], (std::vector<TDlgPair> {{"x", "X"}}));
    // ITEMINDEX counts from 0, so 1 picks the second record, whose CODE is 9.
    EXPECT_EQ(var(o, "A"), "9");
    EXPECT_EQ(var(o, "C"), "x");
}

TEST_F(VornDlg, TextItemsAreExpandedAsRichText)
{
    std::vector<AnsiString> lineBreaks;
    SetRunExtensionFactory([&](TRF &) -> std::unique_ptr<IRunExtension> {
        return std::make_unique<FakeExtension>(nullptr, lineBreaks);
    });
    // Appends the report format in force during the expansion, which makes a temporary switch of
    // RepFormat visible in the expanded text.
    SetFormatExpander(
        [](TRF &r, const AnsiString &text) { return text + "@" + std::to_string(r.RepFormat); });
    AnsiString caption, def, edit;
    int format = -1;
    run("-DIALOG TEXT CAP line EDIT CAP plain", [&](TRF &r) {
        const TDlgCell &text = *r.Dialog->Cells.Cell(0);
        caption = text.Caption;
        def = text.Def;
        edit = r.Dialog->Cells.Cell(1)->Caption;
        format = r.RepFormat;
    });
    SetRunExtensionFactory(nullptr);
    EXPECT_EQ(caption, "line@5");
    EXPECT_EQ(def, "line@5");
    // The EDIT caption is expanded under the run's own format, which also shows that the switch
    // made for the TEXT item has been undone.
    EXPECT_EQ(edit, "plain@" + std::to_string(format));
    // Without this difference the "@5" above would prove nothing about a switch.
    EXPECT_NE(format, 5);
    // "\par " for the expansion, then the part's own text back.
    EXPECT_EQ(lineBreaks, (std::vector<AnsiString> {"\\par ", "<br>"}));
}

// --- dialogs off: the Next button pressed by program

TEST_F(VornDlg, DialogsOffDeliverTheirValues)
{
    // Every case presses no button and shows no window; SHOW by itself has to work out the item's
    // value and write it to the variables.
    struct Case
    {
        const char *name;
        const char *items;
        // A "?" stands for a variable that must not exist: INVVAR declares D for a date item but
        // not for one without a type.
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // DEFTEST goes before DEF here, so 5 and 7 give 7. A matching REPLACE ends the matter and
    // RESULT is skipped: 1 becomes Yes, while 4 without a match becomes 8 by result*2. Text put
    // into RESULT stays data, even with quotes or an expression in it. An index of 9 in a group of
    // two takes the last alternative. A check list joins the true values of its checked rows with
    // ";", and "01" as DEFTEST leaves the first row off and checks the second.
    const Case cases[] = {
        {"edit", "EDIT VAR A DEF 5", {{"A", "5"}}},
        {"deftest", "EDIT VAR A DEF 5 DEFTEST 7", {{"A", "7"}}},
        {"replace", "EDIT VAR A DEF 1 REPLACE 1 Yes", {{"A", "Yes"}}},
        {"replace misses", "EDIT VAR A DEF 2 REPLACE 1 Yes", {{"A", "2"}}},
        {"result", "EDIT VAR A DEF 4 RESULT result*2", {{"A", "8"}}},
        {"result with replace", "EDIT VAR A DEF 1 REPLACE 1 Yes RESULT result*2", {{"A", "Yes"}}},
        {"typed text stays text", "EDIT VAR A DEF \"x'+'y\" RESULT \"result\"", {{"A", "x'+'y"}}},
        {"typed text inside a literal", "EDIT VAR A DEF \"'); x('\" RESULT \"'<result>'\"",
            {{"A", "<'); x('>"}}},
        {"typed code is no code", "EDIT VAR A DEF \"1+1\" RESULT \"result\"", {{"A", "1+1"}}},
        {"invvar date", "EDIT TYPE Date INVVAR D DEF 05.03.2024", {{"D", "2024.03.05"}}},
        {"invvar string", "EDIT INVVAR D DEF 05.03.2024", {{"D", "?"}}},
        {"invreplace", "EDIT TYPE Date INVVAR D DEF x INVREPLACE x none", {{"D", "none"}}},
        {"radio itemindex", "RADIOGROUP VAR R ITEM a A ITEM b B ITEMINDEX 1", {{"R", "b"}}},
        {"radio beyond", "RADIOGROUP VAR R ITEM a A ITEM b B ITEMINDEX 9", {{"R", "b"}}},
        {"radio empty", "RADIOGROUP VAR R ITEMINDEX 0", {{"R", ""}}},
        {"radio def", "RADIOGROUP VAR R ITEM a A ITEM b B DEF a", {{"R", "a"}}},
        {"combo list def unknown", "COMBOBOX VAR C ITEM a A DEF zz", {{"C", ""}}},
        {"combo edit", "COMBOBOX VAR C MODE Edit ITEM a A DEF zz", {{"C", "zz"}}},
        {"checklist variables", "CHECKLISTBOX VAR L ITEM 1;0;A;1 x ITEM 1;0;B y",
            {{"A", "1"}, {"B", "0"}, {"L", ""}}},
        {"checklist joined", "CHECKLISTBOX VAR L ITEM x;;;x x ITEM y;;; y ITEM z;;;z z",
            {{"L", "x;z"}}},
        {"checklist deftest", "CHECKLISTBOX VAR L ITEM x;;; x ITEM y;;; y DEFTEST 01",
            {{"L", "y"}}},
        {"quotes and percent", "EDIT VAR A DEF \"a'b;c%d\"", {{"A", "a'b;c%d"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o
            = run(std::string("-DIALOGSHOWING Off -DIALOG ") + c.items + " SHOW -LET Z end");
        EXPECT_TRUE(o.done) << o.messages.join('|').toStdString();
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(var(o, name), value) << name;
        // A key after the dialog must still be run; the value shows that the dialog neither
        // stopped nor derailed the text.
        EXPECT_EQ(var(o, "Z"), "end");
    }
}

TEST_F(VornDlg, WithoutNextNothingIsStored)
{
    struct Case
    {
        const char *show;
        const char *expected;
    };
    // Only the two cases that leave the dialog by Next deliver 5. In the others A is still
    // declared by VAR, so it is empty and not "?".
    const Case cases[] = {{"SHOW", "5"}, {"SHOW NOFORWARD", ""}, {"SHOW KIND Ok_и_Выход", ""},
        {"SHOW KIND Ok_и_Далее", "5"}, {"SHOW KIND ПоказатьНеОстанавливаясь", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.show);
        // Counts the values remembered on the page, which must agree with the variable: both are
        // written by Next or neither is. It is -1 if the run has no pages.
        int stored = -1;
        const Outcome o = run(std::string("-DIALOGSHOWING Off -DIALOG EDIT VAR A DEF 5 ") + c.show,
            [&](TRF &r) { stored = r.DlgMems ? r.DlgMems->Page(0)->Values.Count() : -1; });
        EXPECT_EQ(var(o, "A"), c.expected);
        EXPECT_EQ(stored, *c.expected ? 1 : 0);
        // Holds for the exit kind too: with dialogs off its button is not pressed, so the run is
        // not asked to stop.
        EXPECT_FALSE(o.stopRequested);
    }
}

// --- shown dialogs

TEST_F(VornDlg, ValidationColoursAndTheNextButton)
{
    // Valid decides the background and the Next button; red concerns only the text colour. The two
    // are separate: "-5" is valid and red, "5x" is invalid without red.
    struct Case
    {
        const char *item;
        const char *text;
        bool valid;
        bool red;
    };
    // MAY admits a text the type would refuse, and NOMAY refuses one it would take, in red.
    // Numbers below zero are red. For dates the first days of 1960 and 2020 are red, while
    // 02.01.1960 and 05.03.2019 between them are not.
    const Case cases[] = {
        {"TYPE Integer", "-5", true, true},
        {"TYPE Integer", "5", true, false},
        {"TYPE Integer", "5x", false, false},
        {"TYPE Integer MAY 5x", "5x", true, false},
        {"TYPE Integer NOMAY 5", "5", false, true},
        {"TYPE Float", "1.5", true, false},
        {"TYPE Float", "-0.5", true, true},
        {"TYPE Float", "x", false, false},
        {"TYPE Date", "05.03.2019", true, false},
        {"TYPE Date", "01.01.1960", true, true},
        {"TYPE Date", "02.01.1960", true, false},
        {"TYPE Date", "01.01.2020", true, true},
        {"TYPE Date", "zz", false, false},
        {"TYPE String", "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.text);
        // Starts as the opposite of the expected value, so the check fails if the action is never
        // called.
        bool nextEnabled = !c.valid;
        TDlgMemoryWindow::CellState state;
        showTo({[&](TDlgMemoryWindow &w, TDlgController &controller) {
            w.SetText(0, c.text);
            controller.ItemChanged(0);
            state = w.Cells[0];
            nextEnabled = controller.Rep.Button(buttForward)->Enabled;
            // Pressed in invalid cases too, to show that the controller itself refuses and not
            // only the look of the button.
            controller.PressButton(buttForward);
        }});
        int stored = -1;
        run(std::string("-DIALOG EDIT VAR A ") + c.item + " SHOW",
            [&](TRF &r) { stored = r.DlgMems->Page(0)->Values.Count(); });
        EXPECT_EQ(nextEnabled, c.valid);
        EXPECT_EQ(state.Background, c.valid ? kDlgValidColor : kDlgInvalidColor);
        EXPECT_EQ(state.TextColor, c.red ? kDlgRedText : kDlgNoColor);
        // An invalid value keeps Next disabled: pressing it stores nothing.
        EXPECT_EQ(stored, c.valid ? 1 : 0);
    }
}

TEST_F(VornDlg, DateEntryIsCompletedOnLeavingAndHinted)
{
    AnsiString text, hint;
    showTo({[&](TDlgMemoryWindow &w, TDlgController &controller) {
        // Day and month only. Leaving the item adds the year from DEFDATE 01.01.2024 and pads to
        // two digits, giving 05.03.2024.
        w.SetText(0, "5.3");
        controller.ItemLeft(0);
        text = w.Text(0);
        hint = w.Cells[0].HintText;
        controller.PressButton(buttForward);
    }});
    const Outcome o = run("-DIALOG EDIT TYPE Date DEFDATE 01.01.2024 INVVAR D SHOW");
    EXPECT_EQ(text, "05.03.2024");
    EXPECT_EQ(fromAnsi(hint), u"05.03.2024 (март, вторник)"_qs);
    // INVVAR receives the date with the year first, so 05.03.2024 becomes 2024.03.05.
    EXPECT_EQ(var(o, "D"), "2024.03.05");
    // The dialog was really shown, so a pause was recorded in place of the starting -1.
    EXPECT_GE(o.pauseTime, 0);
}

TEST_F(VornDlg, BackRunsTheKeysBetweenTheDialogsAgainAndRestoresValues)
{
    // Collects the text each of the four showings starts with: first dialog, second, first again,
    // second again.
    std::vector<AnsiString> seen;
    showTo({
        [&](TDlgMemoryWindow &w, TDlgController &c) {
            seen.push_back(w.Text(0));
            w.SetText(0, "typed");
            c.PressButton(buttForward);
        },
        [&](TDlgMemoryWindow &w, TDlgController &c) {
            seen.push_back(w.Text(0));
            w.SetText(0, "second");
            // Backspace with the first modifier flag acts as Back. The text typed just before it
            // is kept as well, though Next was not pressed; the fourth showing finds it.
            c.KeyDown(TDlgKey::Backspace, {true, false});
        },
        [&](TDlgMemoryWindow &w, TDlgController &c) {
            seen.push_back(w.Text(0));
            c.PressButton(buttForward);
        },
        [&](TDlgMemoryWindow &w, TDlgController &c) {
            seen.push_back(w.Text(0));
            c.PressButton(buttForward);
        },
    });
    const Outcome o = run("-SET N 0 -DIALOG EDIT VAR A DEF d1 SHOW -SET N \"%N+1\" "
                          "-DIALOG EDIT VAR B DEF d2 SHOW");
    EXPECT_TRUE(o.done);
    // Back restores the first page; Next then restores the second (RESTOREVAL Always).
    EXPECT_EQ(seen, (std::vector<AnsiString> {"d1", "d2", "typed", "second"}));
    // Going back returns to the first dialog and not to the start: -SET N 0 is not repeated, but
    // the addition between the dialogs runs twice, from 0 to 1 and then to 2.
    EXPECT_EQ(var(o, "N"), "2");
    EXPECT_EQ(var(o, "A"), "typed");
    EXPECT_EQ(var(o, "B"), "second");
}

TEST_F(VornDlg, RestoreValModes)
{
    struct Case
    {
        const char *mode;
        const char *afterBack;
    };
    // What counts is how the page is reached again. The test arrives by Back, so Always and
    // OnlyBack restore the typed text, while OnlyForward and No start from DEF.
    const Case cases[]
        = {{"Always", "typed"}, {"OnlyBack", "typed"}, {"OnlyForward", "d1"}, {"No", "d1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        AnsiString afterBack;
        showTo({
            [](TDlgMemoryWindow &w, TDlgController &ctl) {
                w.SetText(0, "typed");
                ctl.PressButton(buttForward);
            },
            [](TDlgMemoryWindow &, TDlgController &ctl) { ctl.PressButton(buttBack); },
            [&](TDlgMemoryWindow &w, TDlgController &ctl) {
                afterBack = w.Text(0);
                ctl.PressButton(buttClose);
            },
        });
        const Outcome o = run(std::string("-DIALOG EDIT VAR A DEF d1 RESTOREVAL ") + c.mode
            + " SHOW -DIALOG EDIT SHOW -LET Z end");
        EXPECT_EQ(afterBack, c.afterBack);
        // The third showing presses the close button, which asks the run to stop, so -LET Z is not
        // carried out and Z stays undeclared.
        EXPECT_TRUE(o.stopRequested);
        EXPECT_EQ(var(o, "Z"), "?");
    }
}

TEST_F(VornDlg, BackIsRefusedWhereItMayNotGo)
{
    struct Case
    {
        const char *text;
        bool allowed; // on the last dialog
        std::size_t lastDialog; // its first showing
        // Counts calls of OnShow. A show-and-go window makes none, so in the last case the second
        // dialog is showing 0 and the total is 1.
        std::size_t shows;
    };
    // Each of the first four showings tries Back and then Next; later ones press nothing, so
    // Back then Next twice over makes six showings.
    const Case cases[] = {
        {"-DIALOG EDIT SHOW", false, 0, 1},
        {"-DIALOG EDIT SHOW -DIALOG EDIT SHOW", true, 1, 6},
        {"-DIALOG EDIT SHOW -DIALOG EDIT SHOW NOBACK", false, 1, 2},
        {"-DIALOG EDIT SHOW LAST -DIALOG EDIT SHOW", false, 1, 2},
        {"-DIALOG EDIT SHOW LAST -DIALOG EDIT SHOW BACK", true, 1, 6},
        {"-DIALOG EDIT SHOW KIND ПоказатьНеОстанавливаясь -DIALOG EDIT SHOW", false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<bool> backEnabled;
        const UserAction next = [&](TDlgMemoryWindow &w, TDlgController &ctl) {
            backEnabled.push_back(ctl.Rep.Button(buttBack)->Enabled);
            // Left with the second modifier flag is another way to press Back. It goes through the
            // keyboard so that the refusal is tested there and not only in the button's state.
            ctl.KeyDown(TDlgKey::Left, {false, true});
            // A refused Back leaves the window open; then Next goes on.
            if (w.Visible)
                ctl.PressButton(buttForward);
        };
        showTo({next, next, next, next});
        const Outcome o = run(c.text);
        // Showings five and six are closed with nothing pressed, and the run must still come to
        // its end.
        EXPECT_TRUE(o.done);
        // Guards the index below, because a run with too few showings would read past the end.
        ASSERT_GT(backEnabled.size(), c.lastDialog);
        EXPECT_EQ(backEnabled[c.lastDialog], c.allowed);
        EXPECT_EQ(m_shown, c.shows);
    }
}

TEST_F(VornDlg, HistoryIsKeptAcrossRunsWhileDialogsAreShown)
{
    // The history belongs to the file holding the dialog.
    const auto report = [this](const std::string &name, const std::string &text) {
        // Writes the text to a file below the temporary directory and returns the key that runs
        // it, with the path in quotes. A later call with the same name replaces the file.
        QFile file(m_dir.filePath(QString::fromStdString(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.c_str());
        file.close();
        return "-PARAMFILE \"" + file.fileName().toStdString() + "\"";
    };
    const std::string items = "-DIALOG EDIT VAR A DEF 1 DEFHISTORY On "
                              "COMBOBOX VAR C ITEM a A ITEM b B ITEMINDEX 0 DEFHISTORY On ";
    // One text used for two runs, so the second can differ from the first only through the
    // history.
    const std::string text = report("rep.key", items + "SHOW");
    std::vector<std::pair<AnsiString, AnsiString>> starts;
    // Makes an action that first notes the starting values and then changes them. An empty text or
    // an index of -1 leaves that item as it is. Text and index are captured by value, since the
    // parameters are gone when the action is called.
    auto user = [&](const AnsiString &typed, int choice) -> UserAction {
        return [&starts, typed, choice](TDlgMemoryWindow &w, TDlgController &c) {
            starts.emplace_back(w.Text(0), c.ItemValue(1));
            if (!typed.empty())
                w.SetText(0, typed);
            if (choice >= 0)
                w.SetSelected(1, choice);
            c.PressButton(buttForward);
        };
    };
    // The first showing starts from DEF and ITEMINDEX with 1 and a, and leaves 7 and b for the
    // next run.
    showTo({user("7", 1)});
    run(text);
    showTo({user("", -1)});
    Outcome o = run(text);
    EXPECT_EQ(var(o, "A"), "7");
    EXPECT_EQ(var(o, "C"), "b");
    // Dialogs off: the test values are used and the history stays.
    o = run("-DIALOGSHOWING Off " + report("rep.key", items + "DEFTEST 9 SHOW"));
    // DEFTEST follows the combo box and so belongs to C; the remembered b is passed over in favour
    // of 9. The run after this one still finds 7 and b, so nothing was written.
    EXPECT_EQ(var(o, "C"), "9");
    // Another file of the same name elsewhere shares it; another name does not.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("other")));
    showTo({user("", -1)});
    o = run(report("other/rep.key", items + "SHOW"));
    EXPECT_EQ(var(o, "A"), "7");
    showTo({user("", -1)});
    o = run(report("else.key", items + "SHOW"));
    EXPECT_EQ(var(o, "A"), "1");
    // Four showings, as the run with dialogs off doesn't show anything and adds no entry.
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0], (std::pair<AnsiString, AnsiString>("1", "a")));
    EXPECT_EQ(starts[1], (std::pair<AnsiString, AnsiString>("7", "b")));
    EXPECT_EQ(starts[2], (std::pair<AnsiString, AnsiString>("7", "b")));
    // Clearing the item's value brings DEF back; the other item keeps its own.
    showTo({user("", -1)});
    // Clears the history of A alone. Pressing Next afterwards leaves b remembered for C, so the
    // last run below still has something to clear.
    o = run(report("rep.key",
        "-DIALOG EDIT VAR A DEF 1 DEFHISTORY On DEFHISTORYCLEAR Cell "
        "COMBOBOX VAR C ITEM a A ITEM b B ITEMINDEX 0 DEFHISTORY On SHOW"));
    EXPECT_EQ(var(o, "A"), "1");
    EXPECT_EQ(var(o, "C"), "b");
    showTo({user("", -1)});
    o = run(report("rep.key",
        "-DIALOG EDIT DEFHISTORYCLEAR All VAR A DEF 1 DEFHISTORY On "
        "COMBOBOX VAR C ITEM a A ITEM b B ITEMINDEX 0 DEFHISTORY On SHOW"));
    // All also covers the combo box, though the key stands in the EDIT item before it: C falls
    // back to ITEMINDEX 0.
    EXPECT_EQ(var(o, "C"), "a");
}

TEST_F(VornDlg, AHistoryStoreThatCannotBeOpenedKeepsNothing)
{
    const QString folder = m_dir.filePath(QStringLiteral("folder"));
    // A directory stands where the store file is expected, so opening it as a file must fail.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Has to be a named local: it stays in force until the end of the test and so spans the run
    // below.
    const kivtest::ScopedUserRegistry unreadable(folder);
    showTo({[](TDlgMemoryWindow &w, TDlgController &c) {
        w.SetText(0, "7");
        c.PressButton(buttForward);
    }});
    const Outcome o = run("-DIALOG EDIT VAR A DEF 1 DEFHISTORY On SHOW -LET Z end");
    EXPECT_TRUE(o.done);
    EXPECT_EQ(var(o, "A"), "7");
    EXPECT_EQ(var(o, "Z"), "end");
}

TEST_F(VornDlg, RulesEvaluateAllConditionsFirst)
{
    struct Case
    {
        const char *name;
        const char *rules;
        const char *expected;
    };
    // Actions are applied in the order of the rules, so the later of two fired rules sets the
    // final value. WHENELSE after a fired WHEN does nothing, and after a failed one it sets e.
    // Placed first, it is overruled by a later WHEN that fires. An unknown target leaves T at its
    // DEF.
    const Case cases[] = {
        {"both fire, later wins", "WHEN 1=1 SETVAL T a WHEN 2=2 SETVAL T b", "b"},
        {"else first always fires", "WHENELSE SETVAL T e WHEN 1=1 SETVAL T w", "w"},
        {"else first alone", "WHENELSE SETVAL T e WHEN 1=0 SETVAL T w", "e"},
        {"else last after a fired rule", "WHEN 1=1 SETVAL T w WHENELSE SETVAL T e", "w"},
        {"else last alone", "WHEN 1=0 SETVAL T w WHENELSE SETVAL T e", "e"},
        {"unknown target", "WHEN 1=1 SETVAL Nobody x", "start"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString shown;
        showTo({[&](TDlgMemoryWindow &w, TDlgController &ctl) {
            // Read before the user has touched anything: the rules of ONCHANGE are already applied
            // when the dialog is shown, and they override DEF.
            shown = w.Text(1);
            ctl.PressButton(buttForward);
        }});
        const Outcome o = run(
            std::string("-DIALOG EDIT VAR S ONCHANGE ") + c.rules + " EDIT VAR T DEF start SHOW");
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(var(o, "T"), c.expected);
    }
}

TEST_F(VornDlg, RulesEnableItemsAndAlternatives)
{
    // Copies of the cell states at the showing. Index 0 is the item S that carries the rules.
    TDlgMemoryWindow::CellState radio, list, edit;
    showTo({[&](TDlgMemoryWindow &w, TDlgController &ctl) {
        radio = w.Cells[1];
        list = w.Cells[2];
        edit = w.Cells[3];
        ctl.PressButton(buttForward);
    }});
    const Outcome o = run("-DIALOG EDIT VAR S ONCHANGE WHEN 1=1 SETENABLES R A;B "
                          "SETVAL X 1 SETENABLE Y Off SETENABLE E Off "
                          "RADIOGROUP VAR R ITEM A a ITEM B b ITEM C c DISABLES A;B;C "
                          "CHECKLISTBOX ITEM 1;0;X x ITEM 1;0;Y y ENABLES Q "
                          "EDIT VAR E SHOW");
    // DISABLES turns off A, B and C at first, and SETENABLES then allows A and B, so only C
    // remains off.
    EXPECT_EQ(radio.AlternativeEnabled, (std::vector<bool> {true, true, false}));
    // SETVAL finds the row through its own variable X, not through a variable of the list, and
    // checks it.
    EXPECT_EQ(list.Checked, (std::vector<bool> {true, false}));
    // ENABLES names only Q, which is no row here, so both rows are off. The values still count:
    // the disabled rows deliver X as 1 and Y as 0.
    EXPECT_EQ(list.AlternativeEnabled, (std::vector<bool> {false, false}));
    EXPECT_FALSE(edit.Enabled);
    EXPECT_EQ(var(o, "X"), "1");
    EXPECT_EQ(var(o, "Y"), "0");
}

TEST_F(VornDlg, RulesDoNotOverwriteRestoredValues)
{
    AnsiString restored;
    showTo({
        [](TDlgMemoryWindow &w, TDlgController &ctl) {
            w.SetText(1, "mine");
            ctl.PressButton(buttForward);
        },
        [](TDlgMemoryWindow &, TDlgController &ctl) { ctl.PressButton(buttBack); },
        [&](TDlgMemoryWindow &w, TDlgController &ctl) {
            // The rule applies at every new start of the page, but a value brought back by Back
            // must win over it; otherwise "rule" would replace "mine".
            restored = w.Text(1);
            ctl.PressButton(buttForward);
        },
        [](TDlgMemoryWindow &, TDlgController &ctl) { ctl.PressButton(buttForward); },
    });
    const Outcome o = run("-DIALOG EDIT VAR S ONCHANGE WHEN 1=1 SETVAL T rule "
                          "EDIT VAR T SHOW -DIALOG EDIT SHOW");
    EXPECT_EQ(restored, "mine");
    EXPECT_EQ(var(o, "T"), "mine");
}

TEST_F(VornDlg, KeyboardMovesTheFocusAndPressesButtons)
{
    // One list for the whole walk. The items are 0 text, 1 float edit, 2 disabled edit and 3 combo
    // box, so only 1 and 3 can take the focus.
    std::vector<int> focus;
    showTo({[&](TDlgMemoryWindow &w, TDlgController &c) {
        focus.push_back(w.FocusedCell); // the focus step: the first input item
        c.KeyDown(TDlgKey::Down, {});
        focus.push_back(w.FocusedCell); // the disabled edit is passed over
        EXPECT_TRUE(c.KeyDown(TDlgKey::F7, {})); // swallowed in a combo box
        EXPECT_FALSE(c.KeyDown(TDlgKey::Down, {})); // left to the combo box
        // Put back on the first input item so that Up has to wrap: item 0 is plain text and is no
        // stop.
        c.FocusCell(1, true);
        c.KeyDown(TDlgKey::Up, {});
        focus.push_back(w.FocusedCell); // wraps from the first to the last
        c.KeyDown(TDlgKey::Enter, {});
        // The number 100 is this test's own mark for the Next button, so that buttons and items
        // fit in one list. With two input items Enter after the last one moves to the button and
        // doesn't press it.
        focus.push_back(w.FocusedButton == buttForward ? 100 : w.FocusedCell);
        // A float item turns a comma into a point, and also the byte 0xFE, the Cyrillic letter on
        // the point key in code page 1251. Other characters pass, and the combo box keeps its
        // comma.
        EXPECT_EQ(c.TypedChar(1, ","), ".");
        EXPECT_EQ(c.TypedChar(1, "\xFE"), ".");
        EXPECT_EQ(c.TypedChar(1, "a"), "a");
        EXPECT_EQ(c.TypedChar(3, ","), ",");
        // Enter with the first modifier flag presses Next from anywhere; A gets its 1 only through
        // this.
        c.KeyDown(TDlgKey::Enter, {true, false});
    }});
    const Outcome o = run("-DIALOG TEXT CAP t EDIT TYPE Float VAR A DEF 1 EDIT ENABLE Off "
                          "COMBOBOX VAR C ITEM a A SHOW");
    EXPECT_EQ(focus, (std::vector<int> {1, 3, 3, 100}));
    EXPECT_EQ(var(o, "A"), "1");
}

TEST_F(VornDlg, AChangeSetsTheCurrentVariableAndEnterAloneGoesOn)
{
    std::vector<std::pair<std::string, std::string>> current;
    // Notes name and value of the run's current variable at once, because the next change makes
    // another one current.
    auto record = [&](TDlgController &c) {
        const TDef *def = c.Rep.Run->Pars->Defs.CurrentVar();
        current.emplace_back(def ? def->Name : "-", def ? def->Value : "-");
    };
    showTo({[&](TDlgMemoryWindow &w, TDlgController &c) {
        w.SetText(0, "typed");
        c.ItemChanged(0);
        record(c);
        // A check list row with its own variable names that variable.
        w.SetSelectedRow(1, 1);
        w.SetChecked(1, 1, true);
        c.ItemChanged(1);
        record(c);
        // Row 0 has no variable of its own, so the list's variable L becomes current. The row
        // "a;b" is unchecked and adds its false value, hence "b".
        w.SetSelectedRow(1, 0);
        c.ItemChanged(1);
        record(c);
        c.PressButton(buttForward);
    }});
    const Outcome o = run("-LET Flag x -DIALOG EDIT VAR A CHECKLISTBOX VAR L ITEM a;b A "
                          "ITEM 1;0;Flag F SHOW");
    // Checking the list afterwards writes its variables and results as storing does.
    EXPECT_EQ(current,
        (std::vector<std::pair<std::string, std::string>> {
            {"A", "typed"}, {"Flag", "1"}, {"L", "b"}}));
    EXPECT_EQ(var(o, "Flag"), "1");
    EXPECT_EQ(var(o, "L"), "b");

    // With one input item Enter presses Next.
    showTo({[](TDlgMemoryWindow &w, TDlgController &c) {
        w.SetText(1, "5");
        // Plain Enter without modifiers. The TEXT item doesn't count as input, so the edit is the
        // only one.
        c.KeyDown(TDlgKey::Enter, {});
    }});
    EXPECT_EQ(var(run("-DIALOG TEXT CAP t EDIT VAR A SHOW"), "A"), "5");
}

TEST_F(VornDlg, FileButtonResults)
{
    const QString file = m_dir.filePath(QStringLiteral("in.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
    f.close();
    const AnsiString name = toAnsi(file);
    // The expected directory ends with a slash, so the cases can add the file name to it directly.
    const AnsiString folder = toAnsi(m_dir.path()) + "/";
    struct Case
    {
        const char *result;
        AnsiString expected;
    };
    // For a file in.txt, Name drops the extension and NameExt keeps it; Dir, DirName and
    // DirNameExt are the same with the path in front. FileText reads the file, so its content has
    // to be written and closed before the run.
    const Case cases[] = {{"Name", "in"}, {"NameExt", "in.txt"}, {"Dir", folder},
        {"DirName", folder + "in"}, {"DirNameExt", name}, {"FileText", "content"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        showTo({[&](TDlgMemoryWindow &w, TDlgController &ctl) {
            // Takes the place of the file dialog: it fills in the path and returns true for a
            // choice made. It is set within the action because the window doesn't exist before the
            // showing.
            w.OnChooseFile = [&](const TDlgCell &, AnsiString &chosen) {
                chosen = name;
                return true;
            };
            ctl.FileButtonClicked(0);
            ctl.PressButton(buttForward);
        }});
        bool fromFileItem = false;
        const Outcome o
            = run(std::string("-DIALOG EDIT VAR F OPENFILE On OPENRESULT ") + c.result + " SHOW",
                [&](TRF &r) { fromFileItem = r.Pars->Defs.FindVar("F")->FromFileItem; });
        EXPECT_EQ(var(o, "F"), c.expected);
        // A chosen file may open a report's file name; a file's text is no name.
        EXPECT_EQ(fromFileItem, std::string_view(c.result) != "FileText");
    }
}

TEST_F(VornDlg, ShowAndGoStaysStoresNothingAndOutlivesTheRunWhenTaken)
{
    bool refused = false;
    bool kept = false;
    int shows = 0;
    std::unique_ptr<TDlgRep> taken;
    // No user actions, but the call is still needed: it installs the factory that makes memory
    // windows, on which the cast in the callback relies.
    showTo({});
    const Outcome o = run(
        "-DIALOG EDIT VAR A DEF 3 SHOW KIND ПоказатьНеОстанавливаясь -LET Z end", [&](TRF &r) {
            ASSERT_TRUE(r.Dialog && r.Dialog->Controller && r.Dialog->Form);
            TDlgRep &rep = *r.Dialog;
            auto &window = static_cast<TDlgMemoryWindow &>(*rep.Form);
            kept = rep.Keep && window.IsVisible();
            // While the run is alive the window refuses to be closed; once it has been taken out,
            // CloseQuery() allows it.
            refused = !rep.Controller->CloseQuery();
            shows = window.ShowCount;
            // The user edits the kept window: nothing reaches the run.
            window.SetText(0, "edited");
            rep.Controller->ItemChanged(0);
            rep.Controller->PressButton(buttForward);
            // Gives the run a place to leave the dialog instead of freeing it. The pointer refers
            // to a local declared before the run, so it is still valid when the run ends.
            r.DialogOut = &taken;
        });
    EXPECT_TRUE(kept);
    EXPECT_TRUE(refused);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(var(o, "Z"), "end");
    EXPECT_EQ(var(o, "A"), "");
    // Taken out of the freed run, the window stays and only shows its state.
    ASSERT_TRUE(taken);
    // The back pointer is cleared on the way out, so nothing leads from the window to the freed
    // run.
    EXPECT_EQ(taken->Run, nullptr);
    EXPECT_TRUE(taken->Form->IsVisible());
    // These calls come without a run behind them, and the controller has to cope with Run being
    // null.
    taken->Controller->ItemChanged(0);
    taken->Controller->KeyDown(TDlgKey::Enter, {true, false});
    EXPECT_TRUE(taken->Controller->CloseQuery());
    // The edit made during the run is still shown, although it was stored neither in the page nor
    // in A.
    EXPECT_EQ(taken->Form->Text(0), "edited");
}

} // namespace dlgtest
} // namespace
