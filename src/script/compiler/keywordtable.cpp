/*
 * Finds the code of a script keyword, ignoring ASCII letter case. KeywordCode first turns words
 * away by length, by first letter and by the lengths known for that letter, and only then searches
 * a sorted copy of the keywords. The sorted copy and the length masks are built together on first
 * use, while KeywordTable hands out the list in its written order.
 */
#include "script/compiler/keywordtable.h"

#include "script/compiler/ttoken.h"

#include <algorithm>
#include <array>

namespace kiv {

namespace {

// Lookup sorts its own copy, so the order here matters only to users of KeywordTable. Each word
// has to start with an ASCII letter, which picks its length mask, and have 2 to kLongestKeyword
// characters, or KeywordCode will not find it.
constexpr std::array kKeywords = {
    TKeyword {u"Program", kwProgram},
    TKeyword {u"Label", kwLabel},
    TKeyword {u"Goto", kwGoto},
    TKeyword {u"Var", kwVar},
    TKeyword {u"Begin", kwBegin},
    TKeyword {u"End", kwEnd},
    TKeyword {u"And", kwAnd},
    TKeyword {u"Or", kwOr},
    TKeyword {u"Xor", kwXor},
    TKeyword {u"Not", kwNot},
    TKeyword {u"Shl", kwShl},
    TKeyword {u"Shr", kwShr},
    TKeyword {u"Div", kwDiv},
    TKeyword {u"Mod", kwMod},
    TKeyword {u"True", kwTrue},
    TKeyword {u"False", kwFalse},
    TKeyword {u"If", kwIf},
    TKeyword {u"then", kwThen},
    TKeyword {u"else", kwElse},
    TKeyword {u"While", kwWhile},
    TKeyword {u"Repeat", kwRepeat},
    TKeyword {u"Until", kwUntil},
    TKeyword {u"For", kwFor},
    TKeyword {u"To", kwTo},
    TKeyword {u"DownTo", kwDownTo},
    TKeyword {u"Do", kwDo},
    TKeyword {u"Nil", kwNil},
    TKeyword {u"initialization", kwInitialization},
    TKeyword {u"finalization", kwFinalization},
    TKeyword {u"class", kwClass},
    TKeyword {u"type", kwType},
    TKeyword {u"constructor", kwConstructor},
    TKeyword {u"destructor", kwDestructor},
    TKeyword {u"uses", kwUses},
    TKeyword {u"unit", kwUnit},
    TKeyword {u"interface", kwInterface},
    TKeyword {u"implementation", kwImplementation},
    TKeyword {u"procedure", kwProcedure},
    TKeyword {u"private", kwPrivate},
    TKeyword {u"public", kwPublic},
    TKeyword {u"protected", kwProtected},
    TKeyword {u"published", kwPublished},
    TKeyword {u"function", kwFunction},
    TKeyword {u"const", kwConst},
    TKeyword {u"property", kwProperty},
    TKeyword {u"virtual", kwVirtual},
    TKeyword {u"override", kwOverride},
    TKeyword {u"dynamic", kwDynamic},
    TKeyword {u"record", kwRecord},
    TKeyword {u"forward", kwForward},
    TKeyword {u"index", kwIndex},
    TKeyword {u"read", kwRead},
    TKeyword {u"write", kwWrite},
    TKeyword {u"stored", kwStored},
    TKeyword {u"default", kwDefault},
    TKeyword {u"abstract", kwAbstract},
    TKeyword {u"inherited", kwInherited},
    TKeyword {u"stdcall", kwStdcall},
    TKeyword {u"Break", kwBreak},
    TKeyword {u"Continue", kwContinue},
    TKeyword {u"Exit", kwExit},
    TKeyword {u"Return", kwReturn},
};

constexpr char16_t upperAscii(char16_t c)
{
    // Letters outside ASCII are left as they are and so match only themselves.
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Orders words by their ASCII upper case, code unit by code unit.
constexpr int compareUpper(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = upperAscii(a[i].unicode());
        const char16_t y = upperAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one word begins the other, the shorter sorts first: "Do" comes before "DownTo".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Has to cover the longest entry in kKeywords. A length above 15 would no longer fit the 16-bit
// masks in Lookup.
constexpr qsizetype kLongestKeyword = 14; // "implementation", "initialization"

struct Lookup
{
    std::array<TKeyword, kKeywords.size()> sorted = kKeywords;
    // Per first letter A..Z, bit n set when a keyword of n characters starts with it: most names
    // are turned away here without a search.
    std::array<std::uint16_t, 26> lengths {};
};

const Lookup &lookup()
{
    // Built on the first call only, even when several threads arrive at once.
    static const Lookup table = [] {
        Lookup t;
        std::sort(t.sorted.begin(), t.sorted.end(),
            [](const TKeyword &a, const TKeyword &b) { return compareUpper(a.Name, b.Name) < 0; });
        // "Not" and "Nil" both set bit 3, so the mask for N is 8 and a four-letter name such as
        // "Name" is rejected without a search.
        for (const TKeyword &k : kKeywords)
            t.lengths[upperAscii(k.Name[0].unicode()) - u'A'] |= std::uint16_t(1u << k.Name.size());
        return t;
    }();
    return table;
}

} // namespace

std::span<const TKeyword> KeywordTable()
{
    return kKeywords;
}

std::int32_t KeywordCode(QStringView word)
{
    // Comes before word[0] is read, so an empty word gives 0, and keeps the shift by word.size()
    // small.
    if (word.size() < 2 || word.size() > kLongestKeyword)
        return 0;
    const char16_t first = upperAscii(word[0].unicode());
    // A name that starts with an underscore or a non-ASCII letter would index outside the 26
    // masks.
    if (first < u'A' || first > u'Z')
        return 0;
    const Lookup &keywords = lookup();
    if (!(keywords.lengths[first - u'A'] & (1u << word.size())))
        return 0;
    const auto &table = keywords.sorted;
    // lower_bound gives the first keyword not below the word, which may be a different one: "Tree"
    // passes the length mask and lands on "True". The final comparison turns that into 0.
    const auto found = std::lower_bound(table.begin(), table.end(), word,
        [](const TKeyword &entry, QStringView w) { return compareUpper(entry.Name, w) < 0; });
    return found != table.end() && compareUpper(found->Name, word) == 0 ? found->Code : 0;
}

} // namespace kiv
