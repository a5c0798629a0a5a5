#include "reports/output/kivvorncells.h"

#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornmain.h"

#include <QString>

#include <array>
#include <cmath>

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

bool ParseStyleLetters(std::string_view word, int &bits)
{
    bits = 0;
    for (const char c : word) {
        switch (c) {
        case 'B':
            bits |= 1;
            break;
        case 'I':
            bits |= 2;
            break;
        case 'U':
            bits |= 8;
            break;
        case 'b':
        case 'i':
        case 'u':
            break;
        default:
            return false;
        }
    }
    return !word.empty();
}

namespace {

bool readPointNumber(std::string_view word, double &value)
{
    const char c = word.front();
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+')
        return false;
    bool ok = false;
    value = QString::fromLatin1(word.data(), qsizetype(word.size())).toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

bool ParseSpanFont(std::string_view description, TSpanFont &font)
{
    font = {};
    bool any = false;
    std::size_t i = 0;
    while (i < description.size()) {
        if (description[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = 0;
        if (description[i] == '\'') {
            const std::size_t close = description.find('\'', i + 1);
            end = close == std::string_view::npos ? description.size() : close + 1;
            font.FontName = AnsiString(
                description.substr(i + 1, (close == std::string_view::npos ? end : close) - i - 1));
            any = true;
            i = end;
            continue;
        }
        end = description.find(' ', i);
        if (end == std::string_view::npos)
            end = description.size();
        const std::string_view word = description.substr(i, end - i);
        double size = 0;
        int bits = 0;
        if (word.front() == '$') {
            font.FontColor = ParseColor(word);
        } else if (readPointNumber(word, size)) {
            font.FontSize = int(std::nearbyint(size * 2));
        } else if (ParseStyleLetters(word, bits)) {
            font.FontStyle = bits;
            font.StyleSet = true;
        } else {
            font.FontColor = ParseColor(word);
        }
        any = true;
        i = end;
    }
    return any;
}

AnsiString ColorToHtmlRGB(std::int32_t color)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto value = std::uint32_t(color);
    AnsiString text;
    for (const int shift : {0, 8, 16}) {
        const unsigned byte = (value >> shift) & 255;
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

void HtmlSpan(AnsiString &opening, AnsiString &closing, const TSpanFont &font)
{
    opening = "<span style=\"";
    if (font.FontColor != 0x1FFFFFFF)
        opening += "color:#" + ColorToHtmlRGB(font.FontColor) + ";";
    if (!font.FontName.empty())
        opening += "font-family:" + font.FontName + ";";
    if (font.FontSize >= 0)
        opening += "font-size:" + std::to_string(font.FontSize / 2) + "pt;";
    opening += "\">";
    closing.clear();
    if (font.StyleSet) {
        const struct
        {
            int bit;
            const char *open;
            const char *close;
        } tags[] = {{1, "<b>", "</b>"}, {2, "<i>", "</i>"}, {8, "<u>", "</u>"}};
        for (const auto &tag : tags) {
            if (font.FontStyle & tag.bit) {
                opening += tag.open;
                closing.insert(0, tag.close);
            }
        }
    }
    closing += "</span>";
}

void RtfStyleWords(AnsiString &text, int bits)
{
    if (bits & 1)
        text += "\\b";
    if (bits & 2)
        text += "\\i";
    if (bits & 8)
        text += "\\ul";
}

AnsiString RtfBorderStyleWord(int lineStyle)
{
    static constexpr std::array<const char *, 20> kWords {"s", "s", "dot", "dash", "dashdd",
        "dashd", "dashsm", "dashdotstr", "db", "wavy", "wavydb", "triple", "tnthsg", "thtnsg",
        "tnthtnsg", "tnthlg", "thtnlg", "tnthtnlg", "emboss", "engrave"};
    return lineStyle >= 0 && lineStyle < 20 ? kWords[std::size_t(lineStyle)] : "s";
}

} // namespace kiv
