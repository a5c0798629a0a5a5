// The dialog routines through a presenter that answers as told: file selection with the options
// of SelectFileName and SelectFileNames, cancelled as empty; the yes/no question; and the bad
// input of the routine libraries ending a run with an error instead of a value.
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/dispatchlike.h"
#include "platform/core/environment.h"
#include "platform/ui/messagebox.h"
#include "scriptharness.h"

#include <QDir>

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// The public fields are the answers a test sets beforehand and the record it reads afterwards.
// Other kinds of message go to the unattended base class.
class DialogAnsweringPresenter : public UnattendedMessagePresenter
{
public:
    int messageDialog(const QString &text, const QString &, TMsgDlgType, TMsgDlgButtons) override
    {
        asked.append(text);
        return dialogAnswer;
    }
    bool fileDialog(const FileDialogRequest &request, FileDialogAnswer &answer) override
    {
        // Recorded before the answer is decided, so a cancelled dialog counts as a request too.
        requests.push_back(request);
        answer.names = names;
        // An empty list of names stands for a cancelled dialog; there is no separate flag for it.
        return !names.isEmpty();
    }

    int dialogAnswer = mrYes;
    QStringList names;
    QStringList asked;
    std::vector<FileDialogRequest> requests;
};

class DialogRoutines : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
        // From here on, dialogs reach the fixture's own presenter, which as a member outlives the
        // scope object pointing to it.
        shown = std::make_unique<ScopedMessagePresenter>(presenter);
    }
    // Undoes SetUp in reverse: the presenter is taken down while the system still exists.
    void TearDown() override
    {
        shown.reset();
        system.reset();
    }

    // Calls a host routine by name through the root environment's dispatch, without compiling a
    // script. It passes exactly one argument.
    Variant call(const QString &name, const Variant &argument)
    {
        return RootEnv()->HostDispatch()->invoke(name, std::array<Variant, 1> {argument});
    }

    DialogAnsweringPresenter presenter;
    std::unique_ptr<scriptharness::System> system;
    std::unique_ptr<ScopedMessagePresenter> shown;
};

TEST_F(DialogRoutines, FilesComeAsTheDialogAnswersThem)
{
    // Kept for the last check: choosing files must not change the current directory.
    const QString here = QDir::currentPath();
    presenter.names = {here + u"/a.txt"_s};
    EXPECT_EQ(
        call(u"SelectFile"_s, Variant(u"Тексты|*.txt|Все|*.*"_s)).toString(), here + u"/a.txt"_s);
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests[0].options, (TOpenOptions {ofHideReadOnly, ofEnableSizing}));
    // The filter text has four parts between bars, which pair up as title and mask, hence two
    // filters.
    ASSERT_EQ(presenter.requests[0].filters.size(), 2);

    presenter.names = {here + u"/a.txt"_s, here + u"/b.txt"_s};
    // Each name is followed by a line feed, the last one included, so two files give two complete
    // lines.
    EXPECT_EQ(call(u"SelectFiles"_s, Variant(u"*.txt|*.txt"_s)).toString(),
        here + u"/a.txt\n"_s + here + u"/b.txt\n"_s);
    // The second call made the second request; multiple selection is its only option, so the two
    // options of the single choice must not carry over.
    EXPECT_EQ(presenter.requests[1].options, TOpenOptions {ofAllowMultiSelect});

    presenter.names.clear();
    EXPECT_EQ(call(u"SelectFile"_s, Variant(u"*.txt|*.txt"_s)).toString(), QString());
    EXPECT_EQ(call(u"SelectFiles"_s, Variant(u"*.txt|*.txt"_s)).toString(), QString());
    EXPECT_EQ(QDir::currentPath(), here);
}

TEST_F(DialogRoutines, TheQuestionIsTrueOnlyForYes)
{
    EXPECT_TRUE(call(u"DlgYN"_s, Variant(u"Удалить?"_s)).toBool());
    presenter.dialogAnswer = mrNo;
    EXPECT_FALSE(call(u"DlgYN"_s, Variant(u"Удалить?"_s)).toBool());
    // Cancelling is neither yes nor no, but must count as a refusal.
    presenter.dialogAnswer = mrCancel;
    EXPECT_FALSE(call(u"DlgYN"_s, Variant(u"Удалить?"_s)).toBool());
    EXPECT_EQ(presenter.asked, QStringList(3, u"Удалить?"_s));
}

// The DOS code page: the text's Windows-1251 bytes recoded, answered one character a byte; a
// character outside Windows-1251 becomes "?".
TEST_F(DialogRoutines, OemTextsAreBytesAsCharacters)
{
    // fromLatin1 turns each byte into the character with the same number, so the three letters are
    // expected as characters 0x80, 0xA0 and 0xEF.
    EXPECT_EQ(call(u"tooem"_s, Variant(u"Аая"_s)).toString(), QString::fromLatin1("\x80\xA0\xEF"));
    EXPECT_EQ(call(u"tooem"_s, Variant(u"a\u00e4\u4e2d"_s)).toString(), u"a??"_s);
    // The "z" may follow the escape directly because it is no hexadecimal digit. It also shows
    // that ASCII passes unchanged.
    EXPECT_EQ(call(u"fromoem"_s, Variant(QString::fromLatin1("\x80\xEFz"))).toString(), u"Аяz"_s);
}

// "dsp": the object's late-bound view as an interface value, reaching the object's routines.
TEST_F(DialogRoutines, DspAnswersTheObjectsView)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    list->Add(u"a"_s);
    list->Add(u"b"_s);
    // Declared after the list, so the view is destroyed before the object it looks at.
    const Variant view = call(u"dsp"_s, ObjectToVariant(list.get()));
    EXPECT_EQ(VarType(view), varDispatch);
    ASSERT_TRUE(view.toDispatch());
    // The name is sent in capitals, while the C++ method is spelled otherwise. Positions count
    // from 0, so "b" is found at 1.
    EXPECT_EQ(
        view.toDispatch()->invoke(u"INDEXOF"_s, std::array<Variant, 1> {Variant(u"b"_s)}).toInt(),
        1);
}

// Each ends the run with an error (at run time, or while compiling constant arguments) whose
// text begins as given.
TEST(RoutineBadInput, EndsTheRunWithTheErrorsText)
{
    setProgramArguments({u"kivscript"_s});
    scriptharness::System system;
    struct Case
    {
        const char *program;
        const char *message;
    };
    // The inputs are mostly held in variables, so the failure comes from the value and not from
    // the types. The year 2023 is no leap year, so 29 February does not exist in it.
    const Case cases[] = {
        {"var S: String; begin S := 'x'; StrToInt(S) end.", "\"x\""},
        {"var Y: Integer; begin Y := 2023; EncodeDate(Y, 2, 29) end.", "Неверная дата"},
        {"var A: Variant; begin A := VARARRAYOF(1); VARARRAYLOWBOUND(A, 3) end.",
            "Индекс массива вне границ"},
        {"var A: Variant; begin A := 5; RefreshLookups(A) end.", " ... \"CheckClass\""},
        {"var A, B: Variant; begin MOVE(A, B, 4) end.", "MOVE"},
        {"var A: Variant; begin A := VARARRAYOF(1); TrimLeft(A) end.", "Невозможно преобразовать"},
        {"var A: Variant; begin A := 'x'; Print([1, A]) end.", "Невозможно преобразовать"},
    };
    for (const Case &c : cases) {
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-m"_s, u"-"_s}, QByteArray(c.program));
        // The exit code tells a failed run from a program that ended normally; both checks let the
        // loop continue, so one wrong case does not hide the rest.
        EXPECT_EQ(outcome.exitCode, scriptharness::ExitRunError) << c.program;
        EXPECT_TRUE(outcome.output.startsWith(c.message))
            << c.program << ": " << outcome.output.toStdString();
    }
}

} // namespace
} // namespace kiv
