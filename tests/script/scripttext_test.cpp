/*
 * Feeds small texts to the script parser and compares the result, without building any component.
 * A parsed script holds descriptors, each with one or more items, and dumpScript flattens them to
 * one string per item so that a whole result compares as a list. The tests cover how lines combine
 * over a text, the state left when a text stops too early, and how a single descriptor line is
 * split.
 */
#include "compbuild_fixture.h"

namespace kiv::hostingtest {
namespace {

using ScriptText = HostingTest;

struct ParseCase
{
    const char *title;
    QStringList lines;
    // Each string reads: descriptor number, a colon, then kind, R for a raw item, name, class,
    // script names, component text, code name, code and line number, parted by semicolons. Several
    // entries in one field are joined by a slash. Code may contain semicolons itself, as in
    // "x;/END.".
    QStringList items;
};

TEST_F(ScriptText, ParsesWholeTextsIntoDescriptorsAndItems)
{
    const ParseCase cases[] = {
        {"a dot and a bang item on one line: the bang is sought first",
            {u".Form.TScriptTestBox!Dlg:TScriptTestBox"_s},
            {u"0:.;;Form.TScriptTestBox;;;;;;0"_s, u"0:!;;Dlg;TScriptTestBox;;;;;0"_s}},
        {"dots alone split at every dot", {u".Form.Inner"_s},
            {u"0:.;;Form;;;;;;0"_s, u"0:.;;Inner;;;;;;0"_s}},
        {"component text before any descriptor goes to a raw item",
            {u"  Number = 2  "_s, u""_s, u"Text = 'a'"_s},
            {u"0:.;R;;;;Number = 2/Text = 'a';;;0"_s}},
        {"text lines follow their descriptor; // cut; blank lines skipped",
            {u".Box"_s, u""_s, u"Number = 3 // three"_s, u"// only a comment"_s,
                u"!TScriptTestBox"_s, u"Text = 'x'"_s},
            {u"0:.;;Box;;;Number = 3;;;0"_s, u"1:!;;;TScriptTestBox;;Text = 'x';;;4"_s}},
        {"a bare : section gets END., :Name does not; code lines kept as they are",
            {u".Box"_s, u":"_s, u"begin { kept } // kept"_s, u"end;"_s, u":"_s, u".Other"_s,
                u":Имя"_s, u"procedure P; begin end;"_s, u":"_s},
            {u"0:.;;Box;;;;;begin { kept } // kept/end;/END.;0"_s,
                u"1:.;;Other;;;;Имя;procedure P; begin end;;5"_s}},
        {"a code name beginning with : gets END.", {u".Box"_s, u"::Name"_s, u"x;"_s, u":"_s},
            {u"0:.;;Box;;;;:Name;x;/END.;0"_s}},
        {"braces over three lines outside a code section",
            {u".Box"_s, u"Number = 1 { start"_s, u"Number = 2"_s, u"end } Text = 'b'"_s},
            {u"0:.;;Box;;;Number = 1/Text = 'b';;;0"_s}},
        {"braces on one line, the parts around them kept",
            {u".Box"_s, u"Number = 1 { gone } Text = 'c'"_s},
            {u"0:.;;Box;;;Number = 1/Text = 'c';;;0"_s}},
        {"braces over three lines inside a code section stay code",
            {u".Box"_s, u":"_s, u"{"_s, u"x := 1;"_s, u"}"_s, u":"_s},
            {u"0:.;;Box;;;;;{/x := 1;/}/END.;0"_s}},
        {"a descriptor line inside a brace comment is ignored",
            {u"{"_s, u".Hidden"_s, u"}"_s, u".Shown"_s}, {u"0:.;;Shown;;;;;;3"_s}},
        {"code before any descriptor goes to a raw dot item",
            {u":"_s, u"x := 1;"_s, u":"_s, u".Box"_s},
            {u"0:.;R;;;;;;x := 1;/END.;0"_s, u"1:.;;Box;;;;;;3"_s}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.title);
        TKIVCustomScript *script = parse(c.lines);
        EXPECT_EQ(dumpScript(script), c.items);
        // Every text above closes its sections and comments, so the parser must be back in its
        // normal state.
        EXPECT_EQ(script->ParseState(), TKIVCustomScript::Normal);
    }
}

TEST_F(ScriptText, AnUnclosedSectionOrCommentLeavesItsState)
{
    // The colon line opens a code section and no second one closes it, so the text ends in Code.
    EXPECT_EQ(parse({u".Box"_s, u":"_s, u"x;"_s})->ParseState(), TKIVCustomScript::Code);
    EXPECT_EQ(parse({u".Box"_s, u"{ open"_s})->ParseState(), TKIVCustomScript::Comment);
}

struct ItemCase
{
    // UTF-8, as one case has a Cyrillic script name; it also labels the case when a check fails.
    const char *line;
    QStringList items;
};

TEST_F(ScriptText, SplitsDescriptorLinesAndReadsTheItemSyntax)
{
    // A line is cut at the next bang, and at the next dot only when no bang is left. So ".A.B!C"
    // gives "A.B" and "C", while "!A!B.C" gives "A", "B" and "C". Within an item, a part such as
    // TScriptTestBox fills the class field even when it comes first, and parts such as S1 become
    // script names.
    const ItemCase cases[] = {
        {".TScriptTestBox", {u"0:.;;;TScriptTestBox;;;;;0"_s}},
        {".Box", {u"0:.;;Box;;;;;;0"_s}},
        {".TScriptTestBox:S1:S2", {u"0:.;;;TScriptTestBox;S1/S2;;;;0"_s}},
        {".Box:TScriptTestBox", {u"0:.;;Box;TScriptTestBox;;;;;0"_s}},
        {".Box:S1", {u"0:.;;Box;;S1;;;;0"_s}},
        {".Box:TScriptTestBox:S1:S2", {u"0:.;;Box;TScriptTestBox;S1/S2;;;;0"_s}},
        {".Box:S1:S2", {u"0:.;;Box;;S1/S2;;;;0"_s}},
        {"! Box : TScriptTestBox : Сценарий ", {u"0:!;;Box;TScriptTestBox;Сценарий;;;;0"_s}},
        {".A.B!C", {u"0:.;;A.B;;;;;;0"_s, u"0:!;;C;;;;;;0"_s}},
        {".A.B", {u"0:.;;A;;;;;;0"_s, u"0:.;;B;;;;;;0"_s}},
        {"!A!B.C", {u"0:!;;A;;;;;;0"_s, u"0:!;;B;;;;;;0"_s, u"0:.;;C;;;;;;0"_s}},
        {".Box:TY", {u"0:.;;Box;TY;;;;;0"_s}},
    };
    for (const ItemCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(dumpScript(parse({QString::fromUtf8(c.line)})), c.items);
    }
}

} // namespace
} // namespace kiv::hostingtest
