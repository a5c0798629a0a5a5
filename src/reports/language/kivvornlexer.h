#pragma once

#include "platform/core/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kiv {

// Cutting a key text into tokens. The lexer never fails: any text gives a (possibly empty)
// sequence of tokens, in time linear in the text.

// One token's slice of its file's text and what the character pass and the substitution of run
// variables will have to do with it. Positions are 1-based; EndPos is StartPos - 1 for an empty
// token. A quoted token's enclosing quotes are outside its slice.
struct TVornToken
{
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;
    bool HasSpecial = false; // a "#", a "~`", a comment inside, or a quote to remove
    bool HasPercent = false; // a "%": run variables may apply
    bool Quoted = false;
    // The 1-based position of a quote that no later quote of the text closes (the token then
    // runs to the end of the text); 0 otherwise.
    std::int32_t OpenQuote = 0;
};

// The next-token cursor over one text (the text must outlive it).
class TVornLexer
{
public:
    explicit TVornLexer(std::string_view text)
        : m_text(text)
    { }
    // The next token; false at the end of the text.
    bool Next(TVornToken &token);

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The slice StartPos..EndPos of the text; empty when it lies outside the text.
std::string_view RawTokenText(std::string_view text, const TVornToken &token);

// The character pass over a token's copy: quotes removed, "##" to "#", "#ddd" to the byte ddd
// modulo 256, comments removed, "~`" to CR LF; a "/" or "~" in the last place ends it.
void StripKeyTextComments(AnsiString &text);

// The text written so that it reads back unchanged through the character pass and the format
// strings of the report output ("\", "[", "]", "#", quotes and comment marks escaped).
AnsiString EscapeKeyText(std::string_view text);

} // namespace kiv
