#pragma once

#include "platform/db/dbtypes.h"

#include <QString>

#include <memory>

namespace kiv {

class TDataSet;

// A filter condition evaluated on the client against the fields of the row a data set reads.
//
//   expr       = term { "or" term }
//   term       = factor { "and" factor }
//   factor     = "not" factor | "(" expr ")" | comparison
//   comparison = operand op operand
//              | operand [ "not" ] "like" string [ "escape" string ]
//              | operand [ "not" ] "in" "(" literal { "," literal } ")"
//              | operand "is" [ "not" ] "null"
//   op         = "=" | "<>" | "<" | "<=" | ">" | ">="
//   operand    = field | literal
//   field      = identifier | "[" name "]" | '"' name '"'
//   literal    = 'text' ('' inside) | number | null
//
// Keywords and field names ignore case. A comparison with Null is false except IS NULL. Texts
// compare case-sensitively unless foCaseInsensitive; in "=" a text ending in "*" matches a
// prefix unless foNoPartialCompare. In LIKE, "%" and "*" match any run and "_" one character;
// the escape, one character, makes the next character of the pattern mean itself. A
// text literal against a date-time field is a date ('yyyy-mm-dd', 'yyyy-mm-dd hh:nn:ss' or the
// settings' form), against a number field a number; a number against a text field compares as
// its text.
class TFilterExpression
{
public:
    TFilterExpression();
    ~TFilterExpression();

    // Parses and binds the field names to the data set's fields. Text outside the grammar raises
    // EDatabaseError naming the position (from 1).
    void parse(const QString &text, const TDataSet *dataSet);
    bool isEmpty() const { return !m_root; }
    // The condition for the row the data set's fields read now.
    bool evaluate(const TDataSet *dataSet, TFilterOptions options) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace kiv
