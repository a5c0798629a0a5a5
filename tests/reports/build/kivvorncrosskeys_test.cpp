/*
 * Checks two key families, the packing of column values and the cross tables, by running key texts
 * and printing the result as one line. Each family has its own namespace with its registrations
 * and a describe function for its type. PACK descriptions are kept in the run and PACKVAR
 * descriptions in the part, and sub-keys fill the one added last. Cross tables hang in a list of
 * the part, and their shape is settled when the key ends, before the callback reads them. One
 * further test follows packs into the prepare stage through installed hooks.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorncrosskeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornpars.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;
using namespace Qt::StringLiterals;

namespace packkeystest {

const std::vector<TKeyProcRegistration> kFamilies {RegisterPackKeys};

// Prints a whole description, defaults included, so a sub-key that changes a field it should leave
// alone shows up in the comparison. Flags appear as 0 or 1, and std::to_string writes the range
// limit with six decimals, which is why 1.5 reads 1.500000.
std::string describe(const TPackField &p)
{
    std::string out = "fields=" + AnsiText(p.Fields) + " var=" + AnsiText(p.VarName)
        + " agg=" + std::to_string(int(p.Aggregate)) + " glue=" + std::to_string(p.Glue)
        + " inv=" + std::to_string(p.Inverse) + " start=" + FormatOnce(p.StartFormat)
        + " final=" + FormatOnce(p.FinalFormat) + " between=";
    // Only the first BetweenCount entries are in use; the loop must not run over the whole fixed
    // storage.
    for (int i = 0; i < p.BetweenCount; ++i)
        out += std::to_string(p.BetweenEvery[std::size_t(i)]) + ":"
            + AnsiText(p.BetweenText[std::size_t(i)]) + ";";
    return out + " eq=" + std::to_string(p.EqualHide) + " empty=" + std::to_string(p.EmptyHide)
        + " fl=" + std::to_string(p.FirstAndLast) + " range=" + std::to_string(p.RangeMode) + ","
        + std::to_string(p.RangeMax) + " sep=" + AnsiText(p.RangeSep)
        + " item=" + FormatOnce(p.ElemFormat) + " col=" + AnsiText(p.ColName);
}

TEST(PackKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterPackKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), PackKeyRows()), std::vector<std::string>());
}

class PackKeys : public LayoutKeysTest
{ };

TEST_F(PackKeys, SubKeysFillTheDescriptionTheirKeyAdded)
{
    // The aggregate is 0 without a word, 1 for SUM and 2 for AVERAGE. EQUALHIDE takes effect with
    // Near but not with an unknown word. RANGE 1.5 gives mode 1 with that limit, while
    // FIRSTANDLAST switches the mode on and leaves the limit at 0. CLEARBY stores its argument in
    // the field list of the PACKVAR, hence fields=2.
    const struct
    {
        const char *text;
        const char *packs; // the run's PACK descriptions
        const char *vars; // the part's PACKVAR descriptions
    } cases[] = {
        {"-PACK \"A.X\" BETWEEN 3 \", \" FINAL \"конец\"",
            "fields=A.X var= agg=0 glue=1 inv=0 start=<none> final=конец between=3:, ; eq=0 "
            "empty=0 fl=0 range=0,0.000000 sep=- item=<none> col=",
            ""},
        {"-PACK X SUM INVERSE START \"[\" EQUALHIDE Near EMPTYHIDE RANGE 1.5 INRANGEBETWEEN \"..\" "
         "FORMAT \"<>\" COL Y",
            "fields=X var= agg=1 glue=1 inv=1 start=[ final=<none> between= eq=1 empty=1 fl=0 "
            "range=1,1.500000 sep=.. item=<> col=Y",
            ""},
        {"-PACKVAR V AVERAGE FIRSTANDLAST CLEARBY 2 EQUALHIDE Whatever", "",
            "fields=2 var=V agg=2 glue=0 inv=0 start=<none> final=<none> between= eq=0 empty=0 "
            "fl=1 range=1,0.000000 sep=- item=<none> col="},
        // A second PACK is a new description; sub-keys go to the latest.
        {"-PACK X -PACK Y SUM",
            "fields=X var= agg=0 glue=0 inv=0 start=<none> final=<none> between= eq=0 empty=0 "
            "fl=0 range=0,0.000000 sep=- item=<none> col=|fields=Y var= agg=1 glue=0 inv=0 "
            "start=<none> final=<none> between= eq=0 empty=0 fl=0 range=0,0.000000 sep=- "
            "item=<none> col=",
            ""},
    };
    for (const auto &c : cases) {
        std::string packs, vars;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                // Appended piece by piece: GCC 12 at -O3 flags the joined temporaries.
                for (const TPackField &p : BuildRun(rf).Packs) {
                    // The bar goes between two descriptions and not after the last, so a text with
                    // one PACK expects no bar at all.
                    if (!packs.empty())
                        packs.push_back('|');
                    packs.append(describe(p));
                }
                // Collected apart from the packs of the run, so a PACKVAR that landed among them,
                // or the reverse, fails both comparisons.
                for (const TPackField &p : CurPart(rf).PackVars) {
                    if (!vars.empty())
                        vars.push_back('|');
                    vars.append(describe(p));
                }
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(packs, c.packs) << c.text;
        EXPECT_EQ(vars, c.vars) << c.text;
    }
}

TEST_F(PackKeys, PackVarMakesAnEmptyVariableTheBuildWritesInto)
{
    bool packVars = false, average = false, bound = false;
    // Neither start value can pass for a result: before has to become empty and value has to be
    // read back from the variable.
    std::string before = "?", value = "?";
    // LET gives V a value first, which shows that PACKVAR empties an existing variable and does
    // not merely create a missing one.
    ASSERT_TRUE(run(kFamilies, "-LET V old -PACKVAR V AVERAGE", [&](TRF &rf) {
        TReportPart &part = CurPart(rf);
        packVars = part.Grouping.HasPackVars;
        average = part.Average;
        TDef *def = rf.Pars->Defs.FindVar("V");
        before = def ? AnsiText(def->Value) : "<none>";
        // The size is checked before element 0 is touched. If it is wrong, bound stays false and
        // value stays "?", and the expectations report it.
        if (def && part.PackVars.size() == 1) {
            // Target must point at the value inside the very definition the name lookup finds. A
            // pointer to a copy would take the text written next without the script variable ever
            // changing.
            bound = part.PackVars[0].Def == def && part.PackVars[0].Target == &def->Value;
            *part.PackVars[0].Target = "1, 2";
            // Read back by name, the way a script reaches the variable, and not through the
            // pointer just used.
            value = AnsiText(rf.Pars->Defs.GetVar("V"));
        }
    })) << messages.join(u'|').toStdString();
    EXPECT_TRUE(packVars);
    EXPECT_TRUE(average);
    EXPECT_EQ(before, "");
    EXPECT_TRUE(bound);
    EXPECT_EQ(value, "1, 2");
}

TEST_F(PackKeys, AFourthBetweenIsLeftOutWithAMessage)
{
    std::string between;
    // The fourth BETWEEN finds no free place. It is dropped with a message, the run still
    // succeeds, and the FINAL after it still reaches the same PACK.
    ASSERT_TRUE(run(kFamilies, "-PACK X BETWEEN 1 a BETWEEN 2 b BETWEEN 3 c BETWEEN 4 d FINAL e",
        [&](TRF &rf) {
            // at() throws when no PACK was added, where plain indexing would read past the end.
            const TPackField &p = BuildRun(rf).Packs.at(0);
            for (int i = 0; i < p.BetweenCount; ++i)
                between += std::to_string(p.BetweenEvery[std::size_t(i)])
                    + AnsiText(p.BetweenText[std::size_t(i)]);
            between += "|" + FormatOnce(p.FinalFormat);
        }))
        << messages.join(u'|').toStdString();
    // Each piece is the count followed by its text, so 4d must be absent while the text behind the
    // bar comes from FINAL.
    EXPECT_EQ(between, "1a2b3c|e");
    EXPECT_TRUE(messages.join(u'|').contains(u"BETWEEN"_s)) << messages.join(u'|').toStdString();
    // A count that is no number ends the key.
    EXPECT_FALSE(run(kFamilies, "-PACK X BETWEEN three a", [](TRF &) {}));
}

TEST_F(PackKeys, ThePrepareStageGivesAColumnTheLastPackNamingIt)
{
    // InitColumnPack is called through PrepareHooks(), which takes no run, so the hooks have to be
    // in place before the callback and stay installed beyond the run until RemovePackHooks().
    InstallPackHooks();
    std::vector<std::string> packed;
    ASSERT_TRUE(run(kFamilies, "-PACK \"X,Y\" SUM -PACK \"Y\" FINAL \"!\"", [&](TRF &rf) {
        TCols cols {&rf, 1};
        for (const char *field : {"X", "Y", "Z"}) {
            TCol &col = *cols.Add();
            col.Alias.assign(1, 'A'); // GCC 12 at -O3 warns falsely on = "A"
            col.FieldName.assign(field);
            PrepareHooks().InitColumnPack(rf, col);
            std::string seen = std::string(field) + "=" + std::to_string(col.Packed);
            // A column that no PACK names has a null Pack, so the pointer decides between the
            // details and a dash.
            if (col.Pack)
                seen
                    += std::to_string(int(col.Pack->Aggregate)) + FormatOnce(col.Pack->FinalFormat);
            else
                seen += '-';
            packed.push_back(seen);
        }
    })) << messages.join(u'|').toStdString();
    RemovePackHooks();
    // X is named by the first PACK alone and shows packed 1, SUM as 1 and no final text. Y is
    // named by both and takes the second, with aggregate 0 and "!". Nothing names Z, so it stays
    // unpacked.
    EXPECT_EQ(packed, (std::vector<std::string> {"X=11<none>", "Y=10!", "Z=0-"}));
}

} // namespace packkeystest

namespace crosskeystest {

// Covers the cross keys alone; the test that opens a table adds the data keys to its own list.
const std::vector<TKeyProcRegistration> kFamilies {RegisterCrossKeys};

// The sign is used directly as an index, so the texts must follow the order of THorSigns exactly.
// A value added to the enum needs its text at the same position, otherwise the later signs print
// wrongly or the index runs past the end.
const char *signText(THorSigns sign)
{
    static const char *const texts[] = {"auto", "=", "<>", ">=", ">", "<=", "<", "[]", "()", "[)",
        "(]", "][", ")(", "](", ")[", "else", "elseauto"};
    return texts[int(sign)];
}

// A table as its keys left it: fields, flags, limits and the cases as written.
std::string describe(const THors &t)
{
    std::string out = AnsiText(t.HeadText);
    out.append("/");
    out.append(AnsiText(t.BodyText));
    // The two digits after xyxy are separate flags, the arrangement and whether it was given. "10"
    // is the default XYXY that no key asked for, and "01" is an explicit xxyy. A limit of -1 means
    // none was set.
    out.append(" auto=" + std::to_string(t.AutoDetect) + " main=" + std::to_string(t.MainHeadCount)
        + " xyxy=" + std::to_string(t.ArrangeXYXY) + std::to_string(t.ArrangeGiven)
        + " asc=" + std::to_string(t.OrderAsc) + " cols=" + std::to_string(t.MinCols) + ","
        + std::to_string(t.MaxCols) + " rows=" + std::to_string(t.MinRows) + ","
        + std::to_string(t.MaxRows) + " dir=" + std::to_string(int(t.Direction))
        + " fill=" + std::to_string(t.FillEmpty) + " line=" + std::to_string(t.SingleLine));
    // Printed only when present, so tables without an ORDERBY keep a shorter expected text.
    if (!t.OrderByText.empty()) {
        out.append(" by=");
        out.append(AnsiText(t.OrderByText));
    }
    for (const TSaveDetermineCrossCase &c : t.SavedCases) {
        out.append(" case");
        for (const TCrossCaseStringCond &cond : c.Conds) {
            out.append(" ");
            out.append(signText(cond.Sign));
            out.append(AnsiText(cond.Value1));
            // The second value belongs to the interval signs: "[]:1,9" prints as "[]1..9", while
            // "<=:5" has one value and prints as "<=5".
            if (!cond.Value2.empty()) {
                out.append("..");
                out.append(AnsiText(cond.Value2));
            }
        }
        out.append(" '");
        out.append(AnsiText(c.Captions));
        out.append("'");
    }
    return out;
}

std::string describeAll(TRF &rf)
{
    TReportPart &part = CurPart(rf);
    const TCrossTables *tables = PartCrosses(part);
    // A part without cross tables may have no list at all, which must not be dereferenced.
    if (!tables)
        return "<no list>";
    // Puts the settings shared by the whole list and the part in front of the single tables, since
    // one table can change them: in the last case below the second CROSS alone makes multi and
    // const 1.
    std::string out = "multi=" + std::to_string(tables->HasMultiRowCross) + " perrow="
        + std::to_string(tables->CrossPerRow) + " const=" + std::to_string(part.HasCalcConst)
        + " calccols=" + std::to_string(part.CalcCols != nullptr);
    for (const auto &t : tables->Items) {
        out.append(" | ");
        out.append(describe(*t));
    }
    return out;
}

TEST(CrossKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterCrossKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), CrossKeyRows()), std::vector<std::string>());
}

class CrossKeys : public LayoutKeysTest
{ };

TEST_F(CrossKeys, CrossFillsTheTableAndItsEndActionSettlesTheShape)
{
    // FIXCOLSCOUNT 4 sets both limits to 4, while MAXROWSCOUNT 3 leaves the lower one at -1. Any
    // such limit on rows or columns ends the single line form, and empty places are then filled
    // unless FILLEMPTY says No. With cases of its own a table is no longer found from the data, so
    // auto and calccols become 0. A lone ELSE AutoCross saves no case and leaves auto at 1, but
    // next to another ELSE it is kept as a case and perrow is 1.
    const struct
    {
        const char *text;
        const char *tables;
    } cases[] = {
        // No sub-keys: found from the data, one row, nothing to fill.
        {"-CROSS MONTH \"QTY,AMOUNT\"",
            "multi=0 perrow=1 const=0 calccols=1 | MONTH/QTY,AMOUNT auto=1 main=1 xyxy=10 asc=1 "
            "cols=-1,-1 rows=-1,-1 dir=0 fill=0 line=1"},
        {"-CROSS M S FIXCOLSCOUNT 4",
            "multi=1 perrow=1 const=1 calccols=1 | M/S auto=1 main=1 xyxy=10 asc=1 cols=4,4 "
            "rows=-1,-1 dir=0 fill=1 line=0"},
        {"-CROSS M S MAXROWSCOUNT 3 FILLEMPTY No DIRECTION downRight ORDER Desc ARRANGE xxyy "
         "MAINHEADCOUNT 2 ORDERBY \"Y\"",
            "multi=1 perrow=1 const=0 calccols=1 | M/S auto=1 main=2 xyxy=01 asc=0 cols=-1,-1 "
            "rows=-1,3 dir=1 fill=0 line=0 by=Y"},
        // Numbers that are none: the count 1, the limits none.
        {"-CROSS M S MAINHEADCOUNT many FIXCOLSCOUNT few FIXROWSCOUNT 2 ORDER sideways",
            "multi=1 perrow=1 const=1 calccols=1 | M/S auto=1 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=2,2 dir=0 fill=1 line=0"},
        // Only AutoCross given: found from the data after all.
        {"-CROSS M S ELSE AutoCross",
            "multi=0 perrow=1 const=0 calccols=1 | M/S auto=1 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=-1,-1 dir=0 fill=0 line=1"},
        {"-CROSS M S CASE \"<=:5;>:0\" \"a,b\" CASE \"[]:1,9\" \"\" ELSE \"Прочее\"",
            "multi=0 perrow=0 const=0 calccols=0 | M/S auto=0 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=-1,-1 dir=0 fill=0 line=1 case <=5 >0 'a,b' case []1..9 '' case else "
            "'Прочее'"},
        {"-CROSS M S ELSE \"AllInOne:Прочее\" ELSE AutoCross",
            "multi=0 perrow=1 const=0 calccols=0 | M/S auto=0 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=-1,-1 dir=0 fill=0 line=1 case else 'Прочее' case elseauto ''"},
        // A second CROSS appends a table; the first keeps its own.
        {"-CROSS M S -CROSS Y \"S,Q\" FIXROWSCOUNT 2",
            "multi=1 perrow=1 const=1 calccols=1 | M/S auto=1 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=-1,-1 dir=0 fill=0 line=1 | Y/S,Q auto=1 main=1 xyxy=10 asc=1 cols=-1,-1 "
            "rows=2,2 dir=0 fill=1 line=0"},
    };
    for (const auto &c : cases) {
        std::string tables;
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) { tables = describeAll(rf); }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(tables, c.tables) << c.text;
    }
}

TEST_F(CrossKeys, ACaseConditionWithoutItsSignEndsTheRunWithError9)
{
    std::string tables = "<not reached>";
    EXPECT_FALSE(run(kFamilies, "-CROSS M S CASE \"=:1;5\" \"\" -MES after",
        [&](TRF &rf) { tables = describeAll(rf); }));
    // The message quotes the complete condition text "=:1;5", although only its second piece, 5,
    // lacks a sign.
    const QString all = messages.join(u'|');
    EXPECT_TRUE(all.contains(u"В -Cross Case неверно задан знак попадания в строке \"=:1;5\""_s))
        << all.toStdString();
    // The -MES key behind the faulty CROSS must not have run, which shows that the error ends the
    // run and not just the key.
    EXPECT_FALSE(all.contains(u"after"_s));
}

TEST_F(CrossKeys, CasesByTableAddOneCasePerRecordOfTheNamedTable)
{
    // The data keys are needed for -OPEN, which supplies the records.
    const std::vector<TKeyProcRegistration> families {RegisterDataKeys, RegisterCrossKeys};
    std::string tables;
    // The table gets two records through VALS. The condition and caption texts are worked out once
    // for each record, so "=:[*T.V]" becomes "=:1" and then "=:5". The name t finds the table
    // opened as T, and the table name NONE adds no case.
    ASSERT_TRUE(run(families,
        "-OPEN T \"\" FIELDS \"V i, C s\" VALS \"1, one\" VALS \"5, five\" "
        "-CROSS M S CASESBYTABLE t \"=:[*T.V]\" \"[*T.C]\" CASESBYTABLE NONE \"=:1\" \"x\"",
        [&](TRF &rf) { tables = describeAll(rf); }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(tables,
        "multi=0 perrow=0 const=0 calccols=0 | M/S auto=0 main=1 xyxy=10 asc=1 cols=-1,-1 "
        "rows=-1,-1 dir=0 fill=0 line=1 case =1 'one' case =5 'five'");
}

} // namespace crosskeystest
