// Writes the report language's keys table as C++ from keys.txt:
//   makevornkeys KEYS HEADER SOURCE
// HEADER receives the TKeys enumeration, SOURCE the constant rows, the argument descriptors, the
// procedure marks and, per row, the rows a sub-key lookup in its context can find (reference rows
// followed, the first of each name), sorted by name. A file whose rows and member names do not pair
// up, whose paths do not resolve or whose nesting goes beyond level 4 is refused: nothing is
// written and the first fault is printed with its line.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLevel = 4;
constexpr int kMaxArgs = 3;
constexpr int kSingleRowBase = 10000;

struct FileError : std::runtime_error
{
    FileError(int line, const std::string &what)
        : std::runtime_error("keys.txt:" + std::to_string(line) + ": " + what)
    { }
};

struct Token
{
    std::string text;
    int line = 0;
};

struct ArgMark
{
    std::string type;
    std::string list;
};

struct Row
{
    std::string name; // empty for a reference row
    int level = 0;
    int argCount = 0;
    bool start = true;
    bool end = false;
    unsigned flags = 0;
    std::string help; // UTF-8
    std::map<int, ArgMark> args; // argument position from 1
    int line = 0;
    // A reference row: the path, whether it admits the sub-keys, from which one.
    std::string path;
    bool subKeys = false;
    std::string from;
    int target = -1; // resolved: the run's first row, or the single row
    bool single = false;
};

const std::set<std::string> kArgTypes = {"katStr", "katStrRun", "katFloat", "katInt", "katBool",
    "katUnit", "katCodeInt", "katCodeBool", "katCodeOrInt", "katCodeOrStr", "katCodeOrUnit",
    "katCodeOrPref", "katCodes", "katPascal", "katPascalRun", "katFields", "katField",
    "katFieldOrInt", "katColor", "katExcelFormat", "katLayers"};

bool isIdentifier(const std::string &s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (const char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// Splits the text of one section into words and the punctuation "{", "}", ","; a double quote
// opens a text that runs, blanks and punctuation included, to the next one on its line.
std::vector<Token> tokenize(const std::vector<std::pair<int, std::string>> &lines)
{
    std::vector<Token> tokens;
    for (const auto &line : lines) {
        // Named copies: clang before 16 cannot capture structured bindings.
        const int number = line.first;
        const std::string &text = line.second;
        std::string word;
        const auto flush = [&] {
            if (!word.empty())
                tokens.push_back({word, number});
            word.clear();
        };
        bool quoted = false;
        for (const char c : text) {
            if (c == '"')
                quoted = !quoted;
            if (quoted || c == '"') {
                word += c;
            } else if (c == '{' || c == '}' || c == ',') {
                flush();
                tokens.push_back({std::string(1, c), number});
            } else if (c == ' ' || c == '\t' || c == '\r') {
                flush();
            } else {
                word += c;
            }
        }
        if (quoted)
            throw FileError(number, "a quoted text does not end on its line");
        flush();
    }
    return tokens;
}

class Parser
{
public:
    explicit Parser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens))
    { }

    std::vector<Row> parseKeys()
    {
        while (!atEnd()) {
            const Token dash = take();
            if (dash.text != "-")
                throw FileError(dash.line, "a top-level key must begin with \"- \"");
            parseItem(0);
        }
        return std::move(m_rows);
    }

private:
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token &peek() const
    {
        static const Token none {"", 0};
        return atEnd() ? none : m_tokens[m_pos];
    }
    Token take()
    {
        if (atEnd())
            throw FileError(m_tokens.empty() ? 0 : m_tokens.back().line, "unexpected end");
        return m_tokens[m_pos++];
    }

    void parseItem(int level)
    {
        if (level > kMaxLevel)
            throw FileError(peek().line, "nesting beyond level " + std::to_string(kMaxLevel));
        if (peek().text == "+") {
            if (level == 0)
                throw FileError(peek().line, "a reference row cannot be a top-level key");
            parseReference(level);
            return;
        }
        Row row;
        const Token name = take();
        if (name.text == "{" || name.text == "}" || name.text == ",")
            throw FileError(name.line, "a key name expected, found \"" + name.text + "\"");
        row.name = name.text;
        row.line = name.line;
        row.level = level;
        const Token count = take();
        if (count.text.size() != 1 || count.text[0] < '0' || count.text[0] > '0' + kMaxArgs)
            throw FileError(count.line, "the argument count of " + row.name + " must be 0 to 3");
        row.argCount = count.text[0] - '0';
        while (!atEnd() && peek().text != "{" && peek().text != "," && peek().text != "}"
            && peek().text != "-")
            parseMark(row, take());
        const std::size_t index = m_rows.size();
        m_rows.push_back(row);
        if (peek().text != "{")
            return;
        take();
        for (;;) {
            parseItem(level + 1);
            const Token next = take();
            if (next.text == "}")
                break;
            if (next.text != ",")
                throw FileError(next.line,
                    "\",\" or \"}\" expected after a sub-key of " + m_rows[index].name
                        + ", found \"" + next.text + "\"");
        }
    }

    static void parseMark(Row &row, const Token &mark)
    {
        const std::string &m = mark.text;
        if (m == "nostart") {
            row.start = false;
        } else if (m == "end") {
            row.end = true;
        } else if (m.rfind("flags=0x", 0) == 0 && m.size() > 8) {
            std::size_t used = 0;
            row.flags = static_cast<unsigned>(std::stoul(m.substr(8), &used, 16));
            if (used != m.size() - 8)
                throw FileError(mark.line, "bad flags " + m);
        } else if (m.size() >= 7 && m.rfind("help=\"", 0) == 0 && m.back() == '"'
            && m.find('"', 6) == m.size() - 1) {
            row.help = m.substr(6, m.size() - 7);
        } else if (m.size() > 5 && m.rfind("arg", 0) == 0 && m[4] == '=') {
            const int position = m[3] - '0';
            const std::size_t colon = m.find(':');
            if (position < 1 || position > row.argCount)
                throw FileError(mark.line, row.name + " has no argument " + m.substr(3, 1));
            if (colon == std::string::npos)
                throw FileError(mark.line, "argN=TYPE:LIST expected, found " + m);
            ArgMark arg {m.substr(5, colon - 5), m.substr(colon + 1)};
            if (!kArgTypes.count(arg.type))
                throw FileError(mark.line, "unknown argument type " + arg.type);
            if (!isIdentifier(arg.list))
                throw FileError(mark.line, "bad value list name " + arg.list);
            if (!row.args.emplace(position, arg).second)
                throw FileError(mark.line, "argument " + m.substr(3, 1) + " given twice");
        } else {
            throw FileError(mark.line, "unknown mark \"" + m + "\" after " + row.name);
        }
    }

    void parseReference(int level)
    {
        Row row;
        row.line = take().line;
        row.level = level;
        row.start = false;
        Token word = take();
        if (word.text == "sub-keys") {
            const Token of = take();
            if (of.text != "of")
                throw FileError(of.line, "\"sub-keys of\" expected");
            row.subKeys = true;
            word = take();
        }
        if (word.text == "," || word.text == "}" || word.text == "{")
            throw FileError(word.line, "a path expected after \"+\"");
        row.path = word.text;
        if (row.subKeys && peek().text == "from") {
            take();
            row.from = take().text;
        }
        m_rows.push_back(row);
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    std::vector<Row> m_rows;
};

// The named rows a lookup in the context of a key compares, in table order (reference rows are
// passed over here).
int directChild(const std::vector<Row> &rows, int parent, const std::string &name)
{
    const int level = parent < 0 ? 0 : rows[parent].level + 1;
    for (int i = parent + 1; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].level < level)
            break;
        if (rows[i].level == level && rows[i].name == name)
            return i;
    }
    return -1;
}

void resolvePaths(std::vector<Row> &rows)
{
    for (Row &row : rows) {
        if (!row.name.empty())
            continue;
        int key = -1;
        std::stringstream chain(row.path);
        std::string part;
        while (std::getline(chain, part, '.')) {
            key = directChild(rows, key, part);
            if (key < 0)
                throw FileError(row.line, "the path " + row.path + " does not resolve");
        }
        if (!row.subKeys) {
            row.target = key;
            row.single = true;
        } else if (!row.from.empty()) {
            row.target = directChild(rows, key, row.from);
            if (row.target < 0)
                throw FileError(row.line, row.path + " has no sub-key " + row.from);
        } else {
            row.target = key + 1;
            if (row.target >= static_cast<int>(rows.size())
                || rows[row.target].level != rows[key].level + 1)
                throw FileError(row.line, row.path + " has no sub-keys");
        }
    }
}

class ChildLists
{
public:
    explicit ChildLists(const std::vector<Row> &rows)
        : m_rows(rows)
    { }

    // The rows compared for a lookup in the context of row (the top level for -1).
    std::vector<int> of(int context)
    {
        std::vector<int> out;
        if (context < 0) {
            for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
                if (m_rows[i].level == 0)
                    out.push_back(i);
            }
            return out;
        }
        if (m_rows[context].name.empty())
            context = m_rows[context].target;
        const int level = m_rows[context].level;
        for (int i = context + 1; i < static_cast<int>(m_rows.size()); ++i) {
            if (m_rows[i].level <= level)
                break;
            if (m_rows[i].level == level + 1)
                admit(i, out, 0);
        }
        return out;
    }

private:
    void admit(int row, std::vector<int> &out, int depth)
    {
        const Row &r = m_rows[row];
        if (!r.name.empty()) {
            out.push_back(row);
            return;
        }
        if (depth > static_cast<int>(m_rows.size()))
            throw FileError(r.line, "the reference to " + r.path + " leads back to itself");
        if (r.single) {
            admit(r.target, out, depth + 1);
            return;
        }
        const int level = m_rows[r.target].level;
        for (int i = r.target; i < static_cast<int>(m_rows.size()); ++i) {
            if (m_rows[i].level < level)
                break;
            if (m_rows[i].level == level)
                admit(i, out, depth + 1);
        }
    }

    const std::vector<Row> &m_rows;
};

// The first row of each name (the one a lookup in table order finds), sorted by name so that
// the lookup is a binary search.
std::vector<int> byName(const std::vector<Row> &rows, const std::vector<int> &list)
{
    std::vector<int> out;
    std::set<std::string> seen;
    for (const int row : list) {
        if (seen.insert(rows[row].name).second)
            out.push_back(row);
    }
    std::sort(out.begin(), out.end(), [&](int a, int b) { return rows[a].name < rows[b].name; });
    return out;
}

std::string cString(const std::string &s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> parseMembers(const std::vector<Token> &tokens, int rowCount)
{
    std::vector<std::string> members;
    std::set<std::string> seen;
    bool wantName = true;
    for (const Token &t : tokens) {
        if (wantName) {
            if (!isIdentifier(t.text))
                throw FileError(t.line, "a member name expected, found \"" + t.text + "\"");
            if (!seen.insert(t.text).second)
                throw FileError(t.line, "the member " + t.text + " is named twice");
            members.push_back(t.text);
        } else if (t.text != ",") {
            throw FileError(t.line, "\",\" expected after " + members.back());
        }
        wantName = !wantName;
    }
    if (static_cast<int>(members.size()) != rowCount) {
        const int line = tokens.empty() ? 0 : tokens.back().line;
        throw FileError(line,
            std::to_string(rowCount) + " rows but " + std::to_string(members.size()) + " members");
    }
    return members;
}

void writeHeader(
    std::ostream &out, const std::vector<Row> &rows, const std::vector<std::string> &members)
{
    std::size_t longest = 0;
    for (const Row &r : rows)
        longest = std::max(longest, r.name.size());
    out << "// Generated by makevornkeys from src/reports/language/keys.txt; do not edit.\n"
           "#pragma once\n\nnamespace kiv {\n\n// clang-format off\nenum TKeys : int {\n";
    for (const std::string &m : members)
        out << "    " << m << ",\n";
    out << "};\n// clang-format on\n\ninline constexpr int kKeyCount = " << members.size()
        << ";\ninline constexpr int kKeyNameMaxLength = " << longest << ";\n\n} // namespace kiv\n";
}

void writeArgDefs(std::ostream &out, const std::vector<Row> &rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        if (r.args.empty())
            continue;
        for (const auto &[position, arg] : r.args)
            out << "constexpr TPropKeyArg kArg" << i << '_' << position << "{false, " << arg.type
                << ", &" << arg.list << "};\n";
        out << "constexpr const TPropKeyArg *kArgs" << i << "[] = {";
        for (int position = 1; position <= r.argCount; ++position)
            out << (position > 1 ? ", " : "")
                << (r.args.count(position)
                           ? "&kArg" + std::to_string(i) + '_' + std::to_string(position)
                           : std::string("nullptr"));
        out << "};\n";
    }
}

void writeSource(
    std::ostream &out, const std::vector<Row> &rows, const std::vector<std::string> &members)
{
    out << "// Generated by makevornkeys from src/reports/language/keys.txt; do not edit.\n"
           "#include \"reports/language/kivvornkeyargs.h\"\n"
           "#include \"reports/language/kivvornkeys.h\"\n"
           "#include \"reports/language/kivvornkeysdata.h\"\n\nnamespace kiv {\n\n"
           "// clang-format off\nnamespace {\n\n";
    writeArgDefs(out, rows);
    out << "\n} // namespace\n\nconstinit const TKeyDef kKeyDefs[kKeyCount] = {\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const int count
            = r.name.empty() ? -(r.target + (r.single ? kSingleRowBase : 0)) : r.argCount;
        out << "    {" << cString(r.name) << ", " << r.level << ", " << count << ", "
            << (r.args.empty() ? std::string("nullptr") : "kArgs" + std::to_string(i)) << ", 0x"
            << std::hex << r.flags << std::dec << ", u" << cString(r.help) << "}, // " << members[i]
            << "\n";
    }
    out << "};\n\nconstinit const std::string_view kKeyMemberNames[kKeyCount] = {\n";
    for (const std::string &m : members)
        out << "    \"" << m << "\",\n";
    out << "};\n\nconstinit const TKeyProcMarks kKeyProcMarks[kKeyCount] = {\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
        out << "    {" << (rows[i].start ? "true" : "false") << ", "
            << (rows[i].end ? "true" : "false") << "},\n";
    ChildLists lists(rows);
    std::vector<int> starts {0};
    out << "};\n\n// Per context (the top level last): the rows its lookup finds, by name.\n"
           "constinit const std::int16_t kKeyLookupRows[] = {\n";
    for (int context = 0; context <= static_cast<int>(rows.size()); ++context) {
        const std::vector<int> list
            = byName(rows, lists.of(context == static_cast<int>(rows.size()) ? -1 : context));
        if (!list.empty()) {
            out << "   ";
            for (const int row : list)
                out << ' ' << row << ',';
            out << "\n";
        }
        starts.push_back(starts.back() + static_cast<int>(list.size()));
    }
    if (starts.back() == 0)
        out << "    -1,\n";
    out << "};\n\nconstinit const std::int32_t kKeyLookupStart[kKeyCount + 2] = {";
    for (std::size_t i = 0; i < starts.size(); ++i)
        out << (i % 12 == 0 ? "\n    " : " ") << starts[i] << ',';
    out << "\n};\n// clang-format on\n\n} // namespace kiv\n";
}

// An unchanged enumeration keeps its time stamp: the engine's files that include it are not
// compiled again for an edit of the rows alone.
void writeIfChanged(const std::string &path, const std::string &text)
{
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::ostringstream oldText;
        oldText << old.rdbuf();
        if (oldText.str() == text)
            return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void readSections(std::istream &in, std::vector<std::pair<int, std::string>> &keys,
    std::vector<std::pair<int, std::string>> &members)
{
    std::vector<std::pair<int, std::string>> *section = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line == "keys:") {
            section = &keys;
        } else if (line == "members:") {
            section = &members;
        } else if (!section) {
            throw FileError(number, "text before \"keys:\"");
        } else {
            section->emplace_back(number, line);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: makevornkeys KEYS HEADER SOURCE\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::vector<std::pair<int, std::string>> keyLines;
        std::vector<std::pair<int, std::string>> memberLines;
        readSections(in, keyLines, memberLines);
        std::vector<Row> rows = Parser(tokenize(keyLines)).parseKeys();
        if (rows.empty())
            throw FileError(0, "no keys");
        if (rows.size() > 32767)
            throw FileError(0, "too many rows");
        const std::vector<std::string> members
            = parseMembers(tokenize(memberLines), static_cast<int>(rows.size()));
        resolvePaths(rows);
        std::ostringstream header;
        std::ostringstream source;
        writeHeader(header, rows, members);
        writeSource(source, rows, members);
        // Written only when the whole file was read, so that a refused file leaves no output.
        writeIfChanged(argv[2], header.str());
        writeIfChanged(argv[3], source.str());
    } catch (const std::exception &error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
