#include "reports/language/kivvornpars.h"

#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlexer.h"

#include <QFileInfo>

#include <algorithm>

namespace kiv {

namespace {

// The 1-based line of a 1-based position: CR LF, LF and a lone CR each end a line.
int lineAt(std::string_view text, std::int32_t position)
{
    int line = 1;
    const std::size_t end = std::min(text.size(), std::size_t(position > 0 ? position - 1 : 0));
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

TVornFile &TVornFiles::Add(std::string_view name)
{
    m_items.push_back(std::make_unique<TVornFile>(TVornFile {AnsiString(name), {}}));
    return *m_items.back();
}

const TVornFile *TVornFiles::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_items[std::size_t(index)].get() : nullptr;
}

TVornErr &TVornErrs::Add(std::int32_t position, TVornErrCode code, std::string_view text)
{
    m_items.push_back(TVornErr {position, code, AnsiString(text)});
    return m_items.back();
}

TVornPars::TVornPars(const TKeyProcArray *keyProcs, TRF *owner)
    : KeyProcs(keyProcs)
    , Owner(owner)
{ }

TVornPars::~TVornPars() = default;

TVornPar *TVornPars::GetItem(int index)
{
    return index >= 0 && index < Count() ? &m_items[std::size_t(index)] : nullptr;
}

const TVornPar *TVornPars::GetItem(int index) const
{
    return index >= 0 && index < Count() ? &m_items[std::size_t(index)] : nullptr;
}

AnsiString TVornPars::GetRawText(int index) const
{
    const TVornPar *par = GetItem(index);
    const TVornFile *file = par ? Files.GetItem(par->FileIndex) : nullptr;
    if (!file)
        return {};
    TVornToken token;
    token.StartPos = par->StartPos;
    token.EndPos = par->EndPos;
    return AnsiString(RawTokenText(file->Text, token));
}

AnsiString TVornPars::GetText(int index) const
{
    AnsiString text = GetRawText(index);
    if (text.empty())
        return text;
    const TVornPar &par = *GetItem(index);
    if (par.HasSpecial)
        StripKeyTextComments(text);
    if (par.HasPercent)
        Defs.ExpandVars(text);
    return text;
}

AnsiString TVornPars::GetFileName(int index) const
{
    const TVornPar *par = GetItem(index);
    const TVornFile *file = par ? Files.GetItem(par->FileIndex) : nullptr;
    return file ? file->Name : AnsiString();
}

int TVornPars::SkipArgs()
{
    Pos += ArgCount(ProcKey);
    return Pos;
}

bool TVornPars::loadFile(std::string_view loadName, TVornFile &file, QString &canonicalName)
{
    // Only a regular file is read: a folder, a device or a pipe is a missing file here (a pipe
    // would block the parse). A file already being parsed would include itself without end.
    const QFileInfo info(fromAnsi(loadName));
    if (!info.isFile())
        return false;
    canonicalName = info.canonicalFilePath();
    if (canonicalName.isEmpty() || int(m_includeChain.size()) >= kIncludeDepthMax
        || std::find(m_includeChain.begin(), m_includeChain.end(), canonicalName)
            != m_includeChain.end())
        return false;
    return LoadFileToString(file.Text, AnsiString(loadName));
}

bool TVornPars::ParseText(
    std::string_view loadName, std::string_view displayName, std::string_view text)
{
    TVornFile &file = Files.Add(loadName.empty() ? displayName : loadName);
    const std::int32_t fileIndex = Files.Count() - 1;
    struct ChainEntry
    {
        std::vector<QString> *chain = nullptr;
        ~ChainEntry()
        {
            if (chain)
                chain->pop_back();
        }
    } chainEntry;
    if (!loadName.empty()) {
        QString canonicalName;
        if (!loadFile(loadName, file, canonicalName))
            return false;
        m_includeChain.push_back(canonicalName);
        chainEntry.chain = &m_includeChain;
    } else {
        file.Text = AnsiString(text);
    }
    if (file.Text.empty())
        return true;

    m_keyDepth = 0;
    m_argsExpected = 0;
    // The file's text is never changed after loading, so the lexer may hold a view of it.
    TVornLexer lexer(file.Text);
    TVornToken token;
    while (lexer.Next(token)) {
        // The rest of the text as one word would end the run with no word of it done.
        if (token.OpenQuote > 0) {
            const QString included
                = fileIndex > 0 ? QStringLiteral(" (файл %1)").arg(fromAnsi(file.Name)) : QString();
            Errs.Add(Count(), recGeneralError,
                FormatVornError(recGeneralError,
                    {toAnsi(
                        QString::fromUtf16(kVornUnclosedQuote)
                            .arg(QString::number(lineAt(file.Text, token.OpenQuote)), included))}));
            return false;
        }
        TVornPar par;
        par.FileIndex = fileIndex;
        par.StartPos = token.StartPos;
        par.EndPos = token.EndPos;
        par.HasSpecial = token.HasSpecial;
        par.HasPercent = token.HasPercent;
        par.Quoted = token.Quoted;
        m_items.push_back(par);
        classify(Count() - 1);
        const TVornPar &last = m_items.back();
        if (last.Kind != kVornTopKey || last.KeyIndex != keyParamFile)
            continue;
        // A trailing PARAMFILE stays a key without a procedure.
        if (!lexer.Next(token))
            break;
        m_items.pop_back();
        const AnsiString name(RawTokenText(file.Text, token));
        const int errorsBefore = Errs.Count();
        if (!ParseText(name, {}, {})) {
            // A file that was read but whose text was refused has said why.
            const bool refusedText
                = Errs.Count() > errorsBefore && Errs.GetItem(Errs.Count() - 1).Code != recNoFile;
            if (!refusedText)
                Errs.Add(Count(), recNoFile, toAnsi(u"Не найден файл: ") + name);
            return false;
        }
    }
    return true;
}

void TVornPars::classify(int index)
{
    TVornPar &par = m_items[std::size_t(index)];
    if (m_argsExpected > 0) {
        par.Kind = kVornArgument;
        --m_argsExpected;
        return;
    }
    const AnsiString text = GetText(index);
    int key = -1;
    for (;;) {
        const int context = m_keyDepth > 0 ? m_keyPath[std::size_t(m_keyDepth - 1)] : -1;
        key = FindKey(text, context);
        if (key >= 0 || context < 0)
            break;
        --m_keyDepth;
    }
    if (key < 0) {
        par.Kind = kVornUnknownWord;
        m_argsExpected = 0;
        m_keyDepth = 0;
        return;
    }
    // The table nests five keys deep, so the path never fills; a full one keeps its last place.
    if (m_keyDepth == kKeyPathMax)
        --m_keyDepth;
    m_keyPath[std::size_t(m_keyDepth++)] = key;
    par.KeyIndex = key;
    par.Kind = static_cast<std::int8_t>(m_keyDepth - 1);
    m_argsExpected = ArgCount(key);
}

bool ParseKeyText(
    std::string_view text, std::unique_ptr<TVornPars> &pars, std::string_view displayName)
{
    if (!pars)
        pars = std::make_unique<TVornPars>(nullptr, nullptr);
    else
        pars->Errs.Clear();
    return pars->ParseText({}, displayName, text);
}

} // namespace kiv
