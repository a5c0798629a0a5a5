#include "reports/output/kivvorncells.h"

#include "reports/language/kivvornmain.h"

namespace kiv {

void GetMarkupLineBreak(
    const TRF &run, bool wanted, bool &isMarkup, AnsiString &lineBreak, bool &isHtml)
{
    lineBreak.clear();
    isHtml = false;
    const int type = run.RepFormat;
    isMarkup = wanted && type >= rtHTML && type <= rtFlatODS;
    if (!isMarkup)
        return;
    if (type == rtFlatODS) {
        lineBreak = "</text:p><text:p>";
    } else {
        lineBreak = "<br/>";
        isHtml = true;
    }
}

void EscapeHtml(AnsiString &text, std::string_view lineBreak, bool blanksAsNbsp)
{
    AnsiString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineBreak;
            break;
        case '\n':
            out += lineBreak;
            break;
        case ' ':
            out += blanksAsNbsp ? std::string_view("&nbsp;") : std::string_view(" ");
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        default:
            out += c;
        }
    }
    text = std::move(out);
}

void RepairCutEntity(AnsiString &text)
{
    const std::size_t size = text.size();
    const std::size_t stop = size > 5 ? size - 5 : 0;
    for (std::size_t i = size; i > stop; --i) {
        const char c = text[i - 1];
        if (c == ';')
            return;
        if (c != '&')
            continue;
        const std::size_t at = i - 1;
        if (at + 1 == size) {
            text.resize(at);
            return;
        }
        switch (text[at + 1]) {
        case 'a':
            text.replace(at, AnsiString::npos, "&amp;");
            break;
        case 'l':
            text.replace(at, AnsiString::npos, "&lt;");
            break;
        case 'n':
            text.replace(at, AnsiString::npos, "&nbsp;");
            break;
        default:
            text.resize(at);
        }
        return;
    }
}

void EscapeRtf(AnsiString &text)
{
    AnsiString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += c;
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\par ";
            break;
        case '\n':
            out += "\\par ";
            break;
        default:
            out += c;
        }
    }
    text = std::move(out);
}

namespace {

char firstUpper(std::string_view word)
{
    const char c = word.front();
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

void HtmlAlignTag(AnsiString &text, std::string_view word)
{
    text.clear();
    if (word.empty())
        return;
    switch (firstUpper(word)) {
    case 'C':
        text = "<Center>";
        break;
    case 'R':
        text = "<p Align=Right>";
        break;
    default:
        text = "<p Align=Left>";
    }
}

void RtfAlignWord(AnsiString &text, std::string_view word)
{
    text.clear();
    if (word.empty())
        return;
    switch (firstUpper(word)) {
    case 'C':
        text = "\\qc ";
        break;
    case 'R':
        text = "\\qr ";
        break;
    case 'J':
        text = "\\qj ";
        break;
    default:
        text = "\\ql ";
    }
}

} // namespace kiv
