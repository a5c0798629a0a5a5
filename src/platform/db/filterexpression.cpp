/*
 * Turns a filter text into a tree of conditions and tells, row by row, whether that tree holds.
 * TFilterExpression::parse runs a Parser, which takes one lexeme at a time from its Lexer,
 * resolves names to TField pointers and converts literals to suit the field beside them, so a bad
 * text is refused before a row is tested. evaluate then walks the tree through evaluateNode, which
 * reads the fields' current values with Node::operand and orders them with compareValues. The
 * nodes hold plain pointers to the fields: once those fields are destroyed, parse must run again
 * before the next evaluate. An expression without a tree accepts every row.
 */
#include "platform/db/filterexpression.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/variant.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <vector>

namespace kiv {

namespace {

// Keywords have no kind of their own: they arrive as Name, and the parser decides by place and
// isKeyword whether one is meant.
enum class Token { End, Name, Text, Number, Symbol };

struct Lexeme
{
    Token kind = Token::End;
    QString text; // the name, the unquoted text, the number's source or the symbol
    qsizetype position = 0; // 0-based
    bool quotedName = false;
};

// A value met while evaluating: Null, a text, or any other Variant.
struct Value
{
    Variant value;
    bool isText = false;
    // Null and an empty Variant count alike, so evaluateNode needs one test before it compares.
    bool isNull() const { return value.isNull() || value.isEmpty(); }
};

// Takes the 0-based position of a lexeme and reports it from 1. Being noreturn, it lets callers go
// on without a return or an else after the call.
[[noreturn]] void syntaxError(qsizetype position, const QString &detail)
{
    throw EDatabaseError(
        dbMessage(DbMessage::FilterSyntax, {QString::number(position + 1), detail}));
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    { }

    Lexeme next()
    {
        skipBlanks();
        Lexeme lexeme;
        lexeme.position = m_at;
        // The end is a lexeme of kind End placed just past the text, and asking again gives End
        // again, so the parser can look at its token without a separate end test.
        if (m_at >= m_text.size())
            return lexeme;
        const QChar c = m_text.at(m_at);
        if (c == u'\'')
            return quoted(u'\'', Token::Text, lexeme);
        if (c == u'"')
            return quoted(u'"', Token::Name, lexeme);
        if (c == u'[')
            return bracketed(lexeme);
        // The grammar has no subtraction, so a minus directly before a digit, or before a point
        // and a digit, belongs to the number: "A > -.5" gives the number "-.5". Any other minus
        // falls through to a Symbol, which no rule of the parser accepts.
        if (c.isDigit() || (c == u'.' && peekDigit(1))
            || (c == u'-' && (peekDigit(1) || (peek(1) == u'.' && peekDigit(2)))))
            return number(lexeme);
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_at;
            while (m_at < m_text.size()
                && (m_text.at(m_at).isLetterOrNumber() || m_text.at(m_at) == u'_'))
                ++m_at;
            lexeme.kind = Token::Name;
            lexeme.text = m_text.mid(start, m_at - start);
            return lexeme;
        }
        lexeme.kind = Token::Symbol;
        // The two-character operators are tried first, otherwise "<=" would come out as "<"
        // followed by "=". Any character not recognised so far becomes a one-character symbol, and
        // the parser refuses it where it does not fit.
        for (const char *two : {"<>", "<=", ">="}) {
            if (m_text.mid(m_at, 2) == QLatin1String(two)) {
                lexeme.text = QString::fromLatin1(two);
                m_at += 2;
                return lexeme;
            }
        }
        lexeme.text = c;
        ++m_at;
        return lexeme;
    }

private:
    // Past the end this gives a null QChar, which is neither a digit nor a quote, so callers may
    // look ahead without a bounds check.
    QChar peek(qsizetype offset) const
    {
        return m_at + offset < m_text.size() ? m_text.at(m_at + offset) : QChar();
    }
    bool peekDigit(qsizetype offset) const { return peek(offset).isDigit(); }

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }

    // Reads from the opening quote to its partner; a doubled quote stands for one, so 'it''s'
    // gives it's. The error for a missing partner names the opening quote, since m_at has by then
    // run to the end of the text.
    Lexeme quoted(QChar quote, Token kind, Lexeme &lexeme)
    {
        ++m_at;
        QString text;
        for (;;) {
            if (m_at >= m_text.size())
                syntaxError(lexeme.position, dbMessage(DbMessage::FilterUnclosedText));
            const QChar c = m_text.at(m_at++);
            if (c == quote) {
                if (peek(0) == quote) {
                    text += quote;
                    ++m_at;
                    continue;
                }
                break;
            }
            text += c;
        }
        lexeme.kind = kind;
        lexeme.text = text;
        lexeme.quotedName = kind == Token::Name;
        return lexeme;
    }

    Lexeme bracketed(Lexeme &lexeme)
    {
        // The first "]" closes the name and there is no way to double it, so a name containing "]"
        // has to be written in double quotes.
        const qsizetype close = m_text.indexOf(u']', m_at + 1);
        if (close < 0)
            syntaxError(lexeme.position, dbMessage(DbMessage::FilterUnclosedText));
        lexeme.kind = Token::Name;
        lexeme.text = m_text.mid(m_at + 1, close - m_at - 1);
        lexeme.quotedName = true;
        m_at = close + 1;
        return lexeme;
    }

    Lexeme number(Lexeme &lexeme)
    {
        const qsizetype start = m_at;
        if (m_text.at(m_at) == u'-')
            ++m_at;
        while (m_at < m_text.size() && (m_text.at(m_at).isDigit() || m_text.at(m_at) == u'.'))
            ++m_at;
        // An exponent counts only if a digit follows it. For "12e+" the position returns to the
        // "e", the digit loop below stops there at once, and the number is "12"; the "e" is then
        // read as the next lexeme.
        if (m_at < m_text.size() && (m_text.at(m_at) == u'e' || m_text.at(m_at) == u'E')) {
            const qsizetype save = m_at++;
            if (m_at < m_text.size() && (m_text.at(m_at) == u'+' || m_text.at(m_at) == u'-'))
                ++m_at;
            if (!peekDigit(0))
                m_at = save;
            while (m_at < m_text.size() && m_text.at(m_at).isDigit())
                ++m_at;
        }
        lexeme.kind = Token::Number;
        lexeme.text = m_text.mid(start, m_at - start);
        return lexeme;
    }

    // A reference, not a copy: the text must outlive the lexer. TFilterExpression::parse keeps to
    // this by using its Parser only within the call.
    const QString &m_text;
    qsizetype m_at = 0;
};

// A quoted or bracketed name is never a keyword, so a field called Order, And or even Null can be
// reached as [And] or "Null".
bool isKeyword(const Lexeme &lexeme, const char *keyword)
{
    return lexeme.kind == Token::Name && !lexeme.quotedName
        && lexeme.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Lexeme &lexeme, const char *symbol)
{
    return lexeme.kind == Token::Symbol && lexeme.text == QLatin1String(symbol);
}

bool isDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

bool isNumberKind(TStoreKind kind)
{
    switch (kind) {
    case TStoreKind::Int16:
    case TStoreKind::UInt16:
    case TStoreKind::Int32:
    case TStoreKind::Int64:
    case TStoreKind::Double:
    case TStoreKind::Currency:
        return true;
    default:
        return false;
    }
}

// "%" and "*" any run, "_" one character; the escape character (none when null) makes the
// next character of the pattern mean itself.
bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs, QChar escape)
{
    // Only the last run wildcard is remembered: on a mismatch it takes one more character and the
    // match resumes behind it. Text "abcbd" against "a%bd": "b" fits at 1, "d" fails on "c", the
    // wildcard grows over "b" and then "c", and "bd" fits at 3. Earlier wildcards need no retry,
    // as their shortest fit leaves the most text for the rest.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    const auto same = [cs](QChar a, QChar b) {
        return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*')) {
            starP = p++;
            starT = t;
            continue;
        }
        // The wildcard test above sees the escape character, not the one after it, so with escape
        // "\" the pattern "10\%" matches only the text "10%". An escape character at the very end
        // of the pattern has nothing to protect and stands for itself.
        const bool escaped = p + 1 < pattern.size() && !escape.isNull() && pattern[p] == escape;
        const qsizetype at = escaped ? p + 1 : p;
        if (at < pattern.size()
            && ((!escaped && pattern[at] == u'_') || same(pattern[at], text[t]))) {
            p = at + 1;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; what is left of the pattern may only be run wildcards, which also match
    // nothing.
    while (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*'))
        ++p;
    return p == pattern.size();
}

} // namespace

// One struct serves conditions and operands; which members count depends on kind. Only operand
// nodes, Field and Literal, carry a position, and only they may be asked for operand().
struct TFilterExpression::Node
{
    enum class Kind { Or, And, Not, Compare, Like, In, IsNull, Field, Literal };

    Kind kind;
    QString op; // "=", "<>" … for Compare
    bool negated = false;
    // Or, And and Compare have two children, Not, Like and IsNull one. In has the tested operand
    // first and its literals from index 1.
    std::vector<std::unique_ptr<Node>> children;
    // Field operands.
    const TField *field = nullptr;
    // Literal operands: the value, and for numbers their source text.
    Value literal;
    // The source text of a literal, or the pattern of a LIKE, which is kept here and not as a
    // child.
    QString source;
    QChar escape; // LIKE's, none when null
    bool isNumber = false;
    qsizetype position = 0;

    explicit Node(Kind k)
        : kind(k)
    { }

    // Reads the field anew at each call, so the same tree serves every row. Null is tested before
    // the store kind, so that a Null text field does not pass for a text.
    Value operand() const
    {
        if (kind == Kind::Literal)
            return literal;
        Value value;
        if (field->IsNull()) {
            value.value = Null();
        } else if (field->storeKind() == TStoreKind::Text) {
            value.value = field->AsString();
            value.isText = true;
        } else {
            value.value = field->Value();
        }
        return value;
    }
};

namespace {

using Node = TFilterExpression::Node;

// Recursive descent with one token of lookahead: m_token is the next token not yet consumed, and
// each rule leaves it on the first token that is not its own.
class Parser
{
public:
    Parser(const QString &text, const TDataSet *dataSet)
        : m_lexer(text)
        , m_dataSet(dataSet)
    {
        // Loads the first token, which every rule expects to find in m_token.
        advance();
    }

    std::unique_ptr<Node> parse()
    {
        auto root = expression();
        // Without this test a complete condition would hide what follows it: "A = 1 B = 2" would
        // pass as "A = 1". It is refused at position 7 instead.
        if (m_token.kind != Token::End)
            syntaxError(m_token.position, dbMessage(DbMessage::FilterEndExpected));
        return root;
    }

private:
    void advance() { m_token = m_lexer.next(); }

    // expr = term { "or" term }
    std::unique_ptr<Node> expression() { return chain(Node::Kind::Or, "or", &Parser::term); }

    // term = factor { "and" factor }
    std::unique_ptr<Node> term() { return chain(Node::Kind::And, "and", &Parser::factor); }

    // next { keyword next }, left to right.
    std::unique_ptr<Node> chain(
        Node::Kind kind, const char *keyword, std::unique_ptr<Node> (Parser::*next)())
    {
        // Builds a tree that leans left: "x or y or z" becomes (x or y) or z. Since expression()
        // chains terms and term() chains factors, "and" binds tighter than "or".
        auto left = (this->*next)();
        while (isKeyword(m_token, keyword)) {
            advance();
            auto node = std::make_unique<Node>(kind);
            node->children.push_back(std::move(left));
            node->children.push_back((this->*next)());
            left = std::move(node);
        }
        return left;
    }

    // factor = "not" factor | "(" expr ")" | comparison
    std::unique_ptr<Node> factor()
    {
        // Takes only the next factor, so "not A = 1 and B = 2" means (not A = 1) and B = 2.
        if (isKeyword(m_token, "not")) {
            advance();
            auto node = std::make_unique<Node>(Node::Kind::Not);
            node->children.push_back(factor());
            return node;
        }
        // Brackets leave no node behind, as the shape of the tree already holds the grouping. They
        // enclose conditions only; a single operand in brackets is refused.
        if (isSymbol(m_token, "(")) {
            advance();
            auto inner = expression();
            expectClose();
            return inner;
        }
        return comparison();
    }

    void expectClose()
    {
        if (!isSymbol(m_token, ")"))
            syntaxError(m_token.position, dbMessage(DbMessage::FilterCloseExpected));
        advance();
    }

    // comparison = operand op operand | operand [not] like string
    //            | operand [not] in "(" literal {"," literal} ")" | operand is [not] null
    std::unique_ptr<Node> comparison()
    {
        auto left = operand();
        // Kept before a "not" is consumed, so that for "A not = 1" the error points at the "not"
        // and not at the symbol after it.
        const qsizetype position = m_token.position;
        bool negated = false;
        if (isKeyword(m_token, "is")) {
            advance();
            auto node = std::make_unique<Node>(Node::Kind::IsNull);
            if (isKeyword(m_token, "not")) {
                node->negated = true;
                advance();
            }
            if (!isKeyword(m_token, "null"))
                syntaxError(m_token.position, dbMessage(DbMessage::FilterOperatorExpected));
            advance();
            node->children.push_back(std::move(left));
            return node;
        }
        // This "not" belongs to LIKE or IN. It is stored in the node and not wrapped in a Not
        // node, because the two treat Null differently: a Null operand fails both "like" and "not
        // like".
        if (isKeyword(m_token, "not")) {
            negated = true;
            advance();
        }
        if (isKeyword(m_token, "like")) {
            advance();
            if (m_token.kind != Token::Text)
                syntaxError(m_token.position, dbMessage(DbMessage::FilterTextExpected));
            auto node = std::make_unique<Node>(Node::Kind::Like);
            node->negated = negated;
            node->source = m_token.text;
            advance();
            if (isKeyword(m_token, "escape")) {
                advance();
                if (m_token.kind != Token::Text || m_token.text.size() != 1)
                    syntaxError(m_token.position, dbMessage(DbMessage::FilterTextExpected));
                node->escape = m_token.text.front();
                advance();
            }
            node->children.push_back(std::move(left));
            return node;
        }
        if (isKeyword(m_token, "in")) {
            advance();
            if (!isSymbol(m_token, "("))
                syntaxError(m_token.position, dbMessage(DbMessage::FilterOperatorExpected));
            advance();
            auto node = std::make_unique<Node>(Node::Kind::In);
            node->negated = negated;
            node->children.push_back(std::move(left));
            for (;;) {
                auto item = operand();
                // The list takes literals only, Null included. An empty list does not get this
                // far, since operand() refuses the ")".
                if (item->kind != Node::Kind::Literal)
                    syntaxError(item->position, dbMessage(DbMessage::FilterOperandExpected));
                bindLiteral(*node->children.front(), *item);
                node->children.push_back(std::move(item));
                if (!isSymbol(m_token, ","))
                    break;
                advance();
            }
            expectClose();
            return node;
        }
        // A "not" still pending here had neither LIKE nor IN after it. The list also limits op to
        // the six operators evaluateNode knows.
        if (negated || m_token.kind != Token::Symbol
            || !QStringList({"=", "<>", "<", "<=", ">", ">="}).contains(m_token.text))
            syntaxError(position, dbMessage(DbMessage::FilterOperatorExpected));
        auto node = std::make_unique<Node>(Node::Kind::Compare);
        node->op = m_token.text;
        advance();
        auto right = operand();
        // Called both ways because the literal may stand on either side: "D > '2024-01-31'" and
        // "'2024-01-31' < D" both get a date. At most one call has an effect, and between two
        // fields or two literals neither has.
        bindLiteral(*left, *right);
        bindLiteral(*right, *left);
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    std::unique_ptr<Node> operand()
    {
        const Lexeme token = m_token;
        if (token.kind == Token::Name && !isKeyword(token, "null")) {
            // Reserved words cannot be bare field names, so a missing operand, as in "A = and", is
            // reported as such and not as an unknown field. "escape" is not in this list and stays
            // usable as a name.
            if (!token.quotedName
                && (isKeyword(token, "and") || isKeyword(token, "or") || isKeyword(token, "not")
                    || isKeyword(token, "like") || isKeyword(token, "in")
                    || isKeyword(token, "is")))
                syntaxError(token.position, dbMessage(DbMessage::FilterOperandExpected));
            auto node = std::make_unique<Node>(Node::Kind::Field);
            node->position = token.position;
            node->field = m_dataSet->FindField(token.text);
            if (!node->field)
                syntaxError(token.position, dbMessage(DbMessage::FilterUnknownField, {token.text}));
            advance();
            return node;
        }
        auto node = std::make_unique<Node>(Node::Kind::Literal);
        node->position = token.position;
        switch (token.kind) {
        // Only the unquoted word null gets here; the branch above has taken all other names.
        case Token::Name:
            node->literal.value = Null();
            break;
        case Token::Text:
            node->literal.value = token.text;
            node->literal.isText = true;
            node->source = token.text;
            break;
        case Token::Number: {
            double number = 0;
            try {
                number = StrToFloatPoint(token.text);
            } catch (const EConvertError &) {
                syntaxError(token.position, dbMessage(DbMessage::FilterOperandExpected));
            }
            node->literal.value = number;
            // The digits are kept as written for comparison with a text field: 007 has the value 7
            // but must equal the text '007'.
            node->source = token.text;
            node->isNumber = true;
            break;
        }
        default:
            syntaxError(token.position, dbMessage(DbMessage::FilterOperandExpected));
        }
        advance();
        return node;
    }

    // A text literal beside a date-time, number or Boolean field (and a number beside a Boolean
    // field) becomes that kind now, so that a value that cannot be one is refused with its
    // position.
    void bindLiteral(const Node &other, Node &literal)
    {
        if (other.kind != Node::Kind::Field || literal.kind != Node::Kind::Literal)
            return;
        // Any number but 0 becomes true, so "Active = 1" and "Active = 5" mean the same. Clearing
        // isNumber also stops evaluateNode from passing on the source text.
        if (literal.isNumber && other.field->storeKind() == TStoreKind::Bool) {
            literal.literal.value = literal.literal.value.toDouble() != 0;
            literal.isNumber = false;
            return;
        }
        if (!literal.literal.isText)
            return;
        const QString text = literal.literal.value.textRef();
        const TField *field = other.field;
        // Tested before the number kinds, so a date-time field reads its literal as a date
        // whatever its store kind.
        if (isDateTimeType(field->DataType())) {
            TDateTime value = 0;
            if (!TryISOToDateTime(text, value) && !TryStrToDateTime(text, value))
                syntaxError(literal.position,
                    dbMessage(DbMessage::FilterBadValue, {QuotedText(text), field->FieldName()}));
            literal.literal.value = Variant::fromDateTime(value);
            // Clearing isText matters as much as the new value: while it is set, compareValues
            // compares both sides as texts.
            literal.literal.isText = false;
        } else if (isNumberKind(field->storeKind())) {
            double value = 0;
            // When TryStrToFloat refuses the text, the conversion used for unquoted numbers gets a
            // try; the literal is an error only if both fail.
            if (!TryStrToFloat(text, value)) {
                try {
                    value = StrToFloatPoint(text);
                } catch (const EConvertError &) {
                    syntaxError(literal.position,
                        dbMessage(
                            DbMessage::FilterBadValue, {QuotedText(text), field->FieldName()}));
                }
            }
            literal.literal.value = value;
            literal.literal.isText = false;
        } else if (field->storeKind() == TStoreKind::Bool) {
            static const QStringList truths = {"true", "t", "yes", "y", "1"};
            static const QStringList lies = {"false", "f", "no", "n", "0"};
            if (truths.contains(text, Qt::CaseInsensitive))
                literal.literal.value = true;
            else if (lies.contains(text, Qt::CaseInsensitive))
                literal.literal.value = false;
            else
                syntaxError(literal.position,
                    dbMessage(DbMessage::FilterBadValue, {QuotedText(text), field->FieldName()}));
            literal.literal.isText = false;
        }
    }

    static QString QuotedText(const QString &text) { return u'\'' + text + u'\''; }

    Lexer m_lexer;
    Lexeme m_token;
    const TDataSet *m_dataSet;
};

// QString::compare promises only the sign of its result. It is reduced to -1, 0 or 1 because
// compareValues uses 2 for "no order", which a raw result could hit by chance.
int compareTexts(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    const int order = QString::compare(a, b, cs);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The order of two values: -1, 0, +1.
int compareValues(const Value &a, const QString &aSource, const Value &b, const QString &bSource,
    Qt::CaseSensitivity cs)
{
    // One text makes it a comparison of texts, with a number's source preferred to its formatted
    // value. A text field holding '9' is therefore greater than the number 10, since '9' sorts
    // after '1'.
    if (a.isText || b.isText) {
        const QString left
            = a.isText ? a.value.textRef() : (aSource.isEmpty() ? VarToStr(a.value) : aSource);
        const QString right
            = b.isText ? b.value.textRef() : (bSource.isEmpty() ? VarToStr(b.value) : bSource);
        return compareTexts(left, right, cs);
    }
    // Between two Booleans, false sorts before true.
    if (a.value.type() == varBoolean && b.value.type() == varBoolean)
        return a.value.toBool() == b.value.toBool() ? 0 : (a.value.toBool() ? 1 : -1);
    switch (VarCompareValue(a.value, b.value)) {
    case vrEqual:
        return 0;
    case vrLessThan:
        return -1;
    case vrGreaterThan:
        return 1;
    default:
        // A fourth answer beside -1, 0 and 1: the values have no order. In IN it counts as no
        // match, since only 0 is a hit.
        return 2;
    }
}

// Conditions are plain true or false, with no third state for Null. Or and And stop at the first
// child that settles the result.
bool evaluateNode(const Node &node, TFilterOptions options)
{
    const Qt::CaseSensitivity cs
        = options.contains(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (node.kind) {
    case Node::Kind::Or:
        return evaluateNode(*node.children[0], options) || evaluateNode(*node.children[1], options);
    case Node::Kind::And:
        return evaluateNode(*node.children[0], options) && evaluateNode(*node.children[1], options);
    case Node::Kind::Not:
        // Turns round a false that came from Null as well: with A Null, "A <> 1" is false, but
        // "not (A = 1)" is true.
        return !evaluateNode(*node.children[0], options);
    case Node::Kind::IsNull:
        return node.children[0]->operand().isNull() != node.negated;
    case Node::Kind::Like: {
        const Value value = node.children[0]->operand();
        // Leaves before negated is applied, so a Null field fails "not like" too; IN and Compare
        // below likewise answer false for Null.
        if (value.isNull())
            return false;
        const QString text = value.isText ? value.value.textRef() : VarToStr(value.value);
        return likeMatch(text, node.source, cs, node.escape) != node.negated;
    }
    case Node::Kind::In: {
        const Node &left = *node.children[0];
        const Value value = left.operand();
        if (value.isNull())
            return false;
        bool found = false;
        for (std::size_t i = 1; i < node.children.size() && !found; ++i) {
            const Node &item = *node.children[i];
            // Null items are skipped and do not spoil the result: with A = 2, "A not in (1, null)"
            // is true.
            found = !item.literal.isNull()
                && compareValues(value, QString(), item.literal, item.source, cs) == 0;
        }
        return found != node.negated;
    }
    case Node::Kind::Compare: {
        const Node &leftNode = *node.children[0];
        const Node &rightNode = *node.children[1];
        const Value left = leftNode.operand();
        const Value right = rightNode.operand();
        if (left.isNull() || right.isNull())
            return false;
        // Prefix match: Name = 'Ab*' drops the star and accepts 'Abel'. It needs the text literal
        // on the right and a text on the left; with the other operators, or the sides swapped, the
        // star is an ordinary character.
        if (node.op == u"=" && !options.contains(foNoPartialCompare) && left.isText
            && rightNode.kind == Node::Kind::Literal && right.isText
            && right.value.textRef().endsWith(u'*'))
            return left.value.textRef().startsWith(right.value.textRef().chopped(1), cs);
        const int order = compareValues(left, leftNode.isNumber ? leftNode.source : QString(),
            right, rightNode.isNumber ? rightNode.source : QString(), cs);
        // Must come before the tests below, where 2 would pass as "greater". Values without an
        // order are merely different, so only "<>" holds.
        if (order == 2)
            return node.op == u"<>";
        if (node.op == u"=")
            return order == 0;
        if (node.op == u"<>")
            return order != 0;
        if (node.op == u"<")
            return order < 0;
        if (node.op == u"<=")
            return order <= 0;
        if (node.op == u">")
            return order > 0;
        // Only ">=" is left, as the parser lets no other operator into a Compare node.
        return order >= 0;
    }
    // Operands are not conditions: factor() only yields nodes that compare or combine, so a lone
    // field name is already refused while parsing.
    case Node::Kind::Field:
    case Node::Kind::Literal:
        break;
    }
    return false;
}

} // namespace

// Constructor and destructor are defined here because the header only declares Node, and
// unique_ptr needs the complete type to delete the tree.
TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;

void TFilterExpression::parse(const QString &text, const TDataSet *dataSet)
{
    // Dropped before the new text is read: if the parser raises, the old condition is gone and the
    // expression is empty, which evaluate treats as accepting every row. A blank text ends in the
    // same state on purpose, as "no filter".
    m_root.reset();
    if (text.trimmed().isEmpty())
        return;
    Parser parser(text, dataSet);
    m_root = parser.parse();
}

bool TFilterExpression::evaluate(const TDataSet *, TFilterOptions options) const
{
    // The row is whichever one the fields bound in parse read at this moment, so the data set must
    // be positioned on it before the call.
    return !m_root || evaluateNode(*m_root, options);
}

} // namespace kiv
