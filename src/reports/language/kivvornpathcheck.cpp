#include "reports/language/kivvornpathcheck.h"

#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornlexer.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"

#include <vector>

namespace kiv {

namespace {

// A piece of a name as written: literal text (escapes of the format language taken out) or a
// reference, whose value is whatever the expansion put in its place.
struct TNamePiece
{
    bool IsValue = false;
    AnsiString Text;
};

bool nameChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
        || c >= 0x80;
}

bool formatSpecial(char c)
{
    return c == '[' || c == ']' || c == ';' || c == '\\';
}

// The length of the variable name a "%" at `at` takes as ExpandVars does (the first variable in
// list order whose name follows, ignoring case); without the variables, the run of name
// characters. Zero when the "%" stays as written.
std::size_t referenceLength(std::string_view written, std::size_t at, const TDefs *defs)
{
    if (!defs) {
        std::size_t j = at + 1;
        while (j < written.size() && nameChar(static_cast<unsigned char>(written[j])))
            ++j;
        return j - at - 1;
    }
    const AnsiString rest = StrUpper(written.substr(at + 1));
    for (int i = 0; i < defs->Count(); ++i) {
        const AnsiString name = StrUpper(defs->GetItem(i)->Name);
        if (!name.empty() && rest.compare(0, name.size(), name) == 0)
            return name.size();
    }
    return 0;
}

std::vector<TNamePiece> splitWritten(std::string_view written, const TDefs *defs)
{
    std::vector<TNamePiece> pieces;
    const auto literal = [&pieces]() -> AnsiString & {
        if (pieces.empty() || pieces.back().IsValue)
            pieces.push_back({false, {}});
        return pieces.back().Text;
    };
    std::size_t i = 0;
    const std::size_t n = written.size();
    while (i < n) {
        const char c = written[i];
        if (c == '\\' && i + 1 < n && formatSpecial(written[i + 1])) {
            literal() += written[i + 1];
            i += 2;
        } else if (c == '[') {
            std::size_t j = i + 1;
            int depth = 1;
            while (j < n && depth > 0) {
                if (written[j] == '\\' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (written[j] == '[')
                    ++depth;
                else if (written[j] == ']')
                    --depth;
                ++j;
            }
            pieces.push_back({true, AnsiString(written.substr(i, j - i))});
            i = j;
        } else if (const std::size_t length = c == '%' ? referenceLength(written, i, defs) : 0;
                   length > 0) {
            pieces.push_back({true, AnsiString(written.substr(i, length + 1))});
            i += length + 1;
        } else {
            literal() += c;
            ++i;
        }
    }
    return pieces;
}

// Marks the bytes of the expanded name that came from values. The literal pieces are found in
// order (the first at the start, the last at the end); when they cannot all be found the whole
// name counts as values.
std::vector<bool> valueBytes(const std::vector<TNamePiece> &pieces, std::string_view expanded)
{
    std::vector<bool> value(expanded.size(), true);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const TNamePiece &piece = pieces[k];
        if (piece.IsValue)
            continue;
        std::size_t at = AnsiString::npos;
        if (k == 0)
            at = expanded.substr(0, piece.Text.size()) == piece.Text ? 0 : AnsiString::npos;
        else if (k + 1 == pieces.size())
            at = expanded.size() >= piece.Text.size() + pos
                    && expanded.substr(expanded.size() - piece.Text.size()) == piece.Text
                ? expanded.size() - piece.Text.size()
                : AnsiString::npos;
        else
            at = expanded.find(piece.Text, pos);
        if (at == AnsiString::npos || at < pos)
            return std::vector<bool>(expanded.size(), true);
        for (std::size_t i = at; i < at + piece.Text.size(); ++i)
            value[i] = false;
        pos = at + piece.Text.size();
    }
    if (!pieces.empty() && !pieces.back().IsValue && pos != expanded.size())
        return std::vector<bool>(expanded.size(), true);
    return value;
}

// The variable a reference names alone ("%NAME", "[%NAME]", "[=NAME]"), or none.
const TDef *namedVariable(const AnsiString &reference, const TDefs *defs)
{
    if (!defs)
        return nullptr;
    if (reference.size() > 1 && reference[0] == '%')
        return defs->FindVar(std::string_view(reference).substr(1));
    if (reference.size() > 3 && reference[0] == '[' && reference.back() == ']'
        && (reference[1] == '%' || reference[1] == '='))
        return defs->FindVar(std::string_view(reference).substr(2, reference.size() - 3));
    return nullptr;
}

bool absoluteAt(std::string_view text, std::size_t at, bool atStart)
{
    if (text[at] == '/' || text[at] == '\\')
        return true;
    const char c = text[at];
    return atStart && at + 1 < text.size() && text[at + 1] == ':'
        && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

} // namespace

AnsiString FileNameValueFault(
    std::string_view written, std::string_view expanded, const TDefs *defs, TEnvRefs env)
{
    const std::vector<TNamePiece> pieces = splitWritten(written, defs);
    const std::vector<bool> value = valueBytes(pieces, expanded);
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        if (!value[i])
            continue;
        const auto c = static_cast<unsigned char>(expanded[i]);
        if (c < 32 || c == 127)
            return toAnsi(u"значение вносит в имя управляющий символ");
        if (c == '%' && env == TEnvRefs::Expanded)
            return toAnsi(u"значение вносит в имя знак \"%\"");
    }
    for (std::size_t start = 0; start <= expanded.size();) {
        std::size_t end = expanded.find_first_of("/\\", start);
        if (end == AnsiString::npos)
            end = expanded.size();
        if (expanded.substr(start, end - start) == "..") {
            if (value[start] || value[start + 1])
                return toAnsi(u"значение вносит в имя переход \"..\"");
        }
        start = end + 1;
    }
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        if (!value[i] || (i > 0 && value[i - 1]) || !absoluteAt(expanded, i, i == 0))
            continue;
        // A system variable opening the name is the engine's own folder or file; a dialog's
        // file item's is the file the user chose.
        const TDef *def = i == 0 && !pieces.empty() && pieces.front().IsValue
            ? namedVariable(pieces.front().Text, defs)
            : nullptr;
        if (!def || (def->VarKind != vkSystem && !def->FromFileItem))
            return toAnsi(u"значение вносит в имя абсолютный путь");
    }
    return {};
}

AnsiString WrittenArg(const TRF &run)
{
    if (!run.Pars)
        return {};
    AnsiString text = run.Pars->GetRawText(run.Pars->Pos);
    const TVornPar *par = run.Pars->GetItem(run.Pars->Pos);
    if (par && par->HasSpecial)
        StripKeyTextComments(text);
    return text;
}

void CheckFileNameValues(
    TRF &run, std::string_view written, std::string_view expanded, TEnvRefs env)
{
    const AnsiString fault
        = FileNameValueFault(written, expanded, run.Pars ? &run.Pars->Defs : nullptr, env);
    if (fault.empty())
        return;
    AnsiString shown(expanded);
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    VornError(&run, recGeneralError,
        {toAnsi(u"имя файла \"") + shown + toAnsi(u"\" отклонено: ") + fault});
}

void CheckArgFileName(TRF &run, std::string_view expanded, TEnvRefs env)
{
    CheckFileNameValues(run, WrittenArg(run), expanded, env);
}

} // namespace kiv
