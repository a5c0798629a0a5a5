/*
 * Verifies the byte tables that convert report texts between Windows, DOS, KOI8 and ISO code
 * pages. The tables in use are compared with ones composed afresh from a deviations file, and then
 * with the platform's conversion on the bytes that file does not list. The platform's own decoding
 * is checked against iconv, which gives the comparison an independent footing. The remaining tests
 * cover finding a conversion by its name and converting whole texts.
 */
#include "codepagecomposer.h"
#include "reports/language/kivvorncodepages.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <gtest/gtest.h>
#include <iconv.h>
#include <map>
#include <sstream>

using namespace kiv;

namespace {

std::string deviationsFile()
{
    return kivtest::besideExecutable(KIV_REPORTS_CODEPAGE_DATA "/codepages.txt").toStdString();
}

// The order has to follow TEncodingToEncoding, because names, composed tables and kVornCodeMatrix
// are matched by index.
const char *const kTableNames[kEncodingCount] = {"eeAnsiToKoi8R", "eeAnsiToKoi8U", "eeAnsiToDOS",
    "eeKoi8RToAnsi", "eeKoi8UToAnsi", "eeOemDosToAnsi", "eeIsoToAnsi"};

// The keys serve twice, as the page names the composed tables carry and as the names handed to
// iconv, so they have to suit both.
const std::map<std::string, CodePage> kPages
    = {{"CP1251", CodePage::Windows1251}, {"CP866", CodePage::Dos866}, {"KOI8-R", CodePage::Koi8R},
        {"KOI8-U", CodePage::Koi8U}, {"ISO-8859-5", CodePage::Iso8859_5}};

// Answers with a flag instead of failing the test, because the caller that leaves out a deviation
// expects a difference.
bool sameTables(const std::vector<kivcodepages::NamedTable> &tables)
{
    if (tables.size() != kEncodingCount)
        return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].name != kTableNames[i] || tables[i].bytes != kVornCodeMatrix[i])
            return false;
    }
    return true;
}

// The character of one byte of a page as iconv decodes it, or -1.
int iconvCharacter(const char *page, unsigned char byte)
{
    const iconv_t cd = iconv_open("UTF-32LE", page);
    // A page iconv does not know gives -2, which keeps it apart from a byte without a character.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -2;
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char *inPtr = &in;
    char *outPtr = reinterpret_cast<char *>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof(out);
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // One character in UTF-32 takes exactly four bytes; any other length counts as no character.
    if (done == static_cast<std::size_t>(-1) || sizeof(out) - outLeft != 4)
        return -1;
    // The lowest byte comes first in this encoding, so 1F 04 00 00 gives 0x041F on any machine.
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

} // namespace

TEST(VornCodePagesTables, CommittedTablesAreTheComposedOnes)
{
    const auto tables = kivcodepages::composeTables(deviationsFile());
    ASSERT_EQ(tables.size(), std::size_t(kEncodingCount));
    for (int kind = 0; kind < kEncodingCount; ++kind) {
        SCOPED_TRACE(kTableNames[kind]);
        EXPECT_EQ(tables[std::size_t(kind)].name, kTableNames[kind]);
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(byte);
            EXPECT_EQ(tables[std::size_t(kind)].bytes[std::size_t(byte)],
                kVornCodeMatrix[std::size_t(kind)][std::size_t(byte)]);
            // The lower half is plain ASCII and must map to itself in each table.
            if (byte < 0x80) {
                EXPECT_EQ(kVornCodeMatrix[std::size_t(kind)][std::size_t(byte)], byte);
            }
        }
    }
    // Both KOI8 targets use the same mapping, so a change to one has to be made to the other as
    // well.
    EXPECT_EQ(kVornCodeMatrix[eeAnsiToKoi8R], kVornCodeMatrix[eeAnsiToKoi8U]);
}

// Every line of the deviations file matters: without it the tables come out otherwise, or cannot
// be composed at all.
TEST(VornCodePagesTables, EveryDeviationLineCounts)
{
    std::ifstream in(deviationsFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string copy = dir.filePath("codepages.txt").toStdString();
    int checked = 0;
    for (std::size_t skip = 0; skip < lines.size(); ++skip) {
        const std::string &line = lines[skip];
        // Blank lines, "#" lines and those that begin with "table" hold no deviation, so they stay
        // in the copy and are not tried.
        if (line.empty() || line[0] == '#' || line.starts_with("table"))
            continue;
        SCOPED_TRACE(line);
        // Opening the stream empties the file, so each round starts from a fresh copy with just
        // one line missing.
        std::ofstream out(copy);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != skip)
                out << lines[i] << '\n';
        }
        // The text may still sit in the stream's buffer, so it must be closed before the copy is
        // read.
        out.close();
        bool same = false;
        try {
            same = sameTables(kivcodepages::composeTables(copy));
        } catch (const std::runtime_error &) {
            // A file that can no longer be composed also proves that the missing line was needed.
            same = false;
        }
        EXPECT_FALSE(same);
        ++checked;
    }
    // Without a lower bound the test would pass on a missing or empty file, where the loop never
    // runs.
    EXPECT_GT(checked, 60);
}

// Where a platform routine converts the same pair of pages, the engine's table agrees with it on
// every byte the deviations file leaves to the published page.
TEST(VornCodePagesTables, AgreeWithThePlatformWhereTheyOverlap)
{
    const auto tables = kivcodepages::composeTables(deviationsFile());
    for (const auto &table : tables) {
        SCOPED_TRACE(table.name);
        ASSERT_TRUE(kPages.contains(table.from) && kPages.contains(table.to));
        int compared = 0;
        for (int byte = 0x80; byte < 256; ++byte) {
            qsizetype unmapped = 0;
            const std::string one(1, static_cast<char>(byte));
            const std::string platform
                = recodeCodePage(one, kPages.at(table.from), kPages.at(table.to), &unmapped);
            // Bytes the platform cannot map and bytes the deviations file lists have nothing to be
            // compared with.
            if (unmapped != 0 || table.listed[std::size_t(byte)])
                continue;
            SCOPED_TRACE(byte);
            ASSERT_EQ(platform.size(), 1u);
            EXPECT_EQ(static_cast<unsigned char>(platform[0]), table.bytes[std::size_t(byte)]);
            ++compared;
        }
        // Guards against a table that agrees merely because nearly all of its 128 upper bytes were
        // skipped.
        EXPECT_GT(compared, 60);
    }
}

// The platform's own tables convert the engine's texts at its edges: their high halves are the
// published pages.
TEST(VornCodePagesPlatform, HighHalvesFollowIconv)
{
    for (const auto &[name, page] : kPages) {
        SCOPED_TRACE(name);
        for (int byte = 0x80; byte < 256; ++byte) {
            if (page == CodePage::Windows1251 && byte == 0x98)
                continue; // no character there
            SCOPED_TRACE(byte);
            const QString text = fromCodePage(std::string(1, static_cast<char>(byte)), page);
            ASSERT_EQ(text.size(), 1);
            // The failure values -1 and -2 can never equal a character's code, so an iconv failure
            // shows up here as a mismatch.
            EXPECT_EQ(int(text[0].unicode()),
                iconvCharacter(name.c_str(), static_cast<unsigned char>(byte)));
        }
    }
}

TEST(VornCodePagesNames, EncodingByName)
{
    // Case is ignored, but the name must otherwise fit exactly: a leading blank is enough to miss.
    // Any name that is not found, ISO2ANSI and the empty one included, means eeAnsiToDOS, so the
    // caller gets no sign of a misspelt name.
    const std::pair<const char *, TEncodingToEncoding> cases[] = {
        {"ANSI2DOS", eeAnsiToDOS},
        {"ansi2koi8r", eeAnsiToKoi8R},
        {"Ansi2Koi8U", eeAnsiToKoi8U},
        {"koi8r2ansi", eeKoi8RToAnsi},
        {"KOI8U2ANSI", eeKoi8UToAnsi},
        {"oemdos2ansi", eeOemDosToAnsi},
        {"UTF8", eeAnsiToDOS},
        {"", eeAnsiToDOS},
        {"ISO2ANSI", eeAnsiToDOS},
        {" ANSI2KOI8R", eeAnsiToDOS},
    };
    for (const auto &[name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EncodingByName(name), kind);
    }
}

TEST(VornCodePagesConvert, EdgeCases)
{
    // These bytes are the capital and small letter io in code page 1251. The small one moves to
    // A3, while the capital keeps A8, where the published KOI8-R page has B3.
    EXPECT_EQ(ConvertEncoding("\xA8\xB8", eeAnsiToKoi8R), "\xA8\xA3");
    EXPECT_EQ(ConvertEncoding("", eeAnsiToDOS), "");
    // A no-break space becomes a blank in the tables that read or write KOI8 and ISO, and in the
    // reading of code page 866.
    for (const auto &[kind, nbsp] : std::initializer_list<std::pair<TEncodingToEncoding, char>> {
             {eeAnsiToKoi8R, '\xA0'}, {eeAnsiToKoi8U, '\xA0'}, {eeKoi8RToAnsi, '\x9A'},
             {eeKoi8UToAnsi, '\x9A'}, {eeOemDosToAnsi, '\xFF'}, {eeIsoToAnsi, '\xA0'}}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(ConvertEncoding(std::string(1, nbsp), kind), " ");
    }
    // Cyrillic "Привет" in code page 1251 through KOI8-R and back.
    const std::string hello = "\xCF\xF0\xE8\xE2\xE5\xF2";
    EXPECT_EQ(ConvertEncoding(ConvertEncoding(hello, eeAnsiToKoi8R), eeKoi8RToAnsi), hello);
    EXPECT_EQ(ConvertEncoding(ConvertEncoding(hello, eeAnsiToDOS), eeOemDosToAnsi), hello);
    EXPECT_EQ(ConvertEncoding("\xB9", eeAnsiToKoi8R), "\x97");
    // A byte without a place in the target page may pass unchanged, like 98, or become a question
    // mark, like 85; the table decides for each byte.
    EXPECT_EQ(ConvertEncoding("\x98\x85", eeIsoToAnsi), "\x98?");
    // In code page 1251, A2 and A1 are the small and the capital short U of Belarusian.
    EXPECT_EQ(ConvertEncoding("\xAE\xBE", eeKoi8UToAnsi), "\xA2\xA1");
    // The result is a new text and the argument keeps its bytes. The small Cyrillic a moves from
    // E0 to A0.
    const std::string argument = "abc\xE0";
    const std::string converted = ConvertEncoding(argument, eeAnsiToDOS);
    EXPECT_EQ(argument, "abc\xE0");
    EXPECT_EQ(converted, "abc\xA0");
    // A kind beyond the known conversions must not be used as a table index; the text comes back
    // as it is.
    EXPECT_EQ(ConvertEncoding("abc", static_cast<TEncodingToEncoding>(9)), "abc");
}
