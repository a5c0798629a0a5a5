/*
 * Checks how key text becomes tokens and which kind each token gets: 0 for a top-level key, 1 or 2
 * for a sub-key by depth, -1 for an argument, -2 for a word that fits nowhere. A kind depends on
 * the tokens before it, so the expected lists spell out whole texts. ParseKeyText makes the object
 * when given a null pointer and appends to one it is given. An included file shares the parse
 * state of its includer, whereas a further ParseKeyText call starts again at the top level. The
 * include tests write their files into a temporary folder first, then parse a text that names
 * them.
 */
#include "reports/language/kivvornpars.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kiv;

namespace {

// Each token as "kind:text".
std::vector<std::string> classified(const TVornPars &pars)
{
    // GetText gives the processed text, so quotes are gone and variables replaced in the expected
    // lists.
    std::vector<std::string> tokens;
    for (int i = 0; i < pars.Count(); ++i)
        tokens.push_back(std::to_string(pars.GetItem(i)->Kind) + ':' + pars.GetText(i));
    return tokens;
}

struct ClassifyCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *text;
    std::vector<std::string> tokens;
};

class VornParsClassify : public testing::TestWithParam<ClassifyCase>
{ };

TEST_P(VornParsClassify, KindsFollowTheKeysTable)
{
    std::unique_ptr<TVornPars> pars;
    ASSERT_TRUE(ParseKeyText(GetParam().text, pars, "main"));
    EXPECT_EQ(classified(*pars), GetParam().tokens);
    // Words of kind -2 are no parse errors: the rows with unknown words also leave Errs empty.
    EXPECT_EQ(pars->Errs.Count(), 0);
}

// The keys table decides how many words a key takes before anything is looked up as a key: DB
// takes three and MES one, so "-DB" right after "-MES" is an argument. WIDTH exists twice: as
// PAGE's sub-key it takes one argument, as the top-level "-WIDTH" two.
INSTANTIATE_TEST_SUITE_P(VornPars, VornParsClassify,
    testing::Values(ClassifyCase {"Empty", " // nothing", {}},
        ClassifyCase {"ArgumentsByCount", "-DB base user pw -DBQ \"select 1\"",
            {"0:-DB", "-1:base", "-1:user", "-1:pw", "0:-DBQ", "-1:select 1"}},
        ClassifyCase {"KeyAsArgument", "-MES -DB", {"0:-MES", "-1:-DB"}},
        ClassifyCase {"SubKeys", "-PAGE WIDTH 20 PAPER A4 LANDSCAPE On",
            {"0:-PAGE", "1:WIDTH", "-1:20", "1:PAPER", "-1:A4", "1:LANDSCAPE", "-1:On"}},
        ClassifyCase {"AnyCase", "-page width 20", {"0:-page", "1:width", "-1:20"}},
        ClassifyCase {
            "SubKeyWithDashIsUnknown", "-PAGE -PAPER A4", {"0:-PAGE", "-2:-PAPER", "-2:A4"}},
        ClassifyCase {
            "TopKeyAfterKey", "-PAGE -WIDTH 20 10", {"0:-PAGE", "0:-WIDTH", "-1:20", "-1:10"}},
        // A deeper sub-key, then a sub-key of its ancestor.
        ClassifyCase {"FallBackToAncestor", "-PAGE HEADER h FOR f WIDTH 3",
            {"0:-PAGE", "1:HEADER", "-1:h", "2:FOR", "-1:f", "1:WIDTH", "-1:3"}},
        // A misspelt sub-key empties the path: the next sub-key is unknown too.
        ClassifyCase {"MisspeltEmptiesPath", "-PAGE WIDHT 2 PAPER A4 -MES x",
            {"0:-PAGE", "-2:WIDHT", "-2:2", "-2:PAPER", "-2:A4", "0:-MES", "-1:x"}},
        ClassifyCase {
            "TrailingParamFileStays", "-MES a -PARAMFILE", {"0:-MES", "-1:a", "0:-PARAMFILE"}},
        ClassifyCase {"StructureKeys", "-MASTER -MANUAL -REPNEW NOCLOSE",
            {"0:-MASTER", "0:-MANUAL", "0:-REPNEW", "1:NOCLOSE"}}),
    [](const testing::TestParamInfo<ClassifyCase> &row) { return std::string(row.param.name); });

TEST(VornParsText, ProcessedRawAndOutOfRange)
{
    std::unique_ptr<TVornPars> pars;
    // #065 and #037 are character codes, for "A" and "%".
    ASSERT_TRUE(ParseKeyText("-MES \"#065 %V\" x#037", pars, "main"));
    pars->Defs.SetVar("V", "one", vkUser, true);
    EXPECT_EQ(pars->GetText(1), "A one");
    EXPECT_EQ(pars->GetRawText(1), "#065 %V");
    // Substitution happens at each request, and only when the raw text holds "%".
    pars->Defs.SetVar("V", "two", vkUser, true);
    EXPECT_EQ(pars->GetText(1), "A two");
    // This "%" comes from the code and is not in the raw text, so it starts no substitution.
    EXPECT_EQ(pars->GetText(2), "x%");
    // The text has three tokens, so 3 is the first index past the end. Out of range gives empty
    // text rather than a failure.
    for (const int index : {-1, 3, 1000}) {
        EXPECT_EQ(pars->GetText(index), "");
        EXPECT_EQ(pars->GetRawText(index), "");
        EXPECT_EQ(pars->GetFileName(index), "");
    }
    EXPECT_EQ(pars->GetFileName(0), "main");
    EXPECT_TRUE(pars->GetItem(1)->Quoted);
}

TEST(VornParsText, VariablesDecideKeysAtParseTimeAndSecondParseAppends)
{
    // Made by hand, since K must be defined before the parse: kinds are fixed while parsing, and
    // "%K" counts as a key only because it already stands for "-MES".
    auto pars = std::make_unique<TVornPars>(nullptr, nullptr);
    pars->Defs.SetVar("K", "-MES", vkUser, true);
    pars->Errs.Add(0, recGeneralError, "old");
    ASSERT_TRUE(ParseKeyText("%K hello", pars, "first"));
    // A new parse drops the errors left from before it.
    EXPECT_EQ(pars->Errs.Count(), 0);
    ASSERT_TRUE(ParseKeyText("-SET a b", pars, "second"));
    EXPECT_EQ(classified(*pars),
        (std::vector<std::string> {"0:-MES", "-1:hello", "0:-SET", "-1:a", "-1:b"}));
    EXPECT_EQ(pars->Files.Count(), 2);
    EXPECT_EQ(pars->GetFileName(2), "second");
    // The second text starts at the top level whatever the first left.
    ASSERT_TRUE(ParseKeyText("-MES", pars, "third"));
    ASSERT_TRUE(ParseKeyText("-DBQ q", pars, "fourth"));
    EXPECT_EQ(pars->GetItem(6)->Kind, kVornTopKey);
}

TEST(VornParsText, SkipArgsMovesOverTheProcessedKeysArguments)
{
    std::unique_ptr<TVornPars> pars;
    ASSERT_TRUE(ParseKeyText("-SET a b -MES c", pars, ""));
    // SkipArgs takes the number of arguments from the row in ProcKey, which the run loop sets;
    // without a loop the test must set it.
    pars->ProcKey = pars->GetItem(0)->KeyIndex;
    EXPECT_EQ(pars->SkipArgs(), 2);
    // The cursor stops on the last argument, not on the next key at 3.
    EXPECT_EQ(pars->Pos, 2);
}

class VornParsInclude : public testing::Test
{
protected:
    std::string path(const char *name) const
    {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
    void write(const char *name, const std::string &text) const
    {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        // A failed ASSERT leaves only this helper, not the test that called it. It needs a
        // function returning void, which is why write gives no result.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    // Quoted so that a path with spaces stays one argument.
    std::string include(const char *name) const { return "-PARAMFILE \"" + path(name) + "\""; }
    static std::string notFound(const std::string &name)
    {
        // The message text is converted to the engine's code page, while the name is added byte
        // for byte.
        return toAnsi(u"Не найден файл: ") + name;
    }

    QTemporaryDir dir;
};

TEST_F(VornParsInclude, FileTokensReplaceTheKeyInPlace)
{
    // The comment ends at the line break, so "-PAGE" on the second line is still read.
    write("inc.txt", "-DBQ q // comment\n-PAGE WIDTH");
    std::unique_ptr<TVornPars> pars;
    ASSERT_TRUE(ParseKeyText("-MES a " + include("inc.txt") + " 5 -MES b", pars, "main"));
    // The included file leaves its parse state: WIDTH's argument comes from the includer.
    EXPECT_EQ(classified(*pars),
        (std::vector<std::string> {
            "0:-MES", "-1:a", "0:-DBQ", "-1:q", "0:-PAGE", "1:WIDTH", "-1:5", "0:-MES", "-1:b"}));
    // Tokens keep the name of the file they were read from, on both sides of the include.
    EXPECT_EQ(pars->GetFileName(1), "main");
    EXPECT_EQ(pars->GetFileName(2), path("inc.txt"));
    EXPECT_EQ(pars->GetFileName(7), "main");
}

TEST_F(VornParsInclude, NameIsTheRawSlice)
{
    write("a#b%.txt", "-MES x");
    std::unique_ptr<TVornPars> pars;
    pars = std::make_unique<TVornPars>(nullptr, nullptr);
    // Gives a lone "%" something to be replaced by. If the name were processed like other
    // arguments, "#" and "%" would change it and the file would not be found.
    pars->Defs.SetVar("", "EMPTY", vkUser, true);
    ASSERT_TRUE(ParseKeyText(include("a#b%.txt"), pars, "main"));
    EXPECT_EQ(classified(*pars), (std::vector<std::string> {"0:-MES", "-1:x"}));
}

TEST_F(VornParsInclude, EmptyFileLeavesItsArgumentToTheNextToken)
{
    write("empty.txt", "");
    std::unique_ptr<TVornPars> pars;
    ASSERT_TRUE(ParseKeyText(include("empty.txt") + " -MES b", pars, "main"));
    // The empty file adds no token to complete PARAMFILE, so "-MES" is counted as its argument and
    // b then fits nowhere.
    EXPECT_EQ(classified(*pars), (std::vector<std::string> {"-1:-MES", "-2:b"}));
}

TEST_F(VornParsInclude, UnreadableFilesRecordErrorAtTokensSoFar)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Opening a pipe that has no writer would block, so this case finishes only if the parser
    // refuses it without waiting.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const char *name : {"missing.txt", "folder", "pipe"}) {
        std::unique_ptr<TVornPars> pars;
        EXPECT_FALSE(ParseKeyText("-MES a " + include(name) + " -MES b", pars, "main")) << name;
        ASSERT_EQ(pars->Errs.Count(), 1) << name;
        const TVornErr &err = pars->Errs.GetItem(0);
        EXPECT_EQ(err.Code, recNoFile);
        // The position is the number of tokens already parsed, here "-MES" and "a"; the include
        // itself leaves none.
        EXPECT_EQ(err.Position, 2);
        EXPECT_EQ(err.Text, notFound(path(name)));
        EXPECT_EQ(pars->Count(), 2) << "parsing stops at the failed include";
    }
}

TEST_F(VornParsInclude, FileIncludingItselfFailsInsteadOfRecursing)
{
    write("self.txt", "-MES s " + include("self.txt"));
    write("a.txt", "-MES a " + include("b.txt"));
    write("b.txt", "-MES b " + include("a.txt"));
    struct Row
    {
        const char *name;
        int errors;
    };
    // For self.txt the refused second inclusion and the outer one give two errors. For a.txt the
    // chain a, b, a gives three.
    for (const Row row : {Row {"self.txt", 2}, Row {"a.txt", 3}}) {
        std::unique_ptr<TVornPars> pars;
        EXPECT_FALSE(ParseKeyText(include(row.name), pars, "main")) << row.name;
        // The refused inclusion and each file around it record error 27.
        ASSERT_EQ(pars->Errs.Count(), row.errors) << row.name;
        // The innermost failure is recorded first and the outermost last. Both name the same file
        // because the circle closes on the file it began with.
        EXPECT_EQ(pars->Errs.GetItem(0).Text, notFound(path(row.name)));
        EXPECT_EQ(pars->Errs.GetItem(row.errors - 1).Text, notFound(path(row.name)));
    }
    // The same file twice side by side is no recursion.
    write("twice.txt", include("b2.txt") + " " + include("b2.txt"));
    write("b2.txt", "-MES b");
    std::unique_ptr<TVornPars> pars;
    EXPECT_TRUE(ParseKeyText(include("twice.txt"), pars, "main"));
    // Two tokens from each inclusion of b2.txt; the include keys themselves are replaced.
    EXPECT_EQ(pars->Count(), 4);
}

TEST_F(VornParsInclude, NestingIsBoundedWithoutRecursingForever)
{
    // Chains of distinct files, each including the next: 60 deep parses, 70 deep is refused.
    for (const int depth : {60, 70}) {
        // Keeps the files of the two chains apart, as both are written into the same folder.
        const std::string prefix = "d" + std::to_string(depth) + '_';
        for (int i = 0; i < depth; ++i) {
            const std::string name = prefix + std::to_string(i);
            const std::string next = prefix + std::to_string(i + 1);
            // Appended piece by piece: GCC 12 at -O3 warns falsely on the chained operator+.
            std::string text = "-MES ";
            text += std::to_string(i);
            // The last file includes nothing, so the chain has an end and only its depth can make
            // it fail.
            if (i + 1 < depth) {
                text += ' ';
                text += include(next.c_str());
            }
            write(name.c_str(), text);
        }
        std::unique_ptr<TVornPars> pars;
        const bool parsed = ParseKeyText(include((prefix + '0').c_str()), pars, "main");
        if (depth == 60) {
            EXPECT_TRUE(parsed);
            // Each file leaves "-MES" and its number, so 60 files give 120 tokens.
            EXPECT_EQ(pars->Count(), 2 * depth);
            EXPECT_EQ(pars->Errs.Count(), 0);
        } else {
            EXPECT_FALSE(parsed);
            ASSERT_GT(pars->Errs.Count(), 0);
            EXPECT_EQ(pars->Errs.GetItem(0).Code, recNoFile);
        }
    }
}

// A quote no later quote closes made the rest of the text one argument: the run then did
// nothing and wrote nothing, with no word said. The parse now stops with the quote's line, in
// the main text and in an included file, whatever ends its lines.
TEST_F(VornParsInclude, AQuoteNeverClosedIsRefusedWithItsLine)
{
    // Builds the expected message. Lines count from 1, and the file part stays empty for the main
    // text.
    const auto unclosed = [](int line, const char *file) {
        return toAnsi(u"Ошибка: кавычка в строке ") + std::to_string(line) + file
            + toAnsi(u" не закрыта: весь текст после неё стал одним словом");
    };
    struct Row
    {
        const char *name;
        std::string text;
        std::string error; // empty: the text parses
    };
    write("inc.txt", "-MES a\r\n-MES \"b\r\n-REPBUILD");
    const std::string inFile = toAnsi(u" (файл ") + path("inc.txt") + ")";
    const Row rows[] = {
        {"LF", "-FILE a.txt\n-MES \"x\n-REPBUILD", unclosed(2, "")},
        {"CR LF", "-FILE a.txt\r\n\r\n-MES \"x\r\n-REPBUILD", unclosed(3, "")},
        {"lone CR", "-FILE a.txt\r-MES \"x", unclosed(2, "")},
        {"in the middle of a word", "-MES a\"b\n-MES c", unclosed(1, "")},
        {"after a closed quote over two lines", "-MES \"a\nb\" -MES \"c", unclosed(2, "")},
        // Written closed: the comment's run to the next quote stays as it was.
        {"a comment takes the closing quote", "-MES \"a/*b\"", ""},
        {"in an included file", "-MES x\n" + include("inc.txt"), unclosed(2, inFile.c_str())},
        {"closed over lines", "-MES \"a\nb\"\n-REPBUILD", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TVornPars> pars;
        const bool parsed = ParseKeyText(row.text, pars, "main");
        EXPECT_EQ(parsed, row.error.empty());
        if (row.error.empty()) {
            EXPECT_EQ(pars->Errs.Count(), 0);
            continue;
        }
        // Unlike a file that cannot be read, an open quote in an included file is recorded once,
        // and the files around it add nothing.
        ASSERT_EQ(pars->Errs.Count(), 1) << "no file error for a file that was read";
        EXPECT_EQ(pars->Errs.GetItem(0).Code, recGeneralError);
        EXPECT_EQ(pars->Errs.GetItem(0).Text, row.error);
    }
}

TEST_F(VornParsInclude, LoadNameReadsTheMainFile)
{
    write("main.txt", "-MES m");
    TVornPars pars(nullptr, nullptr);
    // With a load name given, both the other name and the text are passed over: the tokens and the
    // file name come from main.txt.
    EXPECT_TRUE(pars.ParseText(path("main.txt"), "ignored", "-DBQ ignored"));
    EXPECT_EQ(classified(pars), (std::vector<std::string> {"0:-MES", "-1:m"}));
    EXPECT_EQ(pars.GetFileName(0), path("main.txt"));
    EXPECT_FALSE(pars.ParseText(path("none.txt"), "", ""));
    // A main file that cannot be read only returns false; a failed include records an error as
    // well.
    EXPECT_EQ(pars.Errs.Count(), 0);
}

} // namespace
