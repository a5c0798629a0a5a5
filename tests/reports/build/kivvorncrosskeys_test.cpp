#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorncrosskeys.h"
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

std::string describe(const TPackField &p)
{
    std::string out = "fields=" + AnsiText(p.Fields) + " var=" + AnsiText(p.VarName)
        + " agg=" + std::to_string(int(p.Aggregate)) + " glue=" + std::to_string(p.Glue)
        + " inv=" + std::to_string(p.Inverse) + " start=" + FormatOnce(p.StartFormat)
        + " final=" + FormatOnce(p.FinalFormat) + " between=";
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
                    if (!packs.empty())
                        packs.push_back('|');
                    packs.append(describe(p));
                }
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
    std::string before = "?", value = "?";
    ASSERT_TRUE(run(kFamilies, "-LET V old -PACKVAR V AVERAGE", [&](TRF &rf) {
        TReportPart &part = CurPart(rf);
        packVars = part.Grouping.HasPackVars;
        average = part.Average;
        TDef *def = rf.Pars->Defs.FindVar("V");
        before = def ? AnsiText(def->Value) : "<none>";
        if (def && part.PackVars.size() == 1) {
            bound = part.PackVars[0].Def == def && part.PackVars[0].Target == &def->Value;
            *part.PackVars[0].Target = "1, 2";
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
    ASSERT_TRUE(run(kFamilies, "-PACK X BETWEEN 1 a BETWEEN 2 b BETWEEN 3 c BETWEEN 4 d FINAL e",
        [&](TRF &rf) {
            const TPackField &p = BuildRun(rf).Packs.at(0);
            for (int i = 0; i < p.BetweenCount; ++i)
                between += std::to_string(p.BetweenEvery[std::size_t(i)])
                    + AnsiText(p.BetweenText[std::size_t(i)]);
            between += "|" + FormatOnce(p.FinalFormat);
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(between, "1a2b3c|e");
    EXPECT_TRUE(messages.join(u'|').contains(u"BETWEEN"_s)) << messages.join(u'|').toStdString();
    // A count that is no number ends the key.
    EXPECT_FALSE(run(kFamilies, "-PACK X BETWEEN three a", [](TRF &) {}));
}

TEST_F(PackKeys, ThePrepareStageGivesAColumnTheLastPackNamingIt)
{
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
            if (col.Pack)
                seen
                    += std::to_string(int(col.Pack->Aggregate)) + FormatOnce(col.Pack->FinalFormat);
            else
                seen += '-';
            packed.push_back(seen);
        }
    })) << messages.join(u'|').toStdString();
    RemovePackHooks();
    EXPECT_EQ(packed, (std::vector<std::string> {"X=11<none>", "Y=10!", "Z=0-"}));
}

} // namespace packkeystest
