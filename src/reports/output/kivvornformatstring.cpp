/*
 * Compiles a format string with bracketed commands into a list of commands and evaluates that list
 * to text. TInterpretComs reads the string once with a state machine and a stack of pieces; a
 * closed command becomes an entry of Items whose arguments are literals or indexes of earlier
 * entries. Running Items in order therefore finds the arguments ready, and the last entry's Result
 * is the finished text. CompileFormatString comes first, then optionally BindFields, then Apply,
 * or PrepareForColumn followed by ApplyPrepared. Widths, column mode and level are kept in the
 * TFormatCommands object during an evaluation, so one object serves one evaluation at a time.
 */
#include "reports/output/kivvornformatstring.h"

#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "platform/core/variant.h"
#include "reports/language/kivvorncodepages.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornfragments.h"
#include "reports/output/kivvornoutput.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace kiv {

namespace {

// The width of a page without PAGE WIDTH (and of a caption's unlimited column).
constexpr int kUnlimitedWidth = INT_MAX;

// An unlimited width pads, fills and repeats nothing: the text keeps its own width instead of
// growing to the largest integer (two gigabytes for one padded cell).
int fitted(int width, std::size_t ownWidth)
{
    // The cap of INT_MAX - 1 keeps a text's own width from equalling kUnlimitedWidth. An unlimited
    // column with a text of 4 bytes gives 4.
    return width == kUnlimitedWidth ? int(std::min<std::size_t>(ownWidth, INT_MAX - 1)) : width;
}

// A row's position in kCommands is the TComTypes value of the command, so the table and that
// enumeration must keep the same order.
struct TCommandRow
{
    // Written in capitals: matchCommand upper-cases the text but not the name.
    std::string_view Name;
    // The exact number of arguments; a bracket closed with fewer stays plain text.
    int Args;
    // The first argument is a width, kept as a number or as a reference to a command that yields
    // one.
    bool WidthFirst;
};

// In the order names are matched: longer names before their prefixes.
constexpr std::array<TCommandRow, 30> kCommands {{
    {"", 0, false},
    {"FRAME", 2, false},
    {"LOAD", 1, false},
    {"TRIML", 1, false},
    {"TRIMR", 1, false},
    {"TRIMA", 1, false},
    {"IFEMPTY", 3, false},
    {"ISNULL", 2, false},
    {"RIGHT", 2, false},
    {"MID", 3, false},
    {"CONV", 2, false},
    {"CAP", 1, false},
    {"T", 2, true},
    {"L", 2, true},
    {"C", 2, true},
    {"R", 2, true},
    {"M", 2, true},
    {"-", 1, false},
    {"+", 1, false},
    {".", 1, false},
    {"*", 1, false},
    {"?", 1, false},
    {"E", 3, true},
    {"A", 4, true},
    {"W", 5, true},
    {"V", 5, true},
    {"&", 2, true},
    {"F", 2, false},
    {"P", 1, false},
    {"=", 1, false},
}};

bool widthFirst(TComTypes type)
{
    return type > ctNone && type <= ctVar && kCommands[std::size_t(type)].WidthFirst;
}

// A nested width's integer from its text; not a number (or out of range) gives 0.
int intOfText(const AnsiString &text)
{
    // The whole trimmed text must be a number. "12" gives 12, "12 mm" gives 0 because characters
    // are left over, and 3000000000 is read but exceeds int and gives 0 too.
    const AnsiString trimmed = TrimText(text);
    std::int64_t value = 0;
    const char *end = trimmed.data() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.data(), end, value);
    if (error != std::errc() || at != end || value < INT_MIN || value > INT_MAX)
        return 0;
    return int(value);
}

// A local static is built at the first call, so the resolver can be installed during start-up
// whatever the order in which static objects are set up. Until one is set, field and caption
// commands evaluate to an empty text.
TFormatFieldResolver &fieldResolver()
{
    static TFormatFieldResolver resolver;
    return resolver;
}

TFormatFieldBinder &fieldBinder()
{
    static TFormatFieldBinder binder;
    return binder;
}

// Changes ASCII letters only and ignores the locale, so command names match alike everywhere.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Counts control characters as blanks along with the space. The cast to unsigned char matters:
// with a signed char, bytes above 127 would be negative and accented letters would be trimmed
// away.
AnsiString trimmed(std::string_view text, bool left, bool right)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (left && b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (right && e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return AnsiString(text.substr(b, e - b));
}

// Goes through QString because a UTF-8 letter may take several bytes, which changing case byte by
// byte would miss. The result can differ in length from the text.
AnsiString utf8Case(const AnsiString &text, bool toUpper)
{
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QByteArray encoded = (toUpper ? decoded.toUpper() : decoded.toLower()).toUtf8();
    return AnsiString(encoded.constData(), std::size_t(encoded.size()));
}

int toInt(const AnsiString &text)
{
    return StrToInt(fromAnsi(text));
}

// A state names what the last character was taken for; csSlSpec is a special character just after
// the escape character.
enum TComStates { csStart, csBrackOp, csBrackCl, csSlash, csSemicol, csText, csSlSpec, csTerm };
enum TComCharTypes { cctBrackOp, cctBrackCl, cctSlash, cctSemicol, cctText, cctTerm };

// Rows are the present state and columns the character class, both in the order of their
// enumerations. At the start "]" and ";" are text, since no command can be open yet. After an
// escape character, a bracket, a semicolon or another escape character is taken literally, while
// any other character leaves the escape character as ordinary text.
constexpr TComStates kTransitions[8][6] = {
    {csBrackOp, csText, csSlash, csText, csText, csTerm},
    {csBrackOp, csBrackCl, csSlash, csSemicol, csText, csTerm},
    {csBrackOp, csBrackCl, csSlash, csSemicol, csText, csTerm},
    {csSlSpec, csSlSpec, csSlSpec, csSlSpec, csText, csTerm},
    {csBrackOp, csBrackCl, csSlash, csSemicol, csText, csTerm},
    {csBrackOp, csBrackCl, csSlash, csSemicol, csText, csTerm},
    {csBrackOp, csBrackCl, csSlash, csSemicol, csText, csTerm},
    {csTerm, csTerm, csTerm, csTerm, csTerm, csTerm},
};

enum TInterpretComKind { ickText, ickFormatCom, ickSubCom, ickSemicol };

// One entry of the parser's stack: a stretch of the source text, an open command with its name, a
// separator, or a completed command. Neighbouring entries are adjacent in the source, which is why
// two of them can be joined by moving EndPos.
struct TInterpretCom
{
    TInterpretComKind Kind = ickText;
    std::size_t StartPos = 0;
    std::size_t EndPos = 0; // inclusive; StartPos > EndPos is an empty piece
    // How many escape characters pieceText has to take out. The stretch itself still contains
    // them, so StartPos and EndPos remain source positions.
    int EscapeCount = 0;
    TComTypes ComType = ctNone;
    // For a completed command or a joined argument, its index in the target's Items; -1 otherwise.
    int Command = -1;
};

// Works as a shift and reduce parser: characters push pieces, and a closing bracket replaces the
// pieces of the innermost open command by a single one. Items grows in the order commands are
// completed, so a nested command stands before the one that uses it.
class TInterpretComs
{
public:
    TInterpretComs(TFormatCommands &target, const AnsiString &text, bool caretEscape)
        : m_target(target)
        , m_text(text)
        , m_escapeChar(caretEscape ? '^' : '\\')
    { }

    void Compile();
    bool CommandCompiled() const { return m_compiled; }
    // Set before Compile; partOf then escapes the literal stretches that are joined with commands.
    bool EscapeLiterals = false;

private:
    TComCharTypes charClass(char c) const
    {
        if (c == '[')
            return cctBrackOp;
        if (c == ']')
            return cctBrackCl;
        if (c == ';')
            return cctSemicol;
        // The end of the text has no character, so cctTerm is not returned here; Compile makes the
        // closing step itself.
        return c == m_escapeChar ? cctSlash : cctText;
    }
    void runTransition();
    void onTextStart();
    void treatAsText();
    void onBracketOpen();
    void onBracketClose();
    void onSemicolon();
    void onTerm();
    int countArguments(int &exact, int &soFar) const;
    void mergeArgument(std::size_t first);
    void mergeCommandArguments(int open);
    void reduceCommand(int open);
    void abandonOpenCommand(bool withBracket);
    AnsiString pieceText(const TInterpretCom &piece) const;
    std::pair<AnsiString, int> partOf(const TInterpretCom &piece);
    void bindCommandRoutine(TFormatCommand &command, int index, int mask);

    TFormatCommands &m_target;
    // Held by reference, so the text must outlive this object and stay unchanged while it
    // compiles.
    const AnsiString &m_text;
    char m_escapeChar;
    std::vector<TInterpretCom> m_pieces;
    TComStates m_state = csStart;
    TComStates m_next = csStart;
    std::size_t m_cursor = 0;
    // Set once a command has been completed; the caller uses it to tell a purely literal string
    // from one with commands.
    bool m_compiled = false;
    int m_firstConcat = 0; // list commands before it belong to completed commands
};

void TInterpretComs::Compile()
{
    m_state = csStart;
    // The cursor is a member because onBracketOpen moves it over the command name, so one step may
    // consume several characters.
    for (m_cursor = 0; m_cursor < m_text.size(); ++m_cursor) {
        m_next = kTransitions[m_state][charClass(m_text[m_cursor])];
        runTransition();
        m_state = m_next;
    }
    m_next = csTerm;
    runTransition();
}

// Performs the action of the step from m_state to m_next. An action may change m_next, as when a
// bracket or semicolon turns out to be plain text, so Compile takes over the state only
// afterwards.
void TInterpretComs::runTransition()
{
    if (m_state == csText && m_next == csText)
        return;
    // The end of a text stretch is recorded when the stretch ends, not at each character. An
    // escape character does not end it: "ab\;c" remains one piece from 0 to 4 with an EscapeCount
    // of 1, from which pieceText makes "ab;c".
    if ((m_state == csText || m_state == csSlSpec) && m_next != csSlash && !m_pieces.empty())
        m_pieces.back().EndPos = m_cursor - 1;
    switch (m_next) {
    case csBrackOp:
        onBracketOpen();
        break;
    case csBrackCl:
        onBracketClose();
        break;
    case csSlash:
        // Within a text the escape character continues the present piece; elsewhere it has to open
        // one, because the character after it adds none.
        if (m_state != csText)
            m_pieces.push_back({ickText, m_cursor, m_cursor, 0, ctNone, -1});
        break;
    case csSemicol:
        onSemicolon();
        break;
    case csText:
        onTextStart();
        break;
    case csSlSpec:
        ++m_pieces.back().EscapeCount;
        // Once counted, the escaped character is text like any other, and the following characters
        // extend the same piece.
        m_next = csText;
        break;
    case csTerm:
        onTerm();
        break;
    case csStart:
        break;
    }
}

void TInterpretComs::onTextStart()
{
    // After an escape character the piece is already there, opened or continued by the csSlash
    // step.
    if (m_state != csSlash)
        m_pieces.push_back({ickText, m_cursor, m_cursor, 0, ctNone, -1});
}

void TInterpretComs::treatAsText()
{
    m_next = csText;
    onTextStart();
}

// The first name that fits wins, so "CAP" is tried before "C" and "TRIML" before "T". The caller
// must pass a position not beyond the end of the text, otherwise the unsigned difference below
// would wrap round.
TComTypes matchCommand(std::string_view text, std::size_t from)
{
    for (int i = ctFrame; i <= ctVar; ++i) {
        const std::string_view name = kCommands[std::size_t(i)].Name;
        if (text.size() - from < name.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; k < name.size() && match; ++k)
            match = upper(text[from + k]) == name[k];
        if (match)
            return TComTypes(i);
    }
    return ctNone;
}

// A bracket with no command name behind it is ordinary text. A name may fit by chance, as "T" does
// in "[Total]"; that is settled at the closing bracket, where the number of arguments is wrong.
void TInterpretComs::onBracketOpen()
{
    const TComTypes type = matchCommand(m_text, m_cursor + 1);
    if (type == ctNone) {
        treatAsText();
        return;
    }
    const std::size_t start = m_cursor;
    // Stops on the last character of the name, as the loop in Compile steps on by one. Arguments
    // follow the name directly, as in "[MID2;3;abcdef]".
    m_cursor += kCommands[std::size_t(type)].Name.size();
    m_pieces.push_back({ickSubCom, start, m_cursor, 0, type, -1});
}

// Looks back for the innermost open command and returns its position, or -1 with exact 0 when
// there is none. Completed commands inside it are single pieces by now, so their separators are
// not counted.
int TInterpretComs::countArguments(int &exact, int &soFar) const
{
    soFar = 1;
    exact = 0;
    for (int i = int(m_pieces.size()) - 1; i >= 0; --i) {
        if (m_pieces[std::size_t(i)].Kind == ickSemicol)
            ++soFar;
        else if (m_pieces[std::size_t(i)].Kind == ickSubCom) {
            exact = CommandArgCount(m_pieces[std::size_t(i)].ComType);
            return i;
        }
    }
    return -1;
}

void TInterpretComs::onSemicolon()
{
    int exact = 0;
    int soFar = 0;
    countArguments(exact, soFar);
    // A semicolon separates only while arguments are still due. In "[+a;b]" the command takes one
    // argument, so the semicolon belongs to the text; outside a command exact is 0 and it is text
    // as well.
    if (soFar < exact)
        m_pieces.push_back({ickSemicol, m_cursor, m_cursor, 0, ctNone, -1});
    else
        treatAsText();
}

void TInterpretComs::onBracketClose()
{
    int exact = 0;
    int soFar = 0;
    const int open = countArguments(exact, soFar);
    if (open < 0) {
        treatAsText();
    } else if (soFar == exact) {
        // The arguments have to be merged first, since reduceCommand expects at most one piece
        // between two separators.
        mergeCommandArguments(open);
        reduceCommand(open);
    } else {
        abandonOpenCommand(true);
    }
}

// Cuts a piece out of the source and removes the escape characters counted in it. An empty piece
// gives an empty text.
AnsiString TInterpretComs::pieceText(const TInterpretCom &piece) const
{
    if (piece.StartPos > piece.EndPos || piece.EndPos >= m_text.size())
        return {};
    AnsiString text = m_text.substr(piece.StartPos, piece.EndPos - piece.StartPos + 1);
    int count = piece.EscapeCount;
    std::size_t pos = 0;
    while (count > 0) {
        const std::size_t at = text.find(m_escapeChar, pos);
        if (at == AnsiString::npos || at + 1 >= text.size())
            break;
        const char next = text[at + 1];
        if (next == ';' || next == '[' || next == ']' || next == m_escapeChar) {
            text.erase(at, 1);
            --count;
            // Moves past the character just freed, so that in a doubled escape character the
            // remaining one is not taken for a new escape.
            pos = at + 1;
        } else {
            pos = at + 2;
        }
    }
    return text;
}

// Joins the pieces from `first` to the end into one, from the right. The joins of text and
// commands go into one list command, so that a long argument is joined in one pass at each
// evaluation instead of copying the growing tail once per join.
void TInterpretComs::mergeArgument(std::size_t first)
{
    while (m_pieces.size() >= first + 2) {
        TInterpretCom &pred = m_pieces[m_pieces.size() - 2];
        const TInterpretCom &last = m_pieces.back();
        const bool predText = pred.Kind == ickText;
        // Two adjacent texts need no command: the left one is stretched over both in the source
        // and takes over the escape count.
        if (predText && last.Kind == ickText) {
            pred.EndPos = last.EndPos;
            pred.EscapeCount += last.EscapeCount;
            m_pieces.pop_back();
            continue;
        }
        int concat = -1;
        if (last.Kind == ickFormatCom && last.Command >= m_firstConcat
            && m_target.Items[std::size_t(last.Command)].Type == ctConcat) {
            concat = last.Command;
        } else {
            TFormatCommand list;
            list.Type = ctConcat;
            list.Parts.push_back(partOf(last));
            m_target.Items.push_back(std::move(list));
            concat = m_target.Count() - 1;
        }
        // Parts are collected from right to left, so Run reads them backwards. For "a[+b]c" the
        // list holds "c", the command, then "a", and evaluates to "aBc".
        auto part = partOf(pred);
        m_target.Items[std::size_t(concat)].Parts.push_back(std::move(part));
        pred.Kind = ickFormatCom;
        pred.Command = concat;
        m_pieces.pop_back();
    }
}

// Gives either a literal with -1 or an empty text with a command's index. Literals joined with
// commands are escaped here, because the joined list is not escaped again as a whole.
std::pair<AnsiString, int> TInterpretComs::partOf(const TInterpretCom &piece)
{
    if (piece.Kind != ickText)
        return {AnsiString(), piece.Command};
    AnsiString text = pieceText(piece);
    if (EscapeLiterals)
        m_target.EscapeForOutput(text);
    return {std::move(text), -1};
}

void TInterpretComs::mergeCommandArguments(int open)
{
    m_firstConcat = m_target.Count();
    std::size_t end = m_pieces.size();
    // Goes from the last argument to the first, so that shrinking one leaves the positions of
    // those before it valid. An empty argument has first equal to end and is left without a piece.
    while (end > std::size_t(open) + 1) {
        std::size_t first = end;
        while (first > std::size_t(open) + 1 && m_pieces[first - 1].Kind != ickSemicol)
            --first;
        // Merge the pieces [first, end) in place: set them apart, merge, put them back.
        std::vector<TInterpretCom> tail(m_pieces.begin() + std::ptrdiff_t(end), m_pieces.end());
        m_pieces.resize(end);
        mergeArgument(first);
        m_pieces.insert(m_pieces.end(), tail.begin(), tail.end());
        // Steps over the separator in front of the argument just merged.
        end = first > std::size_t(open) + 1 ? first - 1 : first;
    }
}

// Turns the pieces from `open` to the end into one command in Items and puts a single completed
// piece in their place, ready to be an argument of the command around it.
void TInterpretComs::reduceCommand(int open)
{
    TFormatCommand command;
    command.Type = m_pieces[std::size_t(open)].ComType;
    const bool wide = widthFirst(command.Type);
    int mask = 0;
    int n = 1;
    for (std::size_t i = std::size_t(open) + 1; i < m_pieces.size(); ++i) {
        const TInterpretCom &piece = m_pieces[i];
        if (piece.Kind == ickText) {
            command.Args[std::size_t(n - 1)] = pieceText(piece);
        } else if (piece.Kind == ickSemicol) {
            // Shifting at each separator puts the last argument at bit 0. With three arguments of
            // which only the first is nested, the mask ends as 4; bindCommandRoutine tests the
            // bits on this basis.
            mask <<= 1;
            ++n;
        } else {
            if (n == 1 && wide) {
                command.WidthRef = piece.Command;
                // A nested width is needed as a number, so the command is switched to deliver
                // IntResult, which width() reads.
                m_target.Items[std::size_t(piece.Command)].IntMode = true;
            } else {
                command.ArgRefs[std::size_t(n - 1)] = piece.Command;
            }
            mask |= 1;
        }
    }
    m_target.Items.push_back(std::move(command));
    const int index = m_target.Count() - 1;
    m_compiled = true;
    // The routine gets a reference to the entry just added, so it must not add entries to Items
    // while using it.
    bindCommandRoutine(m_target.Items.back(), index, mask);
    TInterpretCom &piece = m_pieces[std::size_t(open)];
    piece.Kind = ickFormatCom;
    piece.Command = index;
    piece.EndPos = m_cursor;
    m_pieces.resize(std::size_t(open) + 1);
}

// Gives up the innermost open command and makes its pieces text again, while commands completed
// inside it stay commands. For "[Total]" the pieces "[T" and "otal" take in the closing bracket
// and become one text, so the string comes out as written.
void TInterpretComs::abandonOpenCommand(bool withBracket)
{
    if (withBracket) {
        // The bracket may extend the last piece only if that is not a completed command, whose
        // result would otherwise swallow it.
        if (m_pieces.back().Kind == ickFormatCom)
            m_pieces.push_back({ickText, m_cursor, m_cursor, 0, ctNone, -1});
        else
            ++m_pieces.back().EndPos;
    }
    int i = int(m_pieces.size()) - 1;
    while (i >= 0) {
        TInterpretCom &piece = m_pieces[std::size_t(i)];
        if (piece.Kind == ickSubCom) {
            piece.Kind = ickText;
            return;
        }
        // A completed command cannot be joined as source text, so the walk passes over it and goes
        // on to its left.
        if (piece.Kind == ickFormatCom || i == 0) {
            if (piece.Kind != ickFormatCom)
                piece.Kind = ickText;
            --i;
            continue;
        }
        TInterpretCom &pred = m_pieces[std::size_t(i - 1)];
        if (pred.Kind == ickFormatCom) {
            piece.Kind = ickText;
            --i;
            continue;
        }
        // Noted before pred becomes text: joining with the opening piece means that the command is
        // dissolved and the walk must stop, or it would go on into the command around it.
        const bool predOpen = pred.Kind == ickSubCom;
        pred.Kind = ickText;
        pred.EndPos = piece.EndPos;
        pred.EscapeCount += piece.EscapeCount;
        m_pieces.erase(m_pieces.begin() + i);
        if (predOpen)
            return;
        --i;
    }
}

void TInterpretComs::onTerm()
{
    // An escape character at the very end escapes nothing and stays in the text; its piece has not
    // yet been given its end.
    if (m_state == csSlash && !m_pieces.empty())
        m_pieces.back().EndPos = m_text.size() - 1;
    int exact = 0;
    int soFar = 0;
    // Brackets still open at the end are text. Each pass dissolves one, the innermost first, so
    // the loop ends.
    while (countArguments(exact, soFar) >= 0)
        abandonOpenCommand(false);
    m_firstConcat = m_target.Count();
    // Leaves at most one piece. If commands took part, the entry holding the whole result is now
    // the last in Items, where Apply looks for it.
    mergeArgument(0);
    if (!m_pieces.empty() && m_pieces.front().Kind == ickText) {
        TFormatCommand literal;
        literal.Result = pieceText(m_pieces.front());
        literal.Folded = true;
        m_target.Items.push_back(std::move(literal));
    }
}

// The commands that hand on text from their arguments. Their folded result is escaped, or the
// literals among their arguments when something is nested.
bool escapesOutput(TComTypes type)
{
    switch (type) {
    case ctIfEmpty:
    case ctIsNull:
    case ctTrunc:
    case ctLeft:
    case ctCenter:
    case ctRight:
    case ctM:
    case ctLower:
    case ctUpper:
    case ctDot:
        return true;
    default:
        return false;
    }
}

// Commands that depend on the run's data or take part in a flow of lines. For W and V
// bindCommandRoutine has a way of its own to fix the first line.
bool neverFolded(TComTypes type)
{
    switch (type) {
    case ctStar:
    case ctCap:
    case ctFormula:
    case ctVar:
    case ctW:
    case ctV:
    case ctWVAnd:
        return true;
    default:
        return false;
    }
}

// Completes a new command: converts its literal arguments, applies its effect on the string's
// settings, evaluates it at once if nothing can change later, and otherwise escapes its literals.
// Commands are bound in the order their brackets close, so a change of Escape or RichText acts on
// commands completed afterwards.
void TInterpretComs::bindCommandRoutine(TFormatCommand &command, int index, int mask)
{
    const TComTypes type = command.Type;
    TRF *run = m_target.Report;
    bool contextWidth = false;
    if (widthFirst(type) && command.WidthRef < 0) {
        const AnsiString &w = command.Args[0];
        const char c = w.size() == 1 ? upper(w[0]) : '\0';
        if (c == 'P' || c == 'T' || c == 'C') {
            // The letters P, T and C, in either case, become the codes -1, -2 and -3, which
            // ContextWidth replaces by the page, table or column width. Such a width is known only
            // at evaluation, so the command must not be folded.
            command.Number = c == 'P' ? -1 : c == 'T' ? -2 : -3;
            contextWidth = true;
        } else {
            command.Number = toInt(w);
        }
    }
    command.IsFlow = type == ctW || type == ctV;
    command.WordBreak = type == ctW;
    command.ColumnBound = type == ctStar || type == ctCap || type == ctFormula;
    // Remembered for each command, since F, P and FRAME can change Escape while the string is
    // still being compiled; BindFields reads it.
    command.EscapeAtCompile = m_target.Escape;
    switch (type) {
    case ctFormula:
        if (mask != 0)
            VornError(run, recNoConstrInFormula, {});
        command.Formula = std::shared_ptr<TCompileCode>(CompileFormula(run, command.Args[0]));
        break;
    case ctWVAnd:
        // Searches backwards for the nearest W or V with the same second argument. The
        // continuation then takes the next line of that command's text.
        for (int i = index - 1; i >= 0; --i) {
            const TFormatCommand &flow = m_target.Items[std::size_t(i)];
            if (flow.IsFlow && flow.Args[1] == command.Args[1]) {
                command.FlowIndex = i;
                break;
            }
        }
        if (command.FlowIndex < 0)
            VornError(run, recNoStartForAnd, {});
        break;
    case ctW:
    case ctV:
        // Taking lines uses up the fifth argument, so the sixth place keeps the full text for the
        // next evaluation.
        command.Args[5] = command.Args[4];
        break;
    case ctConv:
        command.Number = int(EncodingByName(TrimText(command.Args[0])));
        break;
    case ctFont:
    case ctPar:
        m_target.HasRichCommands = true;
        if (m_target.RichText)
            m_target.Escape = true;
        break;
    case ctFrame:
        m_target.Escape = false;
        m_target.RichText = true;
        break;
    default:
        break;
    }
    // The value is not kept; the literal count just passes through the conversion Run will use,
    // now rather than at the first evaluation. Bit 2 of the mask stands for the first of two
    // arguments.
    if (type == ctCutRight && (mask & 2) == 0)
        toInt(command.Args[0]);
    if (type == ctCutMid) {
        if ((mask & 4) == 0)
            toInt(command.Args[0]);
        if ((mask & 2) == 0)
            toInt(command.Args[1]);
    }
    if (type == ctFont && m_target.Report && m_target.Report->RepFormat >= rtHTML) {
        // A literal text of F enters the markup escaped exactly once, whatever Escape says.
        if (command.ArgRefs[1] < 0)
            m_target.EscapeForOutput(command.Args[1]);
        // F has two arguments in the text, so places 2 and 3 are free for the opening and closing
        // markup. Number tells Run whether there is markup to put round the text.
        if (command.ArgRefs[0] < 0)
            command.Number = m_target.FontMarkup(command.Args[0], command.Args[2], command.Args[3]);
    }
    const bool escaping = m_target.EscapeApplies && escapesOutput(type);
    // With literal arguments and a fixed width the result cannot change, so it is computed once
    // and later evaluations skip the command.
    const bool folded = mask == 0 && !contextWidth && !neverFolded(type);
    if (folded) {
        m_target.Run(index);
        if (type == ctFrame && m_target.Report) {
            // A literal fragment brings its styles into the report's now.
            TFormatCommand &frame = m_target.Items[std::size_t(index)];
            ImportFragmentStyles(*m_target.Report, frame.Result, m_target.Report->RepFormat,
                frame.Args[0], frame.Args[1], nullptr);
        }
        // Escaped after the command has run, so that widths count source characters. In HTML
        // "[T1;<b]" gives "<" and then "&lt;"; escaping first would leave just "&".
        if (escaping)
            m_target.EscapeForOutput(m_target.Items[std::size_t(index)].Result);
        m_target.Items[std::size_t(index)].Folded = true;
        return;
    }
    TFormatCommand &built = m_target.Items[std::size_t(index)];
    if (type == ctFrame && m_target.Report && built.ArgRefs[0] < 0) {
        // A literal style part with a nested body: the styles come in now and the literal
        // texts compiled so far are renamed; evaluations pass the body through.
        AnsiString unused;
        ImportFragmentStyles(
            *m_target.Report, unused, m_target.Report->RepFormat, built.Args[0], {}, &m_target);
    }
    if (type == ctW || type == ctV) {
        if (mask == 0 && !contextWidth) {
            // The first line is fixed now; evaluations restore the rest of the text.
            built.Args[4] = built.Args[5];
            m_target.Run(index);
            // Run has moved the first line into Result and left the rest in Args[4]. Keeping that
            // rest as the new starting text lets each evaluation begin its continuations at the
            // second line.
            built.Args[5] = built.Args[4];
            built.Folded = true;
        }
        return;
    }
    if (!escaping)
        return;
    // Leaves nested arguments alone, as escaping a result from another command here would treat it
    // twice.
    const auto escapeLiteral = [&](int n) {
        if (built.ArgRefs[std::size_t(n)] < 0)
            m_target.EscapeForOutput(built.Args[std::size_t(n)]);
    };
    switch (type) {
    case ctIfEmpty:
        // The first argument is tested for being empty and never written, so it needs no escaping.
        escapeLiteral(1);
        escapeLiteral(2);
        break;
    case ctIsNull:
        escapeLiteral(0);
        escapeLiteral(1);
        break;
    case ctTrunc:
    case ctLeft:
    case ctCenter:
    case ctRight:
    case ctM:
        escapeLiteral(1);
        break;
    default:
        break;
    }
}

} // namespace

// The view points into the static table and stays valid; a value outside the range gives an empty
// name.
std::string_view CommandName(TComTypes type)
{
    return type >= ctNone && type <= ctVar ? kCommands[std::size_t(type)].Name : std::string_view();
}

int CommandArgCount(TComTypes type)
{
    return type >= ctNone && type <= ctVar ? kCommands[std::size_t(type)].Args : 0;
}

TComTypes IdentifyCommand(std::string_view text, std::size_t from)
{
    // The check keeps matchCommand's precondition; a position beyond the text finds no command.
    return from <= text.size() ? matchCommand(text, from) : ctNone;
}

// Replaces the one resolver shared by all format strings of the program, including those already
// compiled.
void SetFormatFieldResolver(TFormatFieldResolver resolver)
{
    fieldResolver() = std::move(resolver);
}

void SetFormatFieldBinder(TFormatFieldBinder binder)
{
    fieldBinder() = std::move(binder);
}

namespace {

int g_living = 0;

} // namespace

// The object is registered by reference for its whole life, and the destructor takes it out again,
// so the two calls must stay paired.
TFormatCommands::TFormatCommands(TRF *report)
    : Report(report)
{
    ++g_living;
    RegisterFormatCommands(*this);
}

TFormatCommands::~TFormatCommands()
{
    UnregisterFormatCommands(*this);
    --g_living;
}

int TFormatCommands::Living()
{
    return g_living;
}

// Returns 1 with the markup set, or 0 with both texts empty, in which case the caller writes the
// text alone. With no report there is no format to write for.
int TFormatCommands::FontMarkup(
    const AnsiString &description, AnsiString &opening, AnsiString &closing, bool dynamic)
{
    opening.clear();
    closing.clear();
    if (!Report)
        return 0;
    if (Report->RepFormat != rtRTF || !RichText)
        return FormatSpan(*Report, description, opening, closing, true) ? 1 : 0;
    // Rich RTF refers to the string's own tables, which its wrap writes.
    std::int32_t newColor = kCellNoColor;
    // A colour or font missing from the string's tables comes back here and has to be appended at
    // the end, because the markup already carries its number. With two fonts `last` is 1, a new
    // one is written as number 2, and push_back puts it at index 2.
    AnsiString newFont;
    if (!FormatSpan(*Report, description, opening, closing, false, &Colours, &FontNames,
            int(FontNames.size()) - 1, &newColor, &newFont))
        return 0;
    Colours.FindOrAdd(newColor);
    if (!newFont.empty())
        FontNames.push_back(newFont);
    if (dynamic)
        DynamicFonts = true;
    return 1;
}

AnsiString TFormatCommands::inSpan(
    const AnsiString &opening, const AnsiString &text, const AnsiString &closing) const
{
    // A flat ODS span may not cross a paragraph: it is closed before each break and opened again
    // after it.
    static constexpr std::string_view kOdsBreak = "</text:p><text:p>";
    if (!Report || Report->RepFormat != rtFlatODS || text.find(kOdsBreak) == AnsiString::npos)
        return opening + text + closing;
    AnsiString result = opening;
    std::size_t from = 0;
    // "a", a break and "b" become opening, "a", closing, break, opening, "b", closing, so each
    // paragraph has a complete span.
    for (std::size_t at; (at = text.find(kOdsBreak, from)) != AnsiString::npos;) {
        result.append(text, from, at - from);
        result += closing;
        result += kOdsBreak;
        result += opening;
        from = at + kOdsBreak.size();
    }
    result.append(text, from, AnsiString::npos);
    return result + closing;
}

// A font's number is its position in FontNames and must agree with the numbers in the markup, so
// the list may only grow at its end. Empty lists write no table.
AnsiString TFormatCommands::BuildRtfTables() const
{
    AnsiString tables;
    if (Colours.Count() > 0)
        tables = Colours.ColorTableRTF();
    if (!FontNames.empty()) {
        tables += "{\\fonttbl";
        for (std::size_t i = 0; i < FontNames.size(); ++i)
            tables += "\\f" + std::to_string(i) + " " + FontNames[i] + ";";
        tables += "}";
    }
    return tables;
}

// Undoes the codes set in bindCommandRoutine; other values are widths already.
int TFormatCommands::ContextWidth(int code) const
{
    switch (code) {
    case -1:
        return PageWidth;
    case -2:
        return TableWidth;
    case -3:
        return ColumnWidth;
    default:
        return code;
    }
}

// Formats other than RTF, and a string without a report, are escaped as HTML with the string's own
// line break and blank option.
void TFormatCommands::EscapeForOutput(AnsiString &text) const
{
    if (Report && Report->RepFormat == rtRTF)
        EscapeRtf(text);
    else
        EscapeHtml(text, LineBreak, BlanksAsNbsp);
}

// Returns a reference, either to the literal or to the Result of the command referred to, which
// has a lower index and so has already run in this pass.
const AnsiString &TFormatCommands::arg(const TFormatCommand &command, int n) const
{
    const int ref = command.ArgRefs[std::size_t(n)];
    return ref >= 0 ? Items[std::size_t(ref)].Result : command.Args[std::size_t(n)];
}

int TFormatCommands::width(const TFormatCommand &command) const
{
    if (command.WidthRef >= 0)
        return ContextWidth(Items[std::size_t(command.WidthRef)].IntResult);
    return ContextWidth(command.Number);
}

// Takes the next line off the flow's remaining text and brings it to width n. W and V call it for
// the first line, "&" for the following ones, so the lines depend on the order in which the
// commands run.
void TFormatCommands::takeFlowLine(TFormatCommand &flow, int n, AnsiString &result)
{
    AnsiString line;
    n = fitted(n, flow.Args[4].size());
    int w = n;
    CutFirstLine(line, flow.Args[4], w, flow.WordBreak ? WordBreak::On : WordBreak::Off);
    if (line.empty()) {
        // An empty line has two meanings. When the text is used up, the fill text is repeated over
        // the width; when text remains, it was a blank line within it and gives spaces.
        result = flow.Args[4].empty() ? RepeatToLength(arg(flow, 3), n)
                                      : AnsiString(std::size_t(std::max(n, 0)), ' ');
        return;
    }
    const int missing = n - int(line.size());
    if (missing > 0) {
        const AnsiString align = StrUpper(arg(flow, 2));
        if (align == "L")
            line.append(std::size_t(missing), ' ');
        else if (align == "R")
            line.insert(0, std::size_t(missing), ' ');
        else if (align == "C") {
            // An odd remainder puts the extra blank on the right: 5 missing characters give 2
            // before and 3 after. An alignment other than L, R or C leaves the line short.
            line.insert(0, std::size_t(missing / 2), ' ');
            line.append(std::size_t(missing - missing / 2), ' ');
        }
    }
    result = std::move(line);
}

// Evaluates one command into its Result, relying on the commands it refers to having run before.
// Bound as it is to the list's context members, it gives a correct width only after Apply or
// ApplyPrepared has set them.
void TFormatCommands::Run(int index)
{
    TFormatCommand &c = Items[std::size_t(index)];
    AnsiString &r = c.Result;
    switch (c.Type) {
    case ctNone:
        break;
    case ctJoinRefText:
    case ctJoinTextRef:
    case ctJoinRefRef:
        r = arg(c, 0) + arg(c, 1);
        break;
    case ctFrame:
        // A nested style part can differ at each evaluation, so its styles are imported here;
        // those of a literal one came in at compile time.
        if (c.ArgRefs[0] >= 0 && Report)
            ImportFragmentStyles(*Report, r, Report->RepFormat, arg(c, 0), arg(c, 1), nullptr);
        else
            r = arg(c, 1);
        break;
    case ctLoad:
        if (!LoadFileToString(r, TrimText(arg(c, 0))))
            r.clear();
        break;
    case ctTrimL:
        r = trimmed(arg(c, 0), true, false);
        break;
    case ctTrimR:
        r = trimmed(arg(c, 0), false, true);
        break;
    case ctTrimA:
        r = trimmed(arg(c, 0), true, true);
        break;
    case ctIfEmpty:
        r = arg(c, 0).empty() ? arg(c, 1) : arg(c, 2);
        break;
    case ctIsNull:
        r = arg(c, 0).empty() ? arg(c, 1) : arg(c, 0);
        break;
    case ctCutRight: {
        const int count = toInt(arg(c, 0));
        const AnsiString &text = arg(c, 1);
        // A count above the length gives the whole text: "[RIGHT2;abc]" gives "bc" and
        // "[RIGHT9;abc]" gives "abc".
        r = count <= 0
            ? AnsiString()
            : text.substr(text.size() > std::size_t(count) ? text.size() - std::size_t(count) : 0);
        break;
    }
    case ctCutMid: {
        int start = toInt(arg(c, 0));
        int count = toInt(arg(c, 1));
        const AnsiString &text = arg(c, 2);
        if (start < 1) {
            // Places before the first character use up part of the count. Start -1 with count 4
            // covers places -1 to 2, so the count falls to 2 and the first two characters are
            // returned.
            count += start - 1;
            start = 1;
        }
        r = count <= 0 || std::size_t(start) > text.size()
            ? AnsiString()
            : text.substr(std::size_t(start - 1), std::size_t(count));
        break;
    }
    case ctConv:
        r = ConvertEncoding(arg(c, 1),
            c.ArgRefs[0] >= 0 ? EncodingByName(TrimText(arg(c, 0)))
                              : TEncodingToEncoding(c.Number));
        break;
    case ctCap:
    case ctStar:
        r = fieldResolver() ? fieldResolver()(*this, c, arg(c, 0), c.IntMode) : AnsiString();
        // Of the two only a field reference gives a nested width; a caption's counts as 0.
        if (c.IntMode)
            c.IntResult = c.Type == ctStar ? intOfText(r) : 0;
        break;
    case ctTrunc: {
        const int w = width(c);
        r = w <= 0 ? AnsiString() : arg(c, 1).substr(0, std::size_t(w));
        break;
    }
    case ctLeft:
        r = LeftText(arg(c, 1), fitted(width(c), arg(c, 1).size()));
        break;
    case ctCenter:
        r = CenterText(arg(c, 1), fitted(width(c), arg(c, 1).size()));
        break;
    case ctRight:
        r = RightText(arg(c, 1), fitted(width(c), arg(c, 1).size()));
        break;
    case ctM:
        r = RepeatToLength(arg(c, 1), fitted(width(c), arg(c, 1).size()));
        // An escaped nested text cut at the width may end inside an entity such as "&lt;". RTF
        // escapes contain no entities.
        if (c.ArgRefs[1] >= 0 && EscapeApplies && Report && Report->RepFormat != rtRTF)
            RepairCutEntity(r);
        break;
    case ctLower:
        r = Utf8 ? utf8Case(arg(c, 0), false) : StrLower(arg(c, 0));
        break;
    case ctUpper:
        r = Utf8 ? utf8Case(arg(c, 0), true) : StrUpper(arg(c, 0));
        break;
    case ctDot: {
        r = arg(c, 0);
        // Replaces the first character that is neither sign nor digit, so "1,5" becomes "1.5". A
        // text of digits and signs alone is unchanged.
        const std::size_t at = r.find_first_not_of("+-0123456789");
        if (at != AnsiString::npos)
            r[at] = '.';
        break;
    }
    case ctFormula: {
        const Variant value = c.Formula ? c.Formula->Execute() : Variant();
        // As a width the formula sets IntResult and leaves the text alone; an empty or null value
        // counts as 0.
        if (c.IntMode)
            c.IntResult = value.isEmpty() || value.isNull() ? 0 : value.toInt();
        else
            r = toAnsi(VarToStr(value));
        break;
    }
    case ctExpStr:
        WrapToWidth(r, arg(c, 1), arg(c, 2), fitted(width(c), arg(c, 1).size() + arg(c, 2).size()));
        break;
    case ctA:
        r = JoinLeftCenterRight(arg(c, 1), arg(c, 2), arg(c, 3),
            fitted(width(c), arg(c, 1).size() + arg(c, 2).size() + arg(c, 3).size() + 2));
        break;
    case ctW:
    case ctV:
        if (c.Folded) {
            // Result still holds the fixed first line; only the text after it is put back for the
            // continuations.
            c.Args[4] = c.Args[5];
            break;
        }
        c.Args[4] = c.ArgRefs[4] >= 0 ? Items[std::size_t(c.ArgRefs[4])].Result : c.Args[5];
        takeFlowLine(c, width(c), r);
        break;
    case ctWVAnd:
        // The width is that of the "&" command, while word breaking, alignment and fill come from
        // the W or V it continues.
        if (c.FlowIndex >= 0)
            takeFlowLine(Items[std::size_t(c.FlowIndex)], width(c), r);
        break;
    case ctFont:
        if (c.ArgRefs[0] >= 0) {
            AnsiString opening;
            AnsiString closing;
            r = FontMarkup(arg(c, 0), opening, closing, true) ? inSpan(opening, arg(c, 1), closing)
                                                              : arg(c, 1);
        } else {
            // The markup of a literal description was made at compile time, so only the text is
            // put in.
            r = c.Number ? inSpan(c.Args[2], arg(c, 1), c.Args[3]) : arg(c, 1);
        }
        break;
    case ctPar:
        if (!Report || Report->RepFormat < rtHTML)
            r.clear();
        else if (Report->RepFormat == rtRTF)
            RtfAlignWord(r, arg(c, 0));
        else
            HtmlAlignTag(r, arg(c, 0));
        break;
    case ctVar:
        // The bound pointer is used only while the definitions carry the stamp noted at binding.
        // After a change the variable is looked up by name, since the pointer may no longer hold.
        if (c.BoundVar && Report && Report->Pars && Report->Pars->Defs.Stamp() == c.BoundVarStamp)
            r = c.BoundVar->Value;
        else
            r = Report && Report->Pars ? Report->Pars->Defs.GetVar(arg(c, 0)) : AnsiString();
        if (Utf8)
            r = AnsiToUtf8Text(r);
        break;
    case ctConcat: {
        // Adding up the lengths first lets the result be built with a single allocation.
        std::size_t size = 0;
        for (const auto &[text, ref] : c.Parts)
            size += ref >= 0 ? Items[std::size_t(ref)].Result.size() : text.size();
        r.clear();
        r.reserve(size);
        for (auto part = c.Parts.rbegin(); part != c.Parts.rend(); ++part)
            r += part->second >= 0 ? Items[std::size_t(part->second)].Result : part->first;
        break;
    }
    case ctRtfWrap:
        // This command stands last, so fonts and colours entered by nested descriptions in the
        // same pass are already in the tables.
        r = "{\\rtf " + BuildRtfTables() + arg(c, 0) + "}";
        break;
    }
}

void TFormatCommands::Apply(AnsiString &result, int p, int t, int c, bool columnMode, int level)
{
    PageWidth = p;
    TableWidth = t;
    ColumnWidth = c;
    ColumnMode = columnMode;
    Level = level;
    result.clear();
    if (Items.empty())
        return;
    for (int i = 0; i < Count(); ++i) {
        const TFormatCommand &command = Items[std::size_t(i)];
        // A folded flow is still run, because its continuations have used up its text and it must
        // be restored.
        if (command.Folded && !command.IsFlow)
            continue;
        if (Prepared && command.ColumnBound)
            continue;
        Run(i);
    }
    result = Items.back().Result;
}

// Evaluates fields, captions and formulas once and fixes column mode and level for them. Later
// evaluations then reuse these results until the next call, so it has to be repeated when the
// column's data changes.
void TFormatCommands::PrepareForColumn(bool columnMode, int level)
{
    ColumnMode = columnMode;
    Level = level;
    for (int i = 0; i < Count(); ++i) {
        if (Items[std::size_t(i)].ColumnBound)
            Run(i);
    }
    Prepared = true;
}

// Runs what PrepareForColumn left out, with new widths. Column mode and level stay as they were
// set there.
void TFormatCommands::ApplyPrepared(AnsiString &result, int p, int t, int c)
{
    PageWidth = p;
    TableWidth = t;
    ColumnWidth = c;
    if (Items.empty()) {
        result.clear();
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        const TFormatCommand &command = Items[std::size_t(i)];
        if (!command.ColumnBound && (!command.Folded || command.IsFlow))
            Run(i);
    }
    result = Items.back().Result;
}

// Adds the text as it stands, with no escaping and no reading of commands. A fixed result is
// extended directly; otherwise a join command becomes the new last entry, which keeps the rule
// that the last entry holds the whole text.
void TFormatCommands::AddText(const AnsiString &text, bool before)
{
    if (Items.empty())
        return;
    TFormatCommand &last = Items.back();
    if (last.Folded) {
        last.Result = before ? text + last.Result : last.Result + text;
        return;
    }
    TFormatCommand join;
    join.Type = before ? ctJoinTextRef : ctJoinRefText;
    join.Args[before ? 0 : 1] = text;
    join.ArgRefs[before ? 1 : 0] = Count() - 1;
    Items.push_back(std::move(join));
}

// Report stays the target's own, as does the registration made by its constructor.
void TFormatCommands::Assign(const TFormatCommands &source)
{
    // References are indices into the list, so the copy's point at the copy's own commands.
    // The settings the string was compiled with go along (without them a copy of an escaped or
    // rich string evaluates to another text than its source); a copy is not prepared.
    Items = source.Items;
    Escape = source.Escape;
    RichText = source.RichText;
    HasRichCommands = source.HasRichCommands;
    EscapeApplies = source.EscapeApplies;
    LineBreak = source.LineBreak;
    BlanksAsNbsp = source.BlanksAsNbsp;
    FieldsBound = source.FieldsBound;
    Utf8 = source.Utf8;
    DynamicFonts = source.DynamicFonts;
    InsertedFrame = source.InsertedFrame;
    Colours = source.Colours;
    FontNames = source.FontNames;
    Prepared = false;
}

// Links literal field and variable names to their objects, so that evaluations need not search for
// them again. It acts once per string, and a name left unbound is still resolved by its text in
// Run.
void TFormatCommands::BindFields()
{
    if (FieldsBound)
        return;
    FieldsBound = true; // never again, also when a name is missing
    const int format = Report ? Report->RepFormat : rtNone;
    // Escaping remains in force only for the four formats that have markup.
    Escape = Escape
        && (format == rtHTML || format == rtRTF || format == rtHExcel || format == rtFlatODS);
    TDefs *defs = Report && Report->Pars ? &Report->Pars->Defs : nullptr;
    // Binding goes with the resolver that reads the bindings: without one, nothing is bound.
    const bool binds = fieldBinder() && fieldResolver();
    for (TFormatCommand &c : Items) {
        if (c.ArgRefs[0] >= 0)
            continue; // nested: its text is known only when evaluated
        switch (c.Type) {
        case ctStar:
            // Fields compiled while escaping was on stay unbound, so the resolver gets them
            // without a binding.
            if (!c.EscapeAtCompile && binds)
                c.Binding = fieldBinder()(*this, c);
            break;
        case ctCap:
            if (binds)
                c.Binding = fieldBinder()(*this, c);
            break;
        case ctVar:
            if (!Utf8 && defs) {
                c.BoundVar = defs->FindVar(c.Args[0]);
                // Stored together with the pointer: Run compares this stamp with the current one
                // before using it.
                c.BoundVarStamp = defs->Stamp();
            }
            break;
        default:
            break;
        }
    }
}

AnsiString AnsiToUtf8Text(const AnsiString &text)
{
    const QByteArray encoded = fromAnsi(text).toUtf8();
    return AnsiString(encoded.constData(), std::size_t(encoded.size()));
}

// Takes over the commands and gives them back extended. Without any, the text is compiled as a new
// string, so commands within it are carried out, and an empty text gives null.
std::unique_ptr<TFormatCommands> AddFormatText(
    std::unique_ptr<TFormatCommands> commands, const AnsiString &text, TRF *report, bool before)
{
    if (commands) {
        commands->AddText(text, before);
        return commands;
    }
    return CompileFormatString(text, report, false, false, false, true, false);
}

// An empty text gives null, which callers must test for. The settings are filled in before Compile
// because binding already reads them and evaluates literal commands.
std::unique_ptr<TFormatCommands> CompileFormatString(const AnsiString &text, TRF *report,
    bool escape, bool richText, bool caretEscape, bool wrapRtf, bool utf8)
{
    if (text.empty())
        return nullptr;
    auto commands = std::make_unique<TFormatCommands>(report);
    commands->Escape = escape;
    commands->RichText = richText;
    commands->Utf8 = utf8;
    TInterpretComs compiler(*commands, text, caretEscape);
    bool isMarkup = false;
    bool isHtml = false;
    if (report)
        GetMarkupLineBreak(*report, escape, isMarkup, commands->LineBreak, isHtml);
    commands->BlanksAsNbsp = isMarkup && isHtml;
    commands->EscapeApplies = isMarkup;
    compiler.EscapeLiterals = isMarkup;
    compiler.Compile();
    // A string without commands is a single literal that no join and no command has escaped, so it
    // is done here; with commands its parts have been escaped already.
    if (isMarkup && !compiler.CommandCompiled() && commands->Count() == 1)
        commands->EscapeForOutput(commands->Items.back().Result);
    commands->Prepared = false;
    // Tested after compiling, since FRAME may have switched RichText on and F or P set
    // HasRichCommands. The wrap has to be the last entry, as it encloses the finished text.
    if (wrapRtf && commands->RichText && commands->HasRichCommands && report
        && report->RepFormat == rtRTF) {
        TFormatCommand wrap;
        wrap.Type = ctRtfWrap;
        wrap.ArgRefs[0] = commands->Count() - 1;
        commands->Items.push_back(std::move(wrap));
    }
    return commands;
}

// Compiles, evaluates once and discards the commands. An empty text gives an empty result.
void ExpandFormatString(AnsiString &result, const AnsiString &text, TRF *report, bool columnMode,
    int pageIndex, int columnWidth, int level, bool escape, bool richText)
{
    result.clear();
    const std::unique_ptr<TFormatCommands> commands
        = CompileFormatString(text, report, escape, richText, false, true, false);
    if (commands) {
        commands->BindFields();
        // These widths stand when the report has no output to supply the real ones.
        int pageWidth = 10, tableWidth = 10;
        if (const TOutputRun *output = OutputOf(report))
            output->ExpansionWidths(pageIndex, pageWidth, tableWidth);
        commands->Apply(result, pageWidth, tableWidth, columnWidth, columnMode, level);
    }
}

// Installs an expansion for texts outside any column: no page index or level, a column width of
// 10, and no escaping.
void InstallFormatExpander()
{
    SetFormatExpander([](TRF &run, const AnsiString &text) {
        AnsiString result;
        ExpandFormatString(result, text, &run, false, -1, 10, -1, false, false);
        return result;
    });
}

} // namespace kiv
