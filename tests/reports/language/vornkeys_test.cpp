/*
 * Checks the table of report keys, the lookup that finds a row by name, the procedures attached to
 * rows and the program that generates a table from a keys file. The table tests pin counts,
 * references and names; the lookup tests compare FindKey first with chosen cases and then with
 * walkFindKey, a plain walk over the same rows. The procedure tests pass registration functions
 * through BuildKeyProcs and read the faults reported, and one of them installs procedures for the
 * whole process, which works only once. The generator tests run the real program on small inputs
 * in a temporary directory.
 */
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// The argument counts of the rows in table order as the listing gives them ("r": a reference
// row), copied from the listing itself rather than from keys.txt.
constexpr const char *kListedArgCounts[] = {
    "31101100010110111111210111122233333101111111210111111r0222001021",
    "110220002r1001222222200002r2r2r021111111r1r1r1r0102r2222222r2r2r",
    "2r111111111111r1r1r1r22r2r10111211111111r1r1r1r1r100110010010111",
    "2100012110r1111121111111111r3000011013002r2111111111111123110001",
    "21100111111r1332112222312221rr002r2r000002r3r22r1122221100000000",
    "1111111r1r1r1r21111111111rrrr11121111r111111r1111111110212121211",
    "3212121212111111112r12211200111101113112121231211110111112111111",
    "11112121rrrrr31011201100002111222122221200000010r001111111001111",
    "1110011110111111111111112211112211311111111111100110010001111012",
    "2220r1111111111111111220r0r0r0r0r000000010120002r1112r2r2r2r2r2r",
    "2r00002r11111012111111111111111111132000012222",
};

// Joins the lines so that the character at index n belongs to row n: the leading 3 is the argument
// count of row 0. Where the lines break has no meaning.
std::string listedArgCounts()
{
    std::string all;
    for (const char *part : kListedArgCounts)
        all += part;
    return all;
}

int countRows(bool (*test)(int row))
{
    int n = 0;
    for (int row = 0; row < kKeyCount; ++row)
        n += test(row) ? 1 : 0;
    return n;
}

// The numbers belong together: 618 named rows and 68 reference rows make up the 686. Adding or
// removing a key means adjusting several of them, while the loop checks the rules that hold row by
// row.
TEST(VornKeysTable, Counts)
{
    EXPECT_EQ(kKeyCount, 686);
    EXPECT_EQ(countRows([](int r) { return kKeyDefs[r].Level == 0; }), 173);
    EXPECT_EQ(countRows([](int r) { return !kKeyDefs[r].Name.empty(); }), 618);
    EXPECT_EQ(countRows([](int r) { return IsReferenceRow(r); }), 68);
    EXPECT_EQ(countRows([](int r) { return kKeyProcMarks[r].Start; }), 560);
    EXPECT_EQ(countRows([](int r) { return kKeyProcMarks[r].End; }), 81);
    EXPECT_EQ(countRows([](int r) { return kKeyDefs[r].Level == 4; }), 22);
    EXPECT_EQ(countRows([](int r) { return kKeyDefs[r].ArgDefs != nullptr; }), 25);
    EXPECT_EQ(countRows([](int r) { return !kKeyDefs[r].Help.empty(); }), 2);
    // The argument types keep the order of their listing.
    EXPECT_EQ(katCodeInt, 6);
    EXPECT_EQ(katCodeOrPref, 11);
    EXPECT_EQ(katLayers, 20);
    for (int row = 0; row < kKeyCount; ++row) {
        SCOPED_TRACE(std::string(KeyMemberName(row)));
        const TKeyDef &def = kKeyDefs[row];
        // Help texts stand on named rows.
        EXPECT_TRUE(def.Help.empty() || !def.Name.empty());
        EXPECT_EQ(def.Name.empty(), IsReferenceRow(row));
        // A row is followed by its sub-keys: the level never rises by more than one.
        EXPECT_LE(def.Level, row == 0 ? 0 : kKeyDefs[row - 1].Level + 1);
        // Lookup goes through a reference to the named rows behind it, so a procedure stored on
        // the reference row itself would not be reached.
        EXPECT_FALSE(IsReferenceRow(row) && (kKeyProcMarks[row].Start || kKeyProcMarks[row].End));
    }
}

TEST(VornKeysTable, ArgumentCountsOfTheListing)
{
    const std::string listed = listedArgCounts();
    ASSERT_EQ(listed.size(), std::size_t(kKeyCount));
    for (int row = 0; row < kKeyCount; ++row) {
        // A reference row stores a negative number in ArgCount, so it is recognised before the
        // count is turned into a digit. Counts go up to 3, which keeps the digit a single
        // character.
        const char written = IsReferenceRow(row) ? 'r' : char('0' + kKeyDefs[row].ArgCount);
        EXPECT_EQ(written, listed[std::size_t(row)])
            << "row " << row << " " << KeyMemberName(row) << " (" << kKeyDefs[row].Name << ")";
    }
}

// DisplayName restores the mixed-case spelling from the flags: with 0x52 the name stored in
// capitals is shown as OnTryExec. With flags 0 the name is shown as stored, such as PAGE, and a
// reference row has no name to show.
TEST(VornKeysTable, FlagsSpellTheThreeNamesTheListingGives)
{
    struct Case
    {
        int row;
        std::uint32_t flags;
        const char *display;
    };
    const Case cases[] = {
        {keyDB, 0x3, "DB"},
        {keyONTRYEXEC, 0x52, "OnTryExec"},
        {keyReplaceInVar, 0x182, "ReplaceInVar"},
        {keyPAGE, 0, "PAGE"},
        {keyDialog, 0, "?"},
        {parGroupByLevel, 0, ""},
        {-1, 0, ""},
        {kKeyCount, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The last two cases lie outside the table, where reading kKeyDefs would be out of bounds;
        // DisplayName has to cope with them itself and give an empty text.
        if (IsKeyRow(c.row)) {
            EXPECT_EQ(kKeyDefs[c.row].Flags, c.flags);
        }
        EXPECT_EQ(DisplayName(c.row), c.display);
    }
    EXPECT_EQ(countRows([](int r) { return kKeyDefs[r].Flags != 0; }), 3);
}

// The help texts the definitions quote, on their rows.
TEST(VornKeysTable, HelpTextsTheDefinitionsQuote)
{
    const struct
    {
        const char *path;
        int row;
        std::u16string_view text;
        bool whole; // the whole help text, else a sentence of it
    } cases[] = {
        {"OPEN.CASH", FindKey("CASH", keyOPEN),
            u"Кешировать определенные поля (для быстрого поиска в [*...?...])", true},
        {"DEF", keyDEF, u"Значение можно записывать в форматированном виде.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // FindKey gives -1 when the name is not found, and the next line uses the row as an index.
        ASSERT_GE(c.row, 0);
        const std::u16string_view help = kKeyDefs[c.row].Help;
        if (c.whole) {
            EXPECT_EQ(help, c.text);
        } else {
            EXPECT_NE(help.find(c.text), std::u16string_view::npos);
        }
    }
}

// A reference row encodes its target in a negative ArgCount. Minus n refers to the run of rows
// that starts at row n, and minus (kKeyRefSingle + n) to row n alone. ResolveKeyRow follows the
// chain until it reaches a row that is no reference: keyMargBorder leads to parBorderColor, itself
// a reference, and so ends at parColorHead.
TEST(VornKeysTable, ReferenceRowsHoldTheirTargets)
{
    struct Case
    {
        int row;
        int argCount; // as stored
        int resolved;
    };
    const Case cases[] = {
        {parHeadBorderColorBorderLeft, -parHeadBorderLeft, parHeadBorderLeft},
        {parMarkElseCaseColor, -parMarkColor, parMarkColor},
        {parGroupByLevel, -(kKeyRefSingle + keyLevel), keyLevel},
        {parPageMarg, -(kKeyRefSingle + parColSpanMarg), parColSpanMarg},
        {parHeadNumColsBorderLeft, -parBorderLeft, parBorderLeft},
        {parDialog2, -parFORM, parFORM},
        // A run whose first row is itself a reference leads through it.
        {keyMargBorder, -parBorderColor, parColorHead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(KeyMemberName(c.row)));
        EXPECT_EQ(kKeyDefs[c.row].ArgCount, c.argCount);
        EXPECT_EQ(ResolveKeyRow(c.row), c.resolved);
    }
    EXPECT_EQ(ResolveKeyRow(keyDB), keyDB);
    EXPECT_EQ(ResolveKeyRow(-1), -1);
    EXPECT_EQ(ResolveKeyRow(kKeyCount), -1);
}

struct LookupCase
{
    const char *name;
    // A std::string and not a pointer, so that a case can hold a zero byte in its middle; that
    // literal is given with its length of 4 because it would otherwise end at the zero.
    std::string text;
    int context;
    int expected;
};

// Names at the top level are written with a dash and sub-keys without one, and each form fails in
// the other place. Only direct sub-keys of the context count, together with the rows that
// references among them admit. Anything else gives -1, including empty, very long and non-Latin
// text.
TEST(VornKeysLookup, Cases)
{
    // LEVEL in GROUPBY shows the limits of a single-row reference: from keyGroupBy the word ROWS
    // is not found, because the reference admits only LEVEL itself. With that reference row as the
    // context, the search moves to LEVEL's own sub-keys and finds parLevelRows. A run that starts
    // in the middle admits only the siblings from there on, so FORMAT finds TOTAL but not HEAD.
    const LookupCase cases[] = {
        {"top level needs the dash", "DB", -1, -1},
        {"top level, lower case", "-db", -1, keyDB},
        {"top level, mixed case", "-Head", -1, keyHEAD},
        {"context out of the table is the top level", "-DB", kKeyCount, keyDB},
        {"negative context is the top level", "-DB", -7, keyDB},
        {"parameter dialog", "-?", -1, keyDialog},
        {"? without the dash", "?", -1, -1},
        {"> of EDIT", ">", parEDIT, parrMark},
        {"> through RADIOGROUP's reference", ">", parRADIOGROUP, parrMark},
        {"LEFT through HEAD.BORDERCOLOR's reference", "LEFT", parHeadBorderColor,
            parHeadBorderLeft},
        {"LEFT from MARG reaches BORDER.LEFT", "left", keyMarg, parBorderLeft},
        {"HEAD from MARG through nested references", "HEAD", keyMarg, parColorHead},
        {"GROUPBY admits the top-level HEAD", "HEAD", keyGroupBy, keyHEAD},
        {"GROUPBY admits BREAK", "BREAK", keyGroupBy, keyBreak},
        {"GROUPBY's own MAX", "MAX", keyGroupBy, parGroupByMax},
        {"GROUPBY does not admit NOCOL", "NOCOL", keyGroupBy, -1},
        {"a single-row reference admits the row, not its sub-keys", "ROWS", keyGroupBy, -1},
        {"a reference row as context leads to its row", "ROWS", parGroupByLevel, parLevelRows},
        {"FROM of TAIL.LEGEND", "FROM", parLEGEND, parLegendFrom},
        {"FROM of LEVEL", "FROM", keyLevel, parLevelFrom},
        {"CONSTRAINT's sub-keys are not PAGE's", "MAXWIDTH", keyPAGE, -1},
        {"PAGE's own WIDTH", "WIDTH", keyPAGE, parWIDTH},
        {"deeper rows are passed over", "LEFT", keyHEAD, -1},
        {"a sub-key written with the dash", "-MAXWIDTH", keyConstraint, -1},
        {"FORMAT admits COLOR's sub-keys from TOTAL", "TOTAL", keyFormat, parColorTotal},
        {"FORMAT does not admit those before TOTAL", "HEAD", keyFormat, -1},
        {"NCBORDER admits BORDER from LEFT", "TOP", parHeadNumColsBorder, parBorderTop},
        {"NCBORDER does not admit COLOR's sub-keys", "HEAD", parHeadNumColsBorder, -1},
        {"CELLWRAP through CELLFORMAT to COLOR", "BODY", keyCellWrap, parColorBody},
        {"CELLWRAP through CELLFORMAT", "DATETIME", keyCellWrap, parCellFormatDateTime},
        {"OPEN's own CASH", "CASH", keyOPEN, parOpenCash},
        {"OPEN admits REPQ's sub-keys", "READFILE", keyOPEN, parRQRF},
        {"CROSS admits HORIZONTAL's sub-keys", "ORDER", keyCross, parCrossOrder},
        {"a single reference to COLSPAN.BORDER", "BORDER", parRowSpanHiddenText, parColSpanBorder},
        {"not the sub-keys of COLSPAN.BORDER", "LEFT", parRowSpanHiddenText, -1},
        {"WHENELSE admits WHEN's sub-keys", "SETVAL", parrWhenElse, parrWhenSetVal},
        {"DIALOG admits ?'s sub-keys", "SHOW", keyDialog2, parSHOW},
        {"DATAENCODINGBYTYPE", "DATEZERO", parRQRFCellsDataEncodingByType,
            parRQRFCellsDataEncodingDateZero},
        {"empty text", "", -1, -1},
        {"the dash alone", "-", -1, -1},
        {"empty text in a context", "", keyHEAD, -1},
        {"bytes above 127", "-DB\xC0", -1, -1},
        {"Cyrillic is not folded", "-\xE4\xE1", -1, -1},
        {"a very long text", "-" + std::string(99999, 'A'), -1, -1},
        {"a very long text in a context", std::string(100000, 'L'), keyHEAD, -1},
        {"an embedded zero", std::string("-D\0B", 4), -1, -1},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindKey(c.text, c.context), c.expected)
            << KeyMemberName(FindKey(c.text, c.context));
    }
}

// Every named row is found from its parent's context, or, where the first match wins, an
// earlier row of the same name that the context admits.
TEST(VornKeysLookup, EveryNamedRowIsFoundFromItsParent)
{
    for (int row = 0; row < kKeyCount; ++row) {
        const TKeyDef &def = kKeyDefs[row];
        if (IsReferenceRow(row))
            continue;
        // The parent is the nearest earlier row one level up. A top-level row finds none and ends
        // at -1, which is not used because its context is -1 anyway.
        int parent = row - 1;
        while (parent >= 0 && kKeyDefs[parent].Level != def.Level - 1)
            --parent;
        std::string text(def.Level == 0 ? "-" : "");
        text += def.Name;
        const int found = FindKey(text, def.Level == 0 ? -1 : parent);
        SCOPED_TRACE(std::string(KeyMemberName(row)));
        ASSERT_GE(found, 0);
        EXPECT_TRUE(found == row || (found < row && kKeyDefs[found].Name == def.Name))
            << "found " << KeyMemberName(found);
    }
}

// The lookup as the table's rules state it, walking the rows at every call: the oracle for the
// lists the generator precomputes.
int walkMatch(int row, std::string_view name, int depth)
{
    // A chain of references cannot pass through more rows than the table has without repeating
    // one, so a greater depth means a loop and ends the recursion.
    if (depth > kKeyCount)
        return -1;
    if (!IsReferenceRow(row))
        return kKeyDefs[row].Name == name ? row : -1;
    const int n = -kKeyDefs[row].ArgCount;
    if (n >= kKeyRefSingle)
        return walkMatch(n - kKeyRefSingle, name, depth + 1);
    // A run goes from row n to the last of its siblings and ends at the first row of a lower
    // level. Deeper rows in between are sub-keys of those siblings and are passed over.
    for (int i = n; i < kKeyCount && kKeyDefs[i].Level >= kKeyDefs[n].Level; ++i) {
        if (kKeyDefs[i].Level != kKeyDefs[n].Level)
            continue;
        if (const int found = walkMatch(i, name, depth + 1); found >= 0)
            return found;
    }
    return -1;
}

// Expects a context below kKeyCount, as it indexes the table with it; a negative one means the top
// level. Only a to z are raised to capitals, so bytes above 127 are compared as they are.
int walkFindKey(std::string text, int context)
{
    for (char &c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (context < 0) {
        if (text.empty() || text[0] != '-')
            return -1;
        for (int row = 0; row < kKeyCount; ++row) {
            if (kKeyDefs[row].Level == 0 && kKeyDefs[row].Name == text.substr(1))
                return row;
        }
        return -1;
    }
    // Takes a single step, unlike ResolveKeyRow: the context keyMargBorder becomes parBorderColor,
    // although that row is itself a reference. The search then covers the rows below that target,
    // and FindKey is held to the same result.
    if (IsReferenceRow(context)) {
        const int n = -kKeyDefs[context].ArgCount;
        context = n >= kKeyRefSingle ? n - kKeyRefSingle : n;
    }
    const int level = kKeyDefs[context].Level;
    for (int i = context + 1; i < kKeyCount && kKeyDefs[i].Level > level; ++i) {
        if (kKeyDefs[i].Level != level + 1)
            continue;
        if (const int found = walkMatch(i, text, 0); found >= 0)
            return found;
    }
    return -1;
}

// Tries every distinct name in every context, the top level included, so wrong hits are found as
// well as missed ones. Names recur across the table, and keeping each once saves repeated work.
TEST(VornKeysLookup, AgreesWithAWalkOfTheRowsInEveryContext)
{
    std::vector<std::string> words;
    for (int row = 0; row < kKeyCount; ++row) {
        if (!kKeyDefs[row].Name.empty()
            && std::find(words.begin(), words.end(), kKeyDefs[row].Name) == words.end())
            words.emplace_back(kKeyDefs[row].Name);
    }
    int found = 0;
    for (int context = -1; context < kKeyCount; ++context) {
        for (const std::string &word : words) {
            std::string text(context < 0 ? "-" : "");
            text += word;
            const int expected = walkFindKey(text, context);
            ASSERT_EQ(FindKey(text, context), expected)
                << text << " in " << (context < 0 ? "the top level" : KeyMemberName(context));
            found += expected >= 0 ? 1 : 0;
        }
    }
    // Not a vacuous agreement: the walk finds rows.
    EXPECT_GE(found, 618);
}

// The stored count of a reference row is a negative code, so ArgCount has to go to the target
// first: parGroupByBreak gives the 2 arguments of BREAK. Outside the table the answer is 0.
TEST(VornKeysLookup, ArgCountFollowsReferences)
{
    const std::pair<int, int> cases[] = {
        {keyDB, 3},
        {keyONTRYEXEC, 1},
        {parGroupByLevel, 0},
        {parGroupByBreak, 2},
        {parGroupByMax, 3},
        {parPageMarg, 1},
        {parHeadBorderColorBorderLeft, 0},
        {parDialog2, 0},
        {-1, 0},
        {kKeyCount, 0},
    };
    for (const auto &[row, count] : cases) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ArgCount(row), count);
    }
}

// The bodies stay empty because the tests look only at which slots hold these addresses.
void startProc(TRF *) { }
void endProc(TRF *) { }

// familyRows are the rows the registration is answerable for: a marked row among them that stays
// empty is a fault. Passing none checks only that what was set is allowed where it stands.
struct ProcCase
{
    const char *name;
    TKeyProcRegistration family;
    std::vector<int> familyRows;
    std::vector<std::string> faults;
};

std::string rowName(int row)
{
    return std::string(KeyMemberName(row)) + " (row " + std::to_string(row) + ")";
}

TEST(VornKeysProcs, FaultsNameTheRow)
{
    // The messages are compared whole and in order. PAGE is marked for an end procedure only and
    // so yields one fault, while OPEN yields two, the start before the end. A row outside the
    // table has no member name, so its message gives just the number, 686.
    const ProcCase cases[] = {
        {"a procedure on a reference row",
            [](TKeyProcArray &p) { p[parHeadBorderColorBorderLeft].Start = startProc; }, {},
            {rowName(parHeadBorderColorBorderLeft) + ": a procedure on a reference row"}},
        {"an end procedure on a reference row",
            [](TKeyProcArray &p) { p[parGroupByHead].End = endProc; }, {},
            {rowName(parGroupByHead) + ": a procedure on a reference row"}},
        {"a start procedure on a marker", [](TKeyProcArray &p) { p[keyEnd].Start = startProc; }, {},
            {rowName(keyEnd) + ": a start procedure on a row not marked for one"}},
        {"an end procedure where none is marked", [](TKeyProcArray &p) { p[keyDB].End = endProc; },
            {}, {rowName(keyDB) + ": an end procedure on a row not marked for one"}},
        {"a family row left without its procedures", [](TKeyProcArray &) {}, {keyPAGE, keyOPEN},
            {rowName(keyPAGE) + ": the end procedure is missing",
                rowName(keyOPEN) + ": the start procedure is missing",
                rowName(keyOPEN) + ": the end procedure is missing"}},
        {"a family row outside the table", [](TKeyProcArray &) {}, {kKeyCount},
            {"row 686: outside the table"}},
        {"a family complete and in place",
            [](TKeyProcArray &p) {
                p[keyDB].Start = startProc;
                p[keyOPEN] = {startProc, endProc};
                p[keyPAGE].End = endProc;
            },
            {keyDB, keyOPEN, keyPAGE}, {}},
    };
    for (const ProcCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TKeyProcRegistration families[] = {c.family};
        EXPECT_EQ(KeyProcFaults(BuildKeyProcs(families), c.familyRows), c.faults);
    }
}

// The families whose registration functions exist, each with the rows it serves. The handler
// units add theirs here.
struct Family
{
    const char *name;
    TKeyProcRegistration registration;
    std::vector<int> rows;
};
// The first and last iterators of each list come from separate calls, so both calls must refer to
// the same stored rows. A family missing here is left out of the test below.
const std::vector<Family> kFamilies = {
    {"run control", RegisterRunControlKeys,
        {RunControlKeyRows().begin(), RunControlKeyRows().end()}},
    {"variables", RegisterVariableKeys, {VariableKeyRows().begin(), VariableKeyRows().end()}},
    {"flow", RegisterFlowKeys, {FlowKeyRows().begin(), FlowKeyRows().end()}},
    {"dialogs", RegisterDialogKeys, {DialogKeyRows().begin(), DialogKeyRows().end()}},
};

// Each family is checked alone against its own rows first, so that a procedure missing from one
// cannot be covered by another. The combined build is then checked without a row list, which
// leaves marked rows that no listed family serves free to stay empty.
TEST(VornKeysProcs, TheRegisteredFamiliesFillTheirMarkedRows)
{
    std::vector<TKeyProcRegistration> all;
    for (const Family &family : kFamilies) {
        SCOPED_TRACE(family.name);
        const TKeyProcRegistration one[] = {family.registration};
        EXPECT_EQ(KeyProcFaults(BuildKeyProcs(one), family.rows), std::vector<std::string>());
        all.push_back(family.registration);
    }
    const TKeyProcArray procs = BuildKeyProcs(all);
    EXPECT_EQ(KeyProcFaults(procs), std::vector<std::string>());
    // No procedure sits on a reference row, whichever families exist.
    for (int row = 0; row < kKeyCount; ++row) {
        if (IsReferenceRow(row)) {
            EXPECT_FALSE(procs[std::size_t(row)].Start || procs[std::size_t(row)].End) << row;
        }
    }
}

// The order is part of the test. A refused installation must leave the table as it was and must
// not count, or the sound one after it would throw. Because the installed table is kept for the
// whole process, another test installing procedures before this one would make it fail.
TEST(VornKeysProcs, InstalledOnceAndOnlyWhenSound)
{
    const TKeyProcRegistration broken[]
        = {[](TKeyProcArray &p) { p[parGroupByHead].Start = startProc; }};
    EXPECT_THROW(InstallKeyProcs(broken), std::logic_error);
    EXPECT_EQ(KeyProcs()[parGroupByHead].Start, nullptr);
    const TKeyProcRegistration sound[] = {[](TKeyProcArray &p) { p[keyDB].Start = startProc; }};
    InstallKeyProcs(sound);
    EXPECT_EQ(KeyProcs()[keyDB].Start, &startProc);
    EXPECT_THROW(InstallKeyProcs(sound), std::logic_error);
}

struct GeneratorRun
{
    int exitCode;
    QString errors;
    bool wroteOutput;
};

// Leaves out.h and out.cpp in the caller's directory, which must therefore live until they have
// been read.
GeneratorRun runGenerator(const QTemporaryDir &dir, const QByteArray &keys)
{
    QFile file(dir.filePath("keys.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(keys);
    // Closing flushes the buffered text, so that the program started next reads the whole file.
    file.close();
    QProcess process;
    process.start(QStringLiteral(KIV_MAKEVORNKEYS),
        {file.fileName(), dir.filePath("out.h"), dir.filePath("out.cpp")});
    EXPECT_TRUE(process.waitForFinished(-1));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
        QFile::exists(dir.filePath("out.h")) || QFile::exists(dir.filePath("out.cpp"))};
}

TEST(VornKeysGenerator, RefusesABrokenFile)
{
    struct Case
    {
        const char *name;
        QByteArray keys;
        QString error;
    };
    const Case cases[] = {
        {"fewer members than rows", "keys:\n- A 0\n- B 1\nmembers:\nkeyA\n",
            "keys.txt:5: 2 rows but 1 members"},
        {"more members than rows", "keys:\n- A 0 {B 1}\nmembers:\nkeyA, parB, parC\n",
            "keys.txt:4: 2 rows but 3 members"},
        {"a member named twice", "keys:\n- A 0\n- B 0\nmembers:\nkeyA, keyA\n",
            "keys.txt:5: the member keyA is named twice"},
        {"a path that does not resolve", "keys:\n- A 0 {+ sub-keys of B.C}\nmembers:\nk, r\n",
            "keys.txt:2: the path B.C does not resolve"},
        {"a from that does not resolve",
            "keys:\n- A 0 {X 0}\n- B 0 {+ sub-keys of A from Y}\nmembers:\nk, p, q, r\n",
            "keys.txt:3: A has no sub-key Y"},
        {"sub-keys of a key without any",
            "keys:\n- A 0\n- B 0 {+ sub-keys of A}\nmembers:\nk, q, r\n",
            "keys.txt:3: A has no sub-keys"},
        {"nesting beyond level 4",
            "keys:\n- A 0 {B 0 {C 0 {D 0 {E 0 {F 0}}}}}\nmembers:\na, b, c, d, e, f\n",
            "keys.txt:2: nesting beyond level 4"},
        {"an argument count of 4", "keys:\n- A 4\nmembers:\nkeyA\n",
            "keys.txt:2: the argument count of A must be 0 to 3"},
        {"an unknown mark", "keys:\n- A 0 finish\nmembers:\nkeyA\n",
            "keys.txt:2: unknown mark \"finish\" after A"},
        {"a reference leading back to itself",
            "keys:\n- A 0 {X 0, + sub-keys of A}\nmembers:\nk, x, r\n",
            "keys.txt:2: the reference to A leads back to itself"},
        {"a top-level reference", "keys:\n- A 0\n- + A\nmembers:\nk, r\n",
            "keys.txt:3: a reference row cannot be a top-level key"},
        {"an argument beyond the count", "keys:\n- A 1 arg2=katCodeInt:kX\nmembers:\nk\n",
            "keys.txt:2: A has no argument 2"},
        {"an unknown argument type", "keys:\n- A 1 arg1=katNumber:kX\nmembers:\nk\n",
            "keys.txt:2: unknown argument type katNumber"},
        {"unclosed braces", "keys:\n- A 0 {B 0\nmembers:\nk, b\n", "keys.txt:2: unexpected end"},
        {"a help text that does not end", "keys:\n- A 0 help=\"open {B 0}\nmembers:\nk\n",
            "keys.txt:2: a quoted text does not end on its line"},
        {"a quoted text that is no help", "keys:\n- A 0 \"x\"\nmembers:\nk\n",
            "keys.txt:2: unknown mark \"\"x\"\" after A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so that the check for output files cannot see those of
        // another.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const GeneratorRun run = runGenerator(dir, c.keys);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.trimmed(), c.error);
        EXPECT_FALSE(run.wroteOutput);
    }
}

// The six rows are A, X, Y, B and B's two references, numbered 0 to 5. The run from Y is stored as
// -2 for row 2, and the single row A as -10000, an offset of 10000 plus its row number 0.
TEST(VornKeysGenerator, WritesASmallTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without a mark a row expects a start procedure only; end adds the end one and nostart takes
    // the start away.
    const GeneratorRun run = runGenerator(dir,
        "# a comment\nkeys:\n- A 2 end arg2=katCodeInt:kTotalKinds {X 0, Y 1 nostart "
        "help=\"Кеш, {поля} a\\b\"}\n"
        "- B 0 {+ sub-keys of A from Y, + A}\nmembers:\nkeyA, parX, parY,\nkeyB, parBY, parBA\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile header(dir.filePath("out.h"));
    QFile source(dir.filePath("out.cpp"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(header.readAll());
    const QString s = QString::fromUtf8(source.readAll());
    EXPECT_TRUE(h.contains("    keyA,\n    parX,\n    parY,\n    keyB,\n    parBY,\n    parBA,\n"));
    EXPECT_TRUE(h.contains("kKeyCount = 6;"));
    EXPECT_TRUE(s.contains("{\"A\", 0, 2, kArgs0, 0x0, u\"\"}, // keyA"));
    EXPECT_TRUE(s.contains("{\"\", 1, -2, nullptr, 0x0, u\"\"}, // parBY"));
    EXPECT_TRUE(s.contains("{\"\", 1, -10000, nullptr, 0x0, u\"\"}, // parBA"));
    EXPECT_TRUE(s.contains("{nullptr, &kArg0_2}"));
    // A help text keeps its blanks, commas and braces; a backslash is escaped.
    EXPECT_TRUE(s.contains(
        QString::fromUtf16(u"{\"Y\", 1, 1, nullptr, 0x0, u\"Кеш, {поля} a\\\\b\"}, // parY")))
        << s.toStdString();
    // Marks of A, X, Y: start and end, start, neither.
    EXPECT_TRUE(s.contains("{true, true},\n    {true, false},\n    {false, false},"));
    // B's lookup finds Y (through the run) and A (the single row), listed by name.
    EXPECT_TRUE(s.contains("\n    0, 2,\n"));
}

} // namespace
