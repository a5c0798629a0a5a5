// A value a field refuses, typed into a list's cell: the box the person reads.
#include "controls/controlsstartup.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"
#include "support/answeringpresenter.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::dbgrid_refusal_test {
using namespace Qt::StringLiterals;

// One record of a list whose data set has the name the program gives a list's data set, and
// whose titles carry the line breaks of the list's two title rows.
class DBGridRefusal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = dbgrid_testing::TCanceledMemDataSet::Create(form.get());
        dataSet->SetName(u"ObjTable"_s);
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        dataSet->FieldDefs()->Add(u"SINCE"_s, ftDate, 0);
        dataSet->FieldDefs()->Add(u"CREDIT"_s, ftFloat, 0);
        dataSet->Open();
        dataSet->FieldByName(u"SINCE"_s)->SetDisplayLabel(u"Работаем с\n"_s);
        dataSet->FieldByName(u"CREDIT"_s)->SetDisplayLabel(u"Кредитный\nлимит"_s);
        dataSet->Append();
        dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
        dataSet->Post();
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
        installApplicationExceptionHandler();
    }
    void TearDown() override
    {
        setApplicationExceptionHandler({});
        setDebugHook(NoDebug);
        form.reset();
        DoneRootEnv();
        UnregisterControlsClasses();
    }

    // Types the text into the column's cell and presses Enter; the texts of the boxes shown.
    QStringList typeIntoCell(int column, const QString &text)
    {
        AnsweringPresenter presenter(std::deque<int> {IDOK, IDOK});
        ScopedMessagePresenter scoped(presenter);
        grid->GotoVector(column);
        grid->ShowEditor();
        QLineEdit *editor = grid->InplaceEditor();
        if (!editor || !editor->isVisible()) {
            ADD_FAILURE() << "no editor";
            return {};
        }
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QStringList shown;
        for (const AnsweringPresenter::Request &request : presenter.requests)
            shown.append(request.text);
        return shown;
    }

    // A log that never writes: the boxes are logged as the program logs them.
    DiagnosticLog log {[] { return QString(); }};
    ScopedDiagnosticLog scopedLog {log};
    OwnedPtr<TForm> form;
    dbgrid_testing::TCanceledMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    dbgrid_testing::TListLikeDBGrid *grid = nullptr;
};

TEST_F(DBGridRefusal, TheBoxNamesTheFieldByItsTitleOnOneLineAndNotTheDataSet)
{
    const QList<std::tuple<const char *, int, QString, QString>> cases {
        {"badDate", 1, u"32132026"_s,
            u"'32132026' не является допустимым значением поля 'Работаем с'"_s},
        {"twoLineTitle", 2, u"12,34,5"_s,
            u"'12,34,5' не является допустимым значением поля 'Кредитный лимит'"_s},
    };
    for (const auto &[name, column, typed, shown] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(typeIntoCell(column, typed), QStringList {shown});
        grid->HideEditor();
        dataSet->Cancel();
    }
}

} // namespace kiv::dbgrid_refusal_test
