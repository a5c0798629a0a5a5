/*
 * Turns the text form of a component tree into heads, properties and values, which a caller pulls
 * one at a time. For an object the caller takes readHead, then readProperty until endOfProperties,
 * then the nested objects in the same way until endOfChildren, and closes with readChildrenEnd.
 * The parser's current token is the state these steps share: a reading step starts on the first
 * token of its part and leaves the parser on the token after it, except at the outermost "end".
 * Two counters go with it, one for open objects and one for nesting depth.
 */
#include "platform/classes/textcomponentsource.h"

#include "platform/classes/streamingmessages.h"

#include <cmath>
#include <limits>

namespace kiv {

using namespace streamingmsg;

namespace {

bool isHeadSymbol(const TParser &parser)
{
    return parser.TokenSymbolIs(QStringLiteral("object"))
        || parser.TokenSymbolIs(QStringLiteral("inherited"))
        || parser.TokenSymbolIs(QStringLiteral("inline"));
}

} // namespace

// Holds one level of depth for the length of a readValue call and gives it back on whichever
// return path is taken.
class TextComponentSource::Nesting
{
public:
    explicit Nesting(TextComponentSource &source)
        : m_source(source)
    {
        m_source.enter();
    }
    ~Nesting() { m_source.leave(); }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    TextComponentSource &m_source;
};

TextComponentSource::TextComponentSource(const QString &text)
    : m_parser(text)
{ }

TextComponentSource::TextComponentSource(TStream *stream)
    : m_parser(stream)
{ }

// Objects and values share this counter, which bounds the recursion through lists and collections.
// A number in a list that belongs to an object three levels down counts 3 + 1 + 1 = 5.
void TextComponentSource::enter()
{
    if (++m_depth > kMaxStreamDepth)
        m_parser.Error(text(kTooDeep));
}

void TextComponentSource::checkNotAtEnd() const
{
    if (m_parser.Token() == TParser::toEOF)
        m_parser.Error(text(kUnexpectedEnd));
}

StreamObjectHead TextComponentSource::readHead()
{
    checkNotAtEnd();
    StreamObjectHead head;
    head.line = m_parser.SourceLine();
    if (m_parser.TokenSymbolIs(QStringLiteral("inherited")))
        head.flags.include(ffInherited);
    else if (m_parser.TokenSymbolIs(QStringLiteral("inline")))
        head.flags.include(ffInline);
    else if (!m_parser.TokenSymbolIs(QStringLiteral("object")))
        m_parser.Error(text(kObjectExpected));
    // A Nesting guard would end with this call, but the object stays open across many later calls;
    // readChildrenEnd makes the matching leave().
    enter();
    m_parser.NextToken();
    m_parser.CheckToken(TParser::toSymbol);
    head.className = m_parser.TokenString();
    // The first symbol may be a name or a class, and only a following colon tells which. "object
    // Button1: TButton" moves Button1 to the name; "object TButton" leaves the name unset.
    if (m_parser.NextToken() == u':') {
        m_parser.NextToken();
        m_parser.CheckToken(TParser::toSymbol);
        head.name = head.className;
        head.className = m_parser.TokenString();
        m_parser.NextToken();
    }
    if (m_parser.Token() == u'[') {
        m_parser.NextToken();
        m_parser.CheckToken(TParser::toInteger);
        // The flag tells a written position of 0 from no position at all.
        head.flags.include(ffChildPos);
        head.childPos = m_parser.TokenInt();
        m_parser.NextToken();
        m_parser.CheckToken(u']');
        m_parser.NextToken();
    }
    ++m_objects;
    return head;
}

// Consumes nothing. Children follow the properties without a separator, so a nested head ends them
// just as "end" does.
bool TextComponentSource::endOfProperties()
{
    checkNotAtEnd();
    return m_parser.TokenSymbolIs(QStringLiteral("end")) || isHeadSymbol(m_parser);
}

StreamProperty TextComponentSource::readProperty()
{
    StreamProperty property;
    property.line = m_parser.SourceLine();
    property.name = m_parser.TokenComponentIdent();
    // TokenComponentIdent has already moved past the name, so no NextToken comes before this
    // check.
    m_parser.CheckToken(u'=');
    m_parser.NextToken();
    property.value = readValue();
    return property;
}

bool TextComponentSource::endOfChildren()
{
    checkNotAtEnd();
    return m_parser.TokenSymbolIs(QStringLiteral("end"));
}

void TextComponentSource::readChildrenEnd()
{
    m_parser.CheckTokenSymbol(QStringLiteral("end"));
    leave();
    // With two objects open, the inner "end" takes the count from 2 to 1 and moves on; the outer
    // one takes it to 0 and leaves the parser standing on "end".
    if (--m_objects > 0)
        m_parser.NextToken();
}

// The read methods called here consume their whole value, closing bracket included. The loops in
// readList and readItem rely on that to find the next element.
StreamValue TextComponentSource::readValue()
{
    Nesting nesting(*this);
    switch (m_parser.Token()) {
    case TParser::toInteger:
    case TParser::toFloat:
        return readNumber();
    case TParser::toString:
        return readString();
    case TParser::toSymbol:
        return readIdent();
    case u'[':
        return readSet();
    case u'(':
        return readList();
    case u'{':
        return StreamValue::fromBytes(m_parser.HexToBinary());
    case u'<':
        return readCollection();
    case TParser::toEOF:
        m_parser.Error(text(kUnexpectedEnd));
    default:
        m_parser.Error(text(kInvalidValue));
    }
}

StreamValue TextComponentSource::readNumber()
{
    StreamValue value;
    if (m_parser.Token() == TParser::toInteger) {
        // An unsigned token also arrives through the signed TokenInt, and the cast takes it modulo
        // 2^64: -1 becomes 18446744073709551615.
        value = m_parser.TokenIsUnsigned()
            ? StreamValue::fromUnsigned(std::uint64_t(m_parser.TokenInt()))
            : StreamValue::fromInteger(m_parser.TokenInt());
    } else if (m_parser.FloatType() == u'c') {
        // The raw amount in ten-thousandths; exact when written as an integer.
        bool exact = false;
        // The text 12345 gives raw 12345, an amount of 1.2345. Text such as 1.5e4 is no integer to
        // toLongLong and goes through the double, giving raw 15000.
        std::int64_t raw = m_parser.TokenString().toLongLong(&exact);
        if (!exact) {
            const double rounded = std::round(m_parser.TokenFloat());
            // Written as a negated comparison so that NaN fails too. The bound lies just below the
            // largest 64-bit integer, about 9.223e18, which keeps the cast below defined.
            if (!(std::fabs(rounded) < 9.2e18))
                m_parser.Error(text(kInvalidNumber));
            raw = std::int64_t(rounded);
        }
        value = StreamValue::fromCurrency(Currency::fromRaw(raw));
    } else if (m_parser.FloatType() == u's') {
        // Rejects NaN, infinities and magnitudes that a single cannot hold.
        if (!(std::fabs(m_parser.TokenFloat()) <= std::numeric_limits<float>::max()))
            m_parser.Error(text(kInvalidNumber));
        value = StreamValue::fromFloat(vaSingle, m_parser.TokenFloat());
    } else if (m_parser.FloatType() == u'd') {
        value = StreamValue::fromFloat(vaDate, m_parser.TokenFloat());
    } else {
        // The digits go along with the double, which alone may have rounded them.
        value = StreamValue::fromDecimal(m_parser.TokenString(), m_parser.TokenFloat());
    }
    m_parser.NextToken();
    return value;
}

// string { "+" string }
StreamValue TextComponentSource::readString()
{
    // The pieces are joined in coded form and decoded once at the end, so decoding sees the
    // complete string.
    CodedString text = m_parser.TokenCodedString();
    while (m_parser.NextToken() == u'+') {
        m_parser.NextToken();
        m_parser.CheckToken(TParser::toString);
        text.append(m_parser.TokenCodedString());
    }
    return StreamValue::fromString(text.decoded());
}

StreamValue TextComponentSource::readIdent()
{
    const QString name = m_parser.TokenComponentIdent();
    // Compares the whole dotted name, so "True.X" remains an identifier.
    const auto is
        = [&](const char16_t *word) { return name.compare(word, Qt::CaseInsensitive) == 0; };
    if (is(u"False"))
        return StreamValue::fromBoolean(false);
    if (is(u"True"))
        return StreamValue::fromBoolean(true);
    if (is(u"nil"))
        return StreamValue::ofType(vaNil);
    if (is(u"Null"))
        return StreamValue::ofType(vaNull);
    return StreamValue::fromIdent(name);
}

StreamValue TextComponentSource::readSet()
{
    QStringList names;
    if (m_parser.NextToken() != u']') {
        for (;;) {
            // A comma must be followed by another name: "[]" is an empty set, but "[a,]" fails
            // here on the bracket.
            m_parser.CheckToken(TParser::toSymbol);
            names.append(m_parser.TokenString());
            if (m_parser.NextToken() != u',')
                break;
            m_parser.NextToken();
        }
    }
    m_parser.CheckToken(u']');
    m_parser.NextToken();
    return StreamValue::fromSet(names);
}

StreamValue TextComponentSource::readList()
{
    StreamValue list = StreamValue::ofType(vaList);
    m_parser.NextToken();
    // Elements have no separator. If the text ends inside the list, readValue reports it, so the
    // loop cannot run on.
    while (m_parser.Token() != u')') {
        // Taken before reading, because readValue moves on to the next token, which may be on a
        // later line.
        const int line = m_parser.SourceLine();
        list.items.push_back(readValue());
        // Null shares its tag with the end of a list: the binary form cannot hold it there.
        if (list.items.back().type == vaNull)
            m_parser.ErrorAt(text(kInvalidValue), line);
    }
    m_parser.NextToken();
    return list;
}

StreamValue TextComponentSource::readCollection()
{
    StreamValue collection = StreamValue::ofType(vaCollection);
    m_parser.NextToken();
    // Whatever is neither ">" nor "item", the end of the text included, is rejected by readItem's
    // first check.
    while (m_parser.Token() != u'>')
        collection.collection.push_back(readItem());
    m_parser.NextToken();
    return collection;
}

// "item" [ "[" integer "]" ] { property } "end"
StreamItem TextComponentSource::readItem()
{
    StreamItem item;
    item.line = m_parser.SourceLine();
    m_parser.CheckTokenSymbol(QStringLiteral("item"));
    if (m_parser.NextToken() == u'[') {
        m_parser.NextToken();
        m_parser.CheckToken(TParser::toInteger);
        item.hasOrder = true;
        item.order = m_parser.TokenInt();
        m_parser.NextToken();
        m_parser.CheckToken(u']');
        m_parser.NextToken();
    }
    // Only "end" closes an item; unlike an object, it has no nested heads to look for.
    while (!m_parser.TokenSymbolIs(QStringLiteral("end")))
        item.properties.push_back(readProperty());
    m_parser.NextToken();
    return item;
}

} // namespace kiv
