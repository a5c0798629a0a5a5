#pragma once

#include "platform/classes/componentsource.h"
#include "platform/classes/tparser.h"

namespace kiv {

// Reads the text form:
//   object   = head [ name ":" ] class [ "[" integer "]" ] { property } { object } "end"
//   head     = "object" | "inherited" | "inline"                 (any letter case)
//   property = ident { "." ident } "=" value
//   value    = integer | float | string { "+" string } | ident { "." ident } | set | list
//            | binary | collection
//   set      = "[" [ ident { "," ident } ] "]"
//   list     = "(" { value } ")"
//   binary   = "{" { hexadecimal digit pair } "}"
//   collection = "<" { "item" [ "[" integer "]" ] { property } "end" } ">"
// True, False, nil and Null are values of their own. Reading stops after the "end" of the
// outermost object; what follows it is not read.
class TextComponentSource : public ComponentSource
{
public:
    explicit TextComponentSource(const QString &text);
    // Reads the rest of the stream as text.
    explicit TextComponentSource(TStream *stream);

    void readSignature() override { }
    StreamObjectHead readHead() override;
    bool endOfProperties() override;
    StreamProperty readProperty() override;
    void readPropertiesEnd() override { }
    bool endOfChildren() override;
    void readChildrenEnd() override;
    int line() const override { return m_parser.SourceLine(); }
    void finish() override { }

private:
    class Nesting;

    StreamValue readValue();
    StreamValue readNumber();
    StreamValue readString();
    StreamValue readIdent();
    StreamValue readSet();
    StreamValue readList();
    StreamValue readCollection();
    StreamItem readItem();
    void checkNotAtEnd() const;
    void enter();
    void leave() { --m_depth; }

    TParser m_parser;
    int m_objects = 0;
    int m_depth = 0;
};

} // namespace kiv
