/*
 * Covers a sorted set of named variables and the replacement of their references in a text. Names
 * are compared without case, and the set is kept longest name first, which suits expansion, where
 * the longest name that fits after a percent sign wins. Setting, finding and deleting are tested
 * first, together with the pointer to the current variable; the later tests fix the finer rules of
 * expansion, including its limits and its behaviour on very long texts.
 */
#include "reports/language/kivvorndefs.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;

namespace {

// Collects the names in stored order, so that a comparison checks the sorting as well as the
// contents.
std::vector<std::string> defNames(const TDefs &defs)
{
    std::vector<std::string> names;
    for (int i = 0; i < defs.Count(); ++i)
        names.push_back(defs.GetItem(i)->Name);
    return names;
}

TEST(VornDefsOrder, LongestFirstThenUpperCasedBytes)
{
    TDefs defs;
    // The names arrive unsorted. Among those of three characters "ab0" comes first, because the
    // digit (48) lies below C (67). The last name holds a byte above 127, which has to be compared
    // as unsigned to end up behind the others.
    for (const char *name : {"b", "AB", "a", "abc", "Ab_", "ab0", "_", "Z", "\xc0"})
        defs.SetVar(name, "v", vkUser, true);
    // "_" (95) sorts after the letters folded to upper case (65-90) and before Cyrillic bytes.
    EXPECT_EQ(defNames(defs),
        (std::vector<std::string> {"ab0", "abc", "Ab_", "AB", "a", "b", "Z", "_", "\xc0"}));
}

TEST(VornDefsSet, SameNameIgnoringCaseKeepsNameAndKind)
{
    TDefs defs;
    TDef &first = defs.SetVar("Total", "1", vkSystem, true);
    TDef &second = defs.SetVar("TOTAL", "2", vkUser, true);
    // Setting a known name changes the entry in place, so a reference obtained earlier shows the
    // new value.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(defs.Count(), 1);
    EXPECT_EQ(first.Name, "Total");
    EXPECT_EQ(first.Value, "2");
    EXPECT_EQ(first.VarKind, vkSystem);
    defs.SetVar("total", "3", vkSynonym, false);
    EXPECT_EQ(defs.GetVar("TOTAL"), "2");
    // Overwrite clear still makes a missing variable.
    defs.SetVar("New", "n", vkUser, false);
    EXPECT_EQ(defs.GetVar("new"), "n");
}

// The dialog's type stays with the value it wrote: a new value from anything else drops it, a
// default that changes nothing keeps it.
TEST(VornDefsSet, ANewValueDropsTheDialogsType)
{
    TDefs defs;
    // The 9 only has to differ from 0, the type a newly made variable has.
    defs.SetVar("Day", "05.12.2026", vkUser, true).DlgValueType = 9;
    defs.SetVar("DAY", "", vkUser, false);
    EXPECT_EQ(defs.FindVar("Day")->DlgValueType, 9);
    defs.SetVar("day", "x", vkUser, true);
    EXPECT_EQ(defs.FindVar("Day")->DlgValueType, 0);
    EXPECT_EQ(defs.SetVar("Other", "1", vkUser, true).DlgValueType, 0);
    // The mark for a value taken from a file item is dropped by a new value in the same way.
    defs.SetVar("File", "/home/u/r.txt", vkUser, true).FromFileItem = true;
    defs.SetVar("file", "/etc/x", vkUser, true);
    EXPECT_FALSE(defs.FindVar("File")->FromFileItem);
}

TEST(VornDefsFind, MissingNamesAndOutOfRange)
{
    TDefs defs;
    defs.SetVar("ABC", "1", vkUser, true);
    defs.SetVar("A", "2", vkUser, true);
    // AB lies between a longer and a shorter stored name, and neither may be taken for it. GetVar
    // returns an empty text for a missing name, so only FindVar can tell missing from empty.
    EXPECT_EQ(defs.FindVar("AB"), nullptr);
    EXPECT_EQ(defs.GetVar("AB"), "");
    EXPECT_EQ(defs.FindVar("abc")->Value, "1");
    EXPECT_EQ(defs.GetItem(2), nullptr);
    EXPECT_EQ(defs.GetItem(-1), nullptr);
}

TEST(VornDefsCurrent, ClearedWhenItsItemGoes)
{
    TDefs defs;
    TDef &a = defs.SetVar("A", "", vkUser, true);
    defs.SetVar("BB", "", vkUser, true);
    // The current variable is held as a pointer to the item. Removing a different item must leave
    // it valid, and removing the item itself must reset it, or it would point to freed memory. BB
    // is longer and therefore at index 0, which makes A the second one to go.
    defs.SetCurrentVar(&a);
    defs.Delete(0); // BB
    EXPECT_EQ(defs.CurrentVar(), &a);
    defs.Delete(0); // A
    EXPECT_EQ(defs.CurrentVar(), nullptr);
    defs.SetVar("C", "", vkUser, true);
    defs.SetCurrentVar(defs.GetItem(0));
    defs.Clear();
    EXPECT_EQ(defs.CurrentVar(), nullptr);
}

struct ExpandCase
{
    std::string text;
    std::string expanded;
};

TEST(VornDefsExpand, ReferenceTable)
{
    TDefs defs;
    defs.SetVar("A", "(a)", vkUser, true);
    defs.SetVar("AB", "(ab)", vkUser, true);
    defs.SetVar("B", "1", vkUser, true);
    defs.SetVar("A1", "(a1)", vkUser, true);
    defs.SetVar("P", "%A", vkUser, true);
    defs.SetVar("Q", "[%A]", vkUser, true);
    defs.SetVar("pct", "%", vkUser, true);
    // Brackets mark where a name ends, so "[%A]BC" uses A although AB would fit without them. The
    // text is worked through from the right: in "%A%B" the reference to B first becomes 1, which
    // leaves "%A1". A value may thus complete a name begun to its left, but a percent sign inside
    // a value starts no reference. Unknown names and single percent signs stay as they are.
    const ExpandCase cases[] = {
        {"%ABC", "(ab)C"},
        {"[%A]BC", "(a)BC"},
        {"x[%ab]y", "x(ab)y"},
        {"[%NAME]", "[%NAME]"},
        {"[%A" + std::string(120, ' ') + "]", "[%A" + std::string(120, ' ') + "]"},
        {"[%AB", "[%AB"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"%", "%"},
        {"%%%", "%%%"},
        {"%a", "(a)"},
        // The right reference builds the name of the left one.
        {"%A%B", "(a1)"},
        {"%AB%B", "(ab)1"},
        // Values are never scanned again.
        {"%P", "%A"},
        {"%Q", "[%A]"},
        {"%pct%pct", "%%"},
        {"%Z", "%Z"},
        {"a%b", "a1"},
    };
    for (const ExpandCase &c : cases) {
        AnsiString text = c.text;
        defs.ExpandVars(text);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
}

TEST(VornDefsExpand, BracketReachIsOneHundredCharacters)
{
    TDefs defs;
    const std::string name99(99, 'N');
    const std::string name100(100, 'N');
    defs.SetVar(name99, "99", vkUser, true);
    defs.SetVar(name100, "100", vkUser, true);
    // With 99 letters the closing bracket is the 100th character after the percent sign, the last
    // one still looked at.
    AnsiString within = "[%" + name99 + "]";
    defs.ExpandVars(within);
    EXPECT_EQ(within, "99");
    // The "]" is the 101st character after the "%": out of reach, and no plain form is tried.
    AnsiString beyond = "[%" + name100 + "]";
    defs.ExpandVars(beyond);
    EXPECT_EQ(beyond, "[%" + name100 + "]");
}

TEST(VornDefsExpand, EmptyNameMatchesAfterAnyPercent)
{
    TDefs defs;
    defs.SetVar("", "<e>", vkUser, true);
    defs.SetVar("X", "<x>", vkUser, true);
    // The empty name fits where no longer one does, so "%Y" gives its value followed by Y. The
    // percent sign at the very end has nothing after it and stays.
    AnsiString text = "%X %Y [%] 5%";
    defs.ExpandVars(text);
    EXPECT_EQ(text, "<x> <e>Y <e> 5%");
}

TEST(VornDefsExpand, ManyReferencesInALongText)
{
    TDefs defs;
    // The value is its own reference, so the text must come out unchanged; scanning values again
    // would never end.
    defs.SetVar("V", "%V", vkUser, true);
    AnsiString text;
    for (int i = 0; i < 200000; ++i)
        text += "%V";
    const AnsiString expected = text;
    defs.ExpandVars(text);
    EXPECT_EQ(text, expected);
    // About a million percent signs without a single match. Work that grew with the square of the
    // length would make this test run noticeably long.
    AnsiString percents(1 << 20, '%');
    defs.ExpandVars(percents);
    EXPECT_EQ(percents, AnsiString(1 << 20, '%'));
}

} // namespace
