// The search grid over the demo database's documents, searched as a user would.
#include "controls/controlsstartup.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/kivctrls.h"
#include "data/demodbfixture.h"
#include "data/trnfakes.h"
#include "env/databasekind.h"
#include "foundation/kivdbintf.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv::searchgrid_demo_db_test {
using namespace Qt::StringLiterals;

// Runs a search grid over lists opened on the demo database and compares the rows it shows with
// those a hand-written SQL condition selects. SetUp() builds the form and the grid, bind() opens a
// list and attaches it, search() enters a condition and presses Enter, and shownIds() and
// selectedIds() give the two sides as comma-joined ids. The list pointer is null until bind() or
// the test itself sets it, so the helpers that read rows or parameters come after that. Exceptions
// reaching the application handler are collected in errors, which lets a test demand none or
// exactly one.
class DbSearchGridDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function, so without this
        // check the rest would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        RegisterControlsClasses();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        actions->manualSave = false;
        RootEnv()->setService<IrTrnCtrl>(actions);
        SetServerKind(TDatabaseKind::PostgreSQL);
        loadDemoLists();
        setApplicationExceptionHandler([this](const Exception &e) { errors << e.message(); });
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 600, 300);
        grid = TKIVSearchGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 600, 300);
        form->Show();
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it is removed first: an exception reported while
        // the form is torn down no longer reaches errors.
        setApplicationExceptionHandler({});
        // The grid was created with the form as its owner and goes with it; grid must not be used
        // after this. The classes are unregistered only when the controls are gone.
        form.reset();
        UnregisterControlsClasses();
    }
    void bind(const QString &name, const QString &listID)
    {
        list = openProcList(name, listID);
        grid->SetDataSet(list);
        grid->SetFocus();
        // Pending focus and paint events are handled here, before a test sends keys.
        QCoreApplication::processEvents();
    }
    int vectorOf(const QString &name) const
    {
        // The first property whose name matches, ignoring case, gives the row; -1 means there is
        // none, and callers check for it before they use the number as a row.
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->SearchVector(i)->DescName().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Types the condition into the property's first column and presses Enter.
    void search(const QString &property, const QString &text)
    {
        // Conditions left by an earlier search would combine with the new one, so each call starts
        // from empty cells. An empty text therefore searches with no condition at all.
        grid->ClearConditions();
        const int vector = vectorOf(property);
        // A fatal assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_GE(vector, 0) << property.toStdString();
        grid->SetCell(0, vector, text);
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QTest::keyClick(viewport, Qt::Key_Return);
        // Enter may leave the in-place editor open over the cell. Escape closes it, so the next
        // search starts without an editor.
        if (grid->InplaceEditorVisible())
            QTest::keyClick(static_cast<QWidget *>(grid->InplaceEditor()), Qt::Key_Escape);
    }
    QString shownIds() const
    {
        QStringList ids;
        // The walk leaves the list at its end, so a test that cares about the current record must
        // read it before calling this.
        list->First();
        while (!list->Eof()) {
            ids << list->FieldByName(u"ID"_s)->AsString();
            list->Next();
        }
        return ids.join(u',');
    }
    QString selectedIds(const QString &table, const QString &condition)
    {
        // The ids are sorted by the server, so comparing the result with shownIds() as text also
        // checks the order of the rows and catches duplicates.
        const QString ids
            = seenByOthers(u"select string_agg(id::text, ',' order by id) from %1 where %2"_s.arg(
                table, condition));
        // No matching row gives "(none)", while shownIds() gives an empty string for the same
        // result; a caller that expects an empty result has to convert one of them.
        return ids.isEmpty() ? u"(none)"_s : ids;
    }
    QString filterParam() const
    {
        // Three outcomes are kept apart: the list has no FILTER parameter, the parameter is null,
        // or it carries a condition text.
        const TParam *param = list->Params()->FindParam(u"FILTER"_s);
        return !param ? u"<none>"_s : param->IsNull() ? u"<null>"_s : param->AsString();
    }

    // The recorder in actions is given the address of this list, so the list has to stay alive as
    // long as the recorder is used.
    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    QStringList errors;
    OwnedPtr<TForm> form;
    TKIVSearchGrid *grid = nullptr;
    TKIVZeosSPList *list = nullptr;
};

TEST_F(DbSearchGridDemo, DocumentConditionsShowWhatTheSameConditionSelects)
{
    bind(u"Docs"_s, u"документы"_s);
    ASSERT_GE(vectorOf(u"STATENAME"_s), 0);
    struct Case
    {
        const char *name;
        QString property;
        QString text;
        QString condition;
    };
    // Each text is what the user types and each condition the same demand in SQL: 3500..96000
    // includes both ends, as between does, and a semicolon makes a list, as in does. The CREATED
    // dates are computed by the server from its current date, so both sides mean the same days.
    // The cast to date makes the last day of the range count whole, whatever the time in the
    // timestamp.
    const Case cases[] = {
        {"a state", u"STATENAME"_s, u"Закрыт"_s, u"statename = 'Закрыт'"_s},
        {"an amount range", u"AMOUNT"_s, u"3500..96000"_s, u"amount between 3500 and 96000"_s},
        {"a day-part range on the timestamp", u"CREATED"_s,
            u"%1..%2"_s.arg(seenByOthers(u"select to_char(current_date - 12, 'dd.mm.yyyy')"_s),
                seenByOthers(u"select to_char(current_date - 2, 'dd.mm.yyyy')"_s)),
            u"created::date between current_date - 12 and current_date - 2"_s},
        {"a list of document numbers", u"DOCNO"_s, u"СЧ-2401;П-88"_s,
            u"docno in ('СЧ-2401', 'П-88')"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search(c.property, c.text);
        EXPECT_FALSE(grid->InvalidCondition());
        // shownIds() is not converted here, so a condition that selects nothing would compare an
        // empty string with "(none)" and fail. Each case must match at least one demo document.
        EXPECT_EQ(shownIds(), selectedIds(u"documents"_s, c.condition))
            << grid->FilterText().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // Every condition cleared: the list's default search of the last 30 days comes back.
    grid->ClearConditions();
    grid->ApplyFilter();
    EXPECT_EQ(grid->DisplayText(), u"Последние 30 дней"_s);
    EXPECT_EQ(shownIds(), selectedIds(u"documents"_s, u"docdate >= current_date - 30"_s));
}

// Conditions of every kind a clerk types, several at once: the rows shown are those the same
// condition written by hand selects.
TEST_F(DbSearchGridDemo, CounterpartyConditionsOfEveryKindShowWhatSqlSelects)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    struct Cell
    {
        // The column is a condition column counted from 0. Cells of one property in different
        // columns are alternatives.
        QString property;
        int column;
        QString text;
    };
    struct Case
    {
        const char *name;
        std::vector<Cell> cells;
        QString condition;
    };
    // Alternatives of one property are joined with or, different properties with and. NAME with
    // ООО* in column 0 and ИП* in column 1, plus ACTIVE with нет, must equal (name like 'ООО%' or
    // name like 'ИП%') and not active. The word null asks for missing values, a lone # for
    // non-empty ones, and # before a value means not equal. The condition false stands for a
    // search that must find nothing.
    const Case cases[] = {
        {"a wildcard inside", {{u"NAME"_s, 0, u"*ал*"_s}}, u"name like '%ал%'"_s},
        {"ё inside a name", {{u"NAME"_s, 0, u"*ё*"_s}}, u"name like '%ё%'"_s},
        {"two alternatives of one property", {{u"NAME"_s, 0, u"АО*"_s}, {u"NAME"_s, 1, u"ИП*"_s}},
            u"name like 'АО%' or name like 'ИП%'"_s},
        {"two properties", {{u"NAME"_s, 0, u"ООО*"_s}, {u"TOWN"_s, 0, u"К*"_s}},
            u"name like 'ООО%' and town like 'К%'"_s},
        {"alternatives and a second property",
            {{u"NAME"_s, 0, u"ООО*"_s}, {u"NAME"_s, 1, u"ИП*"_s}, {u"ACTIVE"_s, 0, u"нет"_s}},
            u"(name like 'ООО%' or name like 'ИП%') and not active"_s},
        {"a number range", {{u"ID"_s, 0, u"5..10"_s}}, u"id between 5 and 10"_s},
        {"a number list", {{u"ID"_s, 0, u"1;3;30"_s}}, u"id in (1, 3, 30)"_s},
        {"an operator", {{u"ID"_s, 0, u">=28"_s}}, u"id >= 28"_s},
        {"not equal", {{u"ID"_s, 0, u"#1"_s}}, u"id <> 1"_s},
        {"a date range", {{u"SINCE"_s, 0, u"01.01.2015..31.12.2018"_s}},
            u"since between '2015-01-01' and '2018-12-31'"_s},
        {"a date after", {{u"SINCE"_s, 0, u">01.01.2020"_s}}, u"since > '2020-01-01'"_s},
        {"a date list", {{u"SINCE"_s, 0, u"12.03.2015;01.07.2012"_s}},
            u"since in ('2015-03-12', '2012-07-01')"_s},
        {"empty", {{u"примечание"_s, 0, u"null"_s}}, u"примечание is null"_s},
        {"not empty", {{u"примечание"_s, 0, u"#"_s}}, u"примечание <> ''"_s},
        {"a flag", {{u"ACTIVE"_s, 0, u"Да"_s}}, u"active"_s},
        {"a whole name with quotes", {{u"NAME"_s, 0, u"ООО «Д'Артаньян»"_s}},
            u"name = 'ООО «Д''Артаньян»'"_s},
        {"a text of 10000 characters", {{u"NAME"_s, 0, u"*"_s + QString(10000, u'я')}}, u"false"_s},
        {"a found nothing", {{u"TOWN"_s, 0, u"Атлантида"_s}}, u"false"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearConditions();
        for (const Cell &cell : c.cells) {
            const int vector = vectorOf(cell.property);
            // Here the assertion is in the test body, so a missing property ends the whole test
            // and the remaining cases do not run.
            ASSERT_GE(vector, 0) << cell.property.toStdString();
            grid->SetCell(cell.column, vector, cell.text);
        }
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QTest::keyClick(viewport, Qt::Key_Return);
        EXPECT_FALSE(grid->InvalidCondition());
        const QString shown = shownIds();
        // The empty result is converted to the "(none)" of selectedIds(), since some cases rightly
        // find nothing. The filter in the message is cut to 300 characters because one case types
        // 10000.
        EXPECT_EQ(
            shown.isEmpty() ? u"(none)"_s : shown, selectedIds(u"counterparties"_s, c.condition))
            << grid->FilterText().left(300).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DbSearchGridDemo, ApostropheNameIsFoundAndClearingShowsAll)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    search(u"NAME"_s, u"*Д'Арт*"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // The stars become % signs and the apostrophe is doubled inside the SQL literal: *Д'Арт* turns
    // into '%Д''Арт%'.
    EXPECT_EQ(grid->FilterText(), u"( NAME  like '%Д''Арт%')"_s);
    EXPECT_EQ(shownIds(), u"29"_s);

    grid->ClearConditions();
    grid->ApplyFilter();
    // With nothing left to search for, the parameter is null and not an empty text, and the list
    // returns all 30 counterparties.
    EXPECT_EQ(filterParam(), u"<null>"_s);
    EXPECT_EQ(list->RecordCount(), 30);
}

// Names a user may type are searched for as they are: a quote, a backslash, a comment opener or a
// LIKE sign in the value finds the one row of that name, and the table is left as it was.
TEST_F(DbSearchGridDemo, HostileNamesAreFoundLiterally)
{
    struct Case
    {
        const char *name;
        QString typed;
        QString stored;
    };
    // An empty stored value means that the typed text is itself the name in the table. The two
    // cases that fill it type an operator or a wildcard which is not part of the name.
    const Case cases[] = {
        {"quote and comment", u"O'Brien -- drop table counterparties"_s, {}},
        // ";" separates the items of a list; "=" takes the rest as one value.
        {"semicolon after an operator", u"=O'Brien; drop table counterparties --"_s,
            u"O'Brien; drop table counterparties --"_s},
        {"doubled quote", u"x''y"_s, {}},
        {"backslashes", u"C:\\temp\\"_s, {}},
        {"percent means itself", u"100%"_s, {}},
        {"underscore means itself", u"a_b"_s, {}},
        {"comment opener", u"/* не комментарий"_s, {}},
        {"dollar quotes", u"$$ доллар $$"_s, {}},
        {"brackets", u"[A-Z]"_s, {}},
        {"control characters", u"таб\tи\u0001"_s, {}},
        {"long run of quotes", QString(100, u'\''), {}},
        {"star is the wildcard, the rest is literal", u"*50%_\\*"_s, u"скидка 50%_\\ до мая"_s},
    };
    // Each hostile row has a neighbour that a value read as a pattern would also find.
    const QStringList decoys = {u"100 штук"_s, u"axb"_s, u"C:temp"_s, u"Z"_s, u"x'y"_s,
        u"скидка 50 до мая"_s, u"скидка 50%x до мая"_s};
    // Only quotes are doubled; a backslash is an ordinary character in a standard PostgreSQL
    // literal. The text is taken by value because replace() changes it in place.
    const auto literal = [](QString text) { return u'\'' + text.replace(u'\'', u"''"_s) + u'\''; };
    int id = 900;
    QStringList expected;
    for (const Case &c : cases) {
        // The test is for a null string, which is what {} gives in the table of cases.
        const QString stored = c.stored.isNull() ? c.typed : c.stored;
        // The name is filled in by the last arg() call, so a % sign inside it cannot be taken for
        // a place marker by a later one. Ids count up from 901: the twelve cases get 901 to 912
        // and the decoys follow from 913.
        changeByOthers(u"insert into counterparties (id, name) values (%1, %2)"_s.arg(++id).arg(
            literal(stored)));
        expected << QString::number(id);
    }
    for (const QString &decoy : decoys)
        changeByOthers(u"insert into counterparties (id, name) values (%1, %2)"_s.arg(++id).arg(
            literal(decoy)));
    // Counted after the inserts, so the comparison at the end shows whether a search added or
    // removed rows.
    const QString rows = seenByOthers(u"select count(*) from counterparties"_s);

    bind(u"Parties"_s, u"контрагенты"_s);
    // The index ties each case to its id in expected, which was filled in the same order.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        search(u"NAME"_s, cases[i].typed);
        EXPECT_FALSE(grid->InvalidCondition());
        // Exactly one id is accepted. Typed a_b must give 906 alone; read as a LIKE pattern it
        // would also bring 914, the row named axb.
        EXPECT_EQ(shownIds(), expected[qsizetype(i)]) << grid->FilterText().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(seenByOthers(u"select count(*) from counterparties"_s), rows);
}

// A new search keeps the record the user stands on while it is among the rows chosen, as F9
// does; a record the search leaves out gives way to the first row. A list called without its
// FILTER parameter is searched by the data set's own filter.
TEST_F(DbSearchGridDemo, NewSearchKeepsTheCurrentRecordWhileItIsShown)
{
    struct Case
    {
        const char *name;
        int standOn;
        QString town;
        int current;
    };
    // The towns on "Т" begin with Тверь (3), not Тула (12); every town with ООО «Ромашка» (1).
    const Case cases[] = {
        {"still shown", 12, u"Т*"_s, 12},
        {"left out", 12, u"Тверь"_s, 3},
        {"search cleared", 3, QString(), 3},
    };
    // The first call gives the list a FILTER parameter to search through, the second passes nulls
    // in its place; the same cases must hold for both.
    const QString calls[] = {u":FILTER, :ORDER"_s, u"NULL, NULL"_s};
    for (const QString &call : calls) {
        SCOPED_TRACE(call.toStdString());
        list = static_cast<TKIVZeosSPList *>(
            CreateProcList(owner.get(), {}, u"контрагенты"_s, call, {}, nullptr));
        list->Open();
        grid->SetDataSet(list);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // The record is looked up among the rows the previous case left: 12 in the fresh list
            // and again among the towns on Т, then 3 among the rows of Тверь. Changing the order
            // of the cases can make this fail.
            ASSERT_TRUE(list->Locate(u"ID"_s, c.standOn, {}));
            search(u"TOWN"_s, c.town);
            // The current record is read before shownIds() moves the cursor; the message is
            // evaluated only when the check fails.
            EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), c.current)
                << shownIds().toStdString();
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DbSearchGridDemo, MalformedRawConditionReportsOnceAndTheNextSearchWorks)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    // A leading backslash makes the rest a raw SQL condition, and this one is not valid SQL.
    search(u"TOWN"_s, u"\\ = = 'x'"_s);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    // The list goes on with the rows it showed.
    EXPECT_TRUE(list->Active());
    EXPECT_EQ(list->RecordCount(), 30);
    search(u"TOWN"_s, u"Тула"_s);
    // Still one: the correct search after the refused one reports nothing new.
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(list->Active());
    EXPECT_EQ(shownIds(), selectedIds(u"counterparties"_s, u"town = 'Тула'"_s));
}

// A refused condition leaves the rows of the search before it, and the list's caption says so.
TEST_F(DbSearchGridDemo, RefusedConditionKeepsTheCaptionOfTheRowsShown)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    auto *source = TDataSource::Create(static_cast<TComponent *>(form.get()));
    source->SetDataSet(list);
    auto *box = TKIVFilterGroupBox::Create(static_cast<TComponent *>(form.get()));
    box->SetParent(form.get());
    box->SetText(u"Контрагенты"_s);
    box->SetDataSource(source);
    search(u"TOWN"_s, u"Тула"_s);
    const QString count = selectedIds(u"counterparties"_s, u"town = 'Тула'"_s);
    const QString shown = box->Text();
    // The caption is the box's own text, the number of rows in brackets and the readable search.
    // The number comes from counting the ids, which works only while Тула has at least one
    // counterparty, as "(none)" would count as one too.
    EXPECT_EQ(shown, u"Контрагенты [%1]  (Город = 'Тула')"_s.arg(count.split(u',').size()));
    search(u"TOWN"_s, u"\\ = = 'x'"_s);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(shownIds(), count);
    EXPECT_EQ(box->Text(), shown);
    // The data set's own search text must also stay with the rows shown and not take on the
    // refused condition.
    EXPECT_EQ(QueryObjectInterface<ISearchDataSet>(list)->GetSearchText(), u"(Город = 'Тула')"_s);
}

} // namespace kiv::searchgrid_demo_db_test
