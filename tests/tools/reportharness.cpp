#include "reportharness.h"

#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/language/kivvornpars.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace kiv::reportharness {

namespace {

using namespace Qt::StringLiterals;

QByteArray reportUsage()
{
    return "usage: kivreport --tokens FILE | --tokens -e TEXT | --tokens -\n";
}

QByteArray shownText(std::string_view text)
{
    AnsiString escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else if (byte < 32 || byte == 127) {
            static constexpr char kHex[] = "0123456789abcdef";
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        } else {
            escaped += c;
        }
    }
    return fromAnsi(escaped).toUtf8();
}

QByteArray tokenLines(const TVornPars &pars)
{
    QByteArray output;
    std::vector<int> path;
    for (int i = 0; i < pars.Count(); ++i) {
        const TVornPar &par = *pars.GetItem(i);
        if (par.Kind >= 0) {
            path.resize(std::min(path.size(), std::size_t(par.Kind)));
            path.push_back(par.KeyIndex);
        } else if (par.Kind == kVornUnknownWord) {
            path.clear();
        }
        QByteArray shownPath;
        for (const int key : path) {
            if (!shownPath.isEmpty())
                shownPath += '.';
            shownPath
                += QByteArray(kKeyDefs[key].Name.data(), qsizetype(kKeyDefs[key].Name.size()));
        }
        if (par.Kind == kVornUnknownWord || shownPath.isEmpty())
            shownPath = "-";
        output += QByteArray::number(i) + ' ' + QByteArray::number(par.Kind) + ' ' + shownPath + ' '
            + shownText(pars.GetText(i)) + '\n';
    }
    for (int i = 0; i < pars.Errs.Count(); ++i) {
        const TVornErr &err = pars.Errs.GetItem(i);
        output += "error " + QByteArray::number(int(err.Code)) + " at "
            + QByteArray::number(err.Position) + ": " + fromAnsi(err.Text).toUtf8() + '\n';
    }
    return output;
}

// The current folder for the time of a parse.
class FolderKept
{
public:
    explicit FolderKept(const QString &folder)
        : m_saved(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~FolderKept() { QDir::setCurrent(m_saved); }
    FolderKept(const FolderKept &) = delete;
    FolderKept &operator=(const FolderKept &) = delete;

private:
    QString m_saved;
};

} // namespace

scriptharness::Outcome Run(const QStringList &arguments, const QByteArray &input)
{
    scriptharness::Outcome outcome;
    const qsizetype n = arguments.size();
    const bool fromText = n == 3 && arguments[1] == u"-e"_s;
    if (n < 2 || arguments[0] != u"--tokens"_s || !(n == 2 || fromText)) {
        outcome.exitCode = ExitUsage;
        outcome.output = reportUsage();
        return outcome;
    }
    auto pars = std::make_unique<TVornPars>(nullptr, nullptr);
    bool parsed = false;
    try {
        if (fromText) {
            parsed = ParseKeyText(toAnsi(arguments[2]), pars, "-e");
        } else if (arguments[1] == u"-"_s) {
            parsed = ParseKeyText(
                std::string_view(input.constData(), std::size_t(input.size())), pars, "-");
        } else {
            const QFileInfo file(arguments[1]);
            if (!file.isFile()) {
                outcome.exitCode = ExitUsage;
                outcome.output = "kivreport: no such file: " + arguments[1].toUtf8() + '\n';
                return outcome;
            }
            const FolderKept folder(file.absolutePath());
            parsed = pars->ParseText(toAnsi(file.fileName()), {}, {});
        }
    } catch (const Exception &e) {
        outcome.output = tokenLines(*pars) + "exception: " + e.message().toUtf8() + '\n';
        outcome.exitCode = ExitParseFailed;
        return outcome;
    }
    outcome.output = tokenLines(*pars);
    outcome.exitCode = parsed ? ExitParsed : ExitParseFailed;
    return outcome;
}

} // namespace kiv::reportharness
