#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vornfieldrefstest {

AnsiString ansi(const char *utf8)
{
    return toAnsi(QString::fromUtf8(utf8));
}

// A part with data set A (ID, NAME, AMOUNT, SOLD) and B (CODE), and a report data set LOOK;
// errors recorded instead of logged.
class VornFieldRefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.RepFormat = rtText;
        run.OnError = [this](const TVornErr *) { ++errors; };
        TVornData *a = part.AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("ID", ftInteger, 5);
        a->Fields.AddHField("NAME", ftString, 20);
        a->Fields.AddHField("AMOUNT", ftFloat, 10);
        a->Fields.AddHField("SOLD", ftDateTime, 10);
        for (const char *row : {"5, five, 1.5, NULL", "10, Ten, 2.25, NULL", "7, seven, -3, NULL"})
            a->AddRecordText(row);
        a->Records->Items[0].Values[3] = Variant::fromDateTime(45306.0); // 2024-01-15
        a->Open();
        TVornData *b = part.AddNew("Q2", rdtHandle, false);
        b->Fields.AddHField("CODE", ftString, 5);
        b->AddRecordText("b1");
        b->Open();
        TVornData *look = report.AddNew("Look", rdtHandle, false);
        look->Fields.AddHField("K", ftInteger, 5);
        look->Fields.AddHField("V", ftString, 5);
        look->Open();
        VornBuildState() = {&part, &report, &cols, nullptr};
        InstallFieldRefResolver();
    }
    void TearDown() override
    {
        SetFormatFieldResolver(nullptr);
        SetFormatFieldBinder(nullptr);
        VornBuildState() = {};
        VornStopped = false;
    }

    // The text evaluated, "<error>" when the run was ended.
    std::string eval(const char *text, bool columnMode = false)
    {
        const auto commands = CompileFormatString(ansi(text), &run, false);
        AnsiString result;
        try {
            commands->Apply(result, 10, 10, 10, columnMode, -1);
        } catch (const EAbort &) {
            return "<error>";
        }
        return fromAnsi(result).toStdString();
    }

    TVornData &data(const char *alias) { return *part.FindByAliasNoCase(alias); }

    TRF run;
    TVornDatas part;
    TVornDatas report;
    TCols cols {&run, 1};
    int errors = 0;
};

TEST_F(VornFieldRefs, ReferencesReadTheCurrentRecordOfTheirDataSet)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[*NAME]", "five"},
        {"[*a.name]", "five"},
        {"[*b.code]", "b1"},
        {"[*DD.MM.YYYY:A.SOLD]", "15.01.2024"},
        {"[*DD.MM.YYYY:A.NAME]", "five"},
        {"[*A.NAME?ID]", "five"},
        {"<[*A.ID]>", "<5>"},
        {"[*x~A.NAME]", "five"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
    EXPECT_EQ(errors, 0);
    const std::string amount = eval("[*0.00:A.AMOUNT]");
    EXPECT_TRUE(amount == "1.50" || amount == "1,50") << amount;
}

// A reference as the width of its parent reads the field's integer value; no record or no
// value gives 0.
TEST_F(VornFieldRefs, NestedWidthsReadTheFieldAsAnInteger)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[L[*A.ID];x]", "x    "},
        {"[R[*A.ID?ID=7];ab]", "     ab"},
        {"[L[*A.ID?ID=99];x]", ""},
        {"[L[*LOOK.K?K=1];x]", ""},
    };
    for (const auto &c : cases) {
        data("Q1").First();
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(VornFieldRefs, AnUncachedKeyedLookupScansAndStaysOnTheRecord)
{
    const struct
    {
        const char *text;
        const char *expected;
        int position;
    } cases[] = {
        {"[*A.NAME?ID=10]", "Ten", 1}, {"[*A.NAME?ID=7]", "seven", 2},
        {"[*A.NAME?NAME=ten]", "", 2}, // the text compares exactly
        {"[*A.ID?NAME=Ten]", "10", 1}, {"[*A.NAME?ID=99]", "", 2}, // left at the end
    };
    for (const auto &c : cases) {
        data("Q1").First();
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
        EXPECT_EQ(data("Q1").Position, c.position) << c.text;
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(VornFieldRefs, CachedLookupsFindEveryKeyWithoutMovingTheDataSet)
{
    // Ordered ascending, descending, and not ordered by the key.
    struct Order
    {
        const char *rows[4];
        const char *ordered;
        bool ascending;
    };
    const Order orders[] = {
        {{"3, c", "9, n", "10, t", "100, h"}, "K", true},
        {{"100, h", "10, t", "9, n", "3, c"}, "K", false},
        {{"10, t", "3, c", "100, h", "9, n"}, "", true},
    };
    TVornData &look = *report.FindByAlias("LOOK");
    for (const Order &order : orders) {
        look.Clear();
        for (const char *row : order.rows)
            look.AddRecordText(row);
        look.Open();
        ASSERT_EQ(look.BuildCache({"K", "V"}, order.ordered, order.ascending), "");
        look.First();
        const struct
        {
            const char *text;
            const char *expected;
        } cases[] = {
            {"[*LOOK.V?K=3]", "c"},
            {"[*LOOK.V?K=9]", "n"},
            {"[*LOOK.V?K=10]", "t"},
            {"[*LOOK.V?K=100]", "h"},
            {"[*LOOK.V?K=4]", ""},
            {"[*LOOK.V?K=1000]", ""},
            {"[*LOOK.V?K=x]", ""},
            {"[*LOOK.K?K=9]", "9"},
            {"[*look.v?k=10]", "t"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(eval(c.text), c.expected) << c.text << " ordered " << order.ordered;
        EXPECT_EQ(look.Position, 0) << "the cached lookup does not move the data set";
        EXPECT_EQ(errors, 0);
    }
    // A key field the cache does not hold finds nothing; a field it does not hold is error 22.
    look.Cache->CachedCount = 1; // only K cached now
    look.Cache->Values = {Variant(3LL), Variant(9LL)};
    EXPECT_EQ(eval("[*LOOK.K?V=t]"), "");
    EXPECT_EQ(eval("[*LOOK.K?K=9]"), "9");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(eval("[*LOOK.V?K=9]"), "<error>");
    EXPECT_EQ(errors, 1);
}

TEST_F(VornFieldRefs, UnknownFieldsAndAliasesAreErrorsWithTheirNames)
{
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"[*A.NOPE]", "В форматированной строке не найдено поле NOPE"},
        {"[*A.NAME?NOKEY=1]", "В форматированной строке не найдено поле NOKEY"},
        {"[*ZZ.NAME]",
            "Не найдена таблица с псевдонимом \"ZZ\" при определении свойств поля с именем "
            "\"NAME\""},
        {"[*C.NAME]",
            "Не найдена таблица с псевдонимом \"C\" при определении свойств поля с именем "
            "\"NAME\""},
        {"[*@.TOTAL]", "В форматированной строке не найдено поле @.TOTAL"},
        {"[CAP A.NONE]", "В форматированной строке не найдено поле A.NONE"},
    };
    std::vector<std::string> messages;
    run.OnError = [&messages](const TVornErr *error) {
        messages.push_back(error ? fromAnsi(error->Text).toStdString() : "<none>");
    };
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(eval(c.text), "<error>") << c.text;
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], c.message) << c.text;
    }
}

TEST_F(VornFieldRefs, ColumnModeReadsCellTextsAndNamedDataSetsStillReadData)
{
    TCol *name = cols.Add();
    name->Alias = "A";
    name->FieldName = "NAME";
    name->Caption = ansi("Имя");
    name->Value = Variant("a & b");
    TCol *total = cols.Add();
    total->Alias = "@";
    total->FieldName = "TOTAL";
    total->DataType = ftInteger;
    total->Value = 12;
    TVornData &look = *report.FindByAlias("LOOK");
    look.AddRecordText("1, one");
    look.Open();

    EXPECT_EQ(eval("[*A.NAME]", true), "a & b");
    EXPECT_EQ(eval("[*A.NAME]", false), "five");
    EXPECT_EQ(eval("[*@.TOTAL]", false), "12");
    EXPECT_EQ(eval("[*@.TOTAL]", true), "12");
    EXPECT_EQ(eval("[*LOOK.V]", true), "one");
    EXPECT_EQ(eval("[CAP A.NAME]"), "Имя");
    EXPECT_EQ(eval("[CAP name]"), "Имя");
    EXPECT_EQ(eval("[*A.ID]", true), "<error>") << "no column A.ID";

    // An escaped cell text is not escaped a second time.
    run.RepFormat = rtHTML;
    const auto commands = CompileFormatString("[*A.NAME]", &run, true);
    AnsiString result;
    commands->Apply(result, 10, 10, 10, true, -1);
    EXPECT_EQ(result, "a &amp; b");
}

// While a group head or tail holds its row, a plain reference to a field a column reads takes
// the held value; a keyed reference, a field no column reads and column-less runs read the data.
TEST_F(VornFieldRefs, AHeldGroupRowAnswersForTheFieldsItsColumnsRead)
{
    TVornData &a = data("Q1");
    a.First();
    a.Next(); // read on to "10, Ten"
    TCol *name = cols.Add();
    name->Alias = "A";
    name->FieldName = "NAME";
    name->ValueField = a.FieldByName("NAME");
    name->PrevValue = Variant("five");
    TCol *amount = cols.Add();
    amount->Alias = "A";
    amount->FieldName = "AMOUNT";
    amount->ValueField = a.FieldByName("AMOUNT");
    amount->PrevValue = 3.0;
    TCol *id = cols.Add(); // assigned no value for this row: the data answers
    id->Alias = "A";
    id->FieldName = "ID";
    id->ValueField = a.FieldByName("ID");
    for (int i = 0; i < cols.Count(); ++i)
        cols.GetItem(i)->GroupRowValue = &cols.GetItem(i)->PrevValue;

    EXPECT_EQ(eval("[*NAME]"), "Ten") << "no row held";
    VornBuildState().GroupRowCols = &cols;
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[*NAME] [*a.name]", "five five"},
        {"[L[*A.AMOUNT];x]", "x  "}, // 3, where the data has 2.25
        {"[*A.ID]", "10"},
        {"[*b.code]", "b1"},
        {"[*A.NAME?ID=7]", "seven"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.text), c.expected) << c.text;
    const std::string held = eval("[*0.00:A.AMOUNT]");
    EXPECT_TRUE(held == "3.00" || held == "3,00") << held;
    VornBuildState().GroupRowCols = nullptr;
    EXPECT_EQ(errors, 0);
}

TEST_F(VornFieldRefs, VariablesReadTheRunsValueOrNothing)
{
    TVornPars pars(nullptr, &run);
    run.Pars = &pars;
    pars.Defs.SetVar("X", ansi("знач"), vkUser, true);
    EXPECT_EQ(eval("[=X]"), "знач");
    EXPECT_EQ(eval("[=x]"), "знач");
    EXPECT_EQ(eval("[=MISSING]"), "");
    run.Pars = nullptr;
}

// Binding resolves literal references once: a missing name is an error then, not at the first
// evaluation, and a second binding does nothing.
TEST_F(VornFieldRefs, BindingRaisesErrors22And25OnceBeforeAnyEvaluation)
{
    const struct
    {
        const char *text;
        const char *message; // empty: binds cleanly
    } cases[] = {
        {"[*A.NOPE]", "В форматированной строке не найдено поле NOPE"},
        {"[*A.NAME?NOKEY=1]", "В форматированной строке не найдено поле NOKEY"},
        {"[*ZZ.NAME]",
            "Не найдена таблица с псевдонимом \"ZZ\" при определении свойств поля с именем "
            "\"NAME\""},
        {"x[*b.code]y[*LOOK.V?K=1]", ""},
        {"[*[=MISSING]]", ""}, // nested: by name at the evaluation
        {"[CAP A.NONE]", ""}, // captions raise nothing at binding
    };
    std::vector<std::string> messages;
    run.OnError = [&messages](const TVornErr *error) {
        messages.push_back(error ? fromAnsi(error->Text).toStdString() : "<none>");
    };
    for (const auto &c : cases) {
        messages.clear();
        const auto commands = CompileFormatString(ansi(c.text), &run, false);
        bool aborted = false;
        try {
            commands->BindFields();
        } catch (const EAbort &) {
            aborted = true;
        }
        EXPECT_TRUE(commands->FieldsBound) << c.text;
        if (*c.message) {
            EXPECT_TRUE(aborted) << c.text;
            ASSERT_EQ(messages.size(), 1u) << c.text;
            EXPECT_EQ(messages[0], c.message) << c.text;
        } else {
            EXPECT_FALSE(aborted) << c.text;
            EXPECT_TRUE(messages.empty()) << c.text;
        }
        messages.clear();
        EXPECT_NO_THROW(commands->BindFields()) << "bound once: " << c.text;
        EXPECT_TRUE(messages.empty()) << c.text;
    }
}

// Escape stays only where the output escapes; a reference compiled while Escape was on is left
// to be resolved by name, so its missing field shows only when it is evaluated.
TEST_F(VornFieldRefs, BindingKeepsEscapeForMarkupAndSkipsEscapedReferences)
{
    const struct
    {
        TRepType format;
        bool escape;
    } formats[] = {
        {rtText, false},
        {rtExcel, false},
        {rtHTML, true},
        {rtRTF, true},
        {rtHExcel, true},
        {rtFlatODS, true},
    };
    for (const auto &f : formats) {
        run.RepFormat = f.format;
        const auto commands = CompileFormatString("[*A.NOPE]", &run, true);
        ASSERT_TRUE(commands->Escape);
        EXPECT_NO_THROW(commands->BindFields()) << f.format;
        EXPECT_EQ(commands->Escape, f.escape) << f.format;
        EXPECT_EQ(errors, 0) << f.format;
        AnsiString result;
        EXPECT_THROW(commands->Apply(result, 10, 10, 10, false, -1), EAbort) << f.format;
        EXPECT_EQ(errors, 1) << f.format;
        errors = 0;
    }
}

// A bound reference reads what it bound; what was freed or moved since is found by name again
// (the data set's field list rebuilt in another order, as a query opened anew does), and a data
// set freed since is error 25 instead of a read of freed memory.
TEST_F(VornFieldRefs, BoundReferencesSurviveRebuiltFieldsAndFreedDataSets)
{
    const auto commands = CompileFormatString("[*A.NAME]/[*B.CODE]/[*A.NAME?ID=7]", &run, false);
    commands->BindFields();
    ASSERT_EQ(errors, 0);
    AnsiString result;
    data("Q1").First();
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "five/b1/seven");

    TVornData &a = data("Q1");
    a.Clear();
    a.Fields.Clear();
    a.Fields.AddHField("NAME", ftString, 20);
    a.Fields.AddHField("ID", ftInteger, 5);
    a.AddRecordText("sept, 7");
    a.AddRecordText("huit, 8");
    a.Open();
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "sept/b1/sept");

    part.DeleteByAlias("Q2");
    EXPECT_THROW(commands->Apply(result, 10, 10, 10, false, -1), EAbort);
    EXPECT_EQ(errors, 1);
}

// A reference to a column binds the part's first column of that alias and field, unless that
// one is a cross table's body column (they share the name); a data set name binds no column.
TEST_F(VornFieldRefs, BindingTakesTheFirstColumnButNoCrossBodyColumn)
{
    TCol *body = cols.Add();
    body->Alias = "A";
    body->FieldName = "NAME";
    body->CrossRole = htHorBody;
    TCol *total = cols.Add();
    total->Alias = "@";
    total->FieldName = "TOTAL";
    TCol *second = cols.Add();
    second->Alias = "@";
    second->FieldName = "TOTAL";
    TCol *id = cols.Add();
    id->Alias = "a";
    id->FieldName = "id";

    const struct
    {
        const char *ref;
        TCol *expected;
    } cases[] = {
        {"A.NAME", nullptr},
        {"@.TOTAL", total},
        {"@.total", total},
        {"A.ID", id},
        {"ID", id},
        {"LOOK.K", nullptr},
    };
    TFormatCommands commands(&run);
    for (const auto &c : cases) {
        const auto binding = BindFieldRef(commands, ParseFieldRef(c.ref));
        ASSERT_TRUE(binding) << c.ref;
        EXPECT_EQ(binding->LiveColumn(), c.expected) << c.ref;
    }
    EXPECT_EQ(errors, 0);
    const auto caption = BindCaption("@.TOTAL");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->LiveColumn(), total);
    EXPECT_FALSE(BindCaption("A.NAME")) << "a cross body column stays by name";
    EXPECT_FALSE(BindCaption("LOOK.K")) << "a data set name binds no column";
}

// A bound variable is read where it stands; when the list lost items since, by name again.
TEST_F(VornFieldRefs, BoundVariablesReadTheirCurrentValue)
{
    TVornPars pars(nullptr, &run);
    run.Pars = &pars;
    pars.Defs.SetVar("X", "one", vkUser, true);
    const auto commands = CompileFormatString("[=X]:[=LATER]", &run, false);
    commands->BindFields();
    EXPECT_EQ(commands->Items[0].BoundVar, pars.Defs.FindVar("X"));
    pars.Defs.SetVar("X", "two", vkUser, true);
    pars.Defs.SetVar("LATER", "made", vkUser, true);
    AnsiString result;
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "two:made");

    pars.Defs.Clear();
    pars.Defs.SetVar("X", "three", vkUser, true);
    commands->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "three:");

    // UTF-8 strings look their variables up at each evaluation.
    const auto utf8 = CompileFormatString("[=X]", &run, false, false, false, true, true);
    utf8->BindFields();
    EXPECT_EQ(utf8->Items[0].BoundVar, nullptr);
    run.Pars = nullptr;
}

// The prepare stage binds every string the run's registry holds; a string freed before is gone
// from the registry, and the first missing name ends the run at binding.
TEST(VornFieldRefsRegistry, TheRunsStringsAreBoundTogether)
{
    InstallBuildRun();
    InstallFieldRefResolver();
    {
        TRF run;
        run.RepFormat = rtText;
        std::vector<std::string> messages;
        run.OnError = [&messages](const TVornErr *error) {
            messages.push_back(error ? fromAnsi(error->Text).toStdString() : "<none>");
        };
        TVornDatas part;
        TVornData *a = part.AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("NAME", ftString, 10);
        a->AddRecordText("n");
        a->Open();
        VornBuildState() = {&part, nullptr, nullptr, nullptr};
        const auto name = CompileFormatString("[*A.NAME]", &run, false);
        const auto text = CompileFormatString("[*A.NAME?NAME=n]!", &run, false);
        auto freed = CompileFormatString("[*A.GONE]", &run, false);
        freed.reset();
        BindRunFormatStrings(run);
        EXPECT_TRUE(name->FieldsBound);
        EXPECT_TRUE(text->FieldsBound);
        ASSERT_TRUE(name->Items.back().Binding);
        EXPECT_TRUE(messages.empty());
        const auto missing = CompileFormatString("[*A.NOPE]", &run, false);
        EXPECT_THROW(BindRunFormatStrings(run), EAbort);
        EXPECT_EQ(
            messages, std::vector<std::string> {"В форматированной строке не найдено поле NOPE"});
        VornBuildState() = {};
    }
    SetFormatFieldResolver(nullptr);
    SetFormatFieldBinder(nullptr);
    SetRunExtensionFactory(nullptr);
    VornStopped = false;
}

// The prepare stage's step binds with the part's data sets and columns current, and leaves the
// build state as it was (the part's lists go with the part).
TEST(VornFieldRefsRegistry, ThePartsStepBindsWithThePartsLists)
{
    InstallBuildRun();
    InstallFieldRefResolver();
    {
        TRF run;
        run.RepFormat = rtText;
        TReportPart &part = CurPart(run);
        TVornData *a = PartDatas(part).AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("NAME", ftString, 10);
        a->AddRecordText("n");
        a->Open();
        TCols *cols = part.List<TCols>(TPartList::Cols);
        ASSERT_NE(cols, nullptr);
        TCol *col = cols->Add();
        col->Alias = AnsiString("A");
        col->FieldName = AnsiString("NAME");
        const auto text = CompileFormatString("[*A.NAME]", &run, false);
        ASSERT_TRUE(PrepareHooks().BindFormatFields);
        PrepareHooks().BindFormatFields(run, part);
        ASSERT_TRUE(text->FieldsBound);
        ASSERT_TRUE(text->Items.back().Binding);
        EXPECT_EQ(text->Items.back().Binding->LiveDataset(), a);
        EXPECT_EQ(text->Items.back().Binding->LiveColumn(), col);
        EXPECT_EQ(VornBuildState().Cols, nullptr);
        EXPECT_EQ(VornBuildState().PartDatas, nullptr);
    }
    SetFormatFieldResolver(nullptr);
    SetFormatFieldBinder(nullptr);
    PrepareHooks().BindFormatFields = nullptr;
    SetRunExtensionFactory(nullptr);
    VornStopped = false;
}

} // namespace vornfieldrefstest
