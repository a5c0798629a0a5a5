#include "reportharness.h"

#include "data/connections/getconnection.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "reportdatasets.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorn_launcher.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace kiv::reportharness {

namespace {

using namespace Qt::StringLiterals;

QByteArray reportUsage()
{
    return "usage: kivreport --tokens FILE | --tokens -e TEXT | --tokens -\n"
           "       kivreport [-c CONNECTION] [-p] [--vars] [--dump-layout] (-e TEXT | FILE | -)\n";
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

} // namespace

FolderKept::FolderKept(const QString &folder)
    : m_saved(QDir::currentPath())
{
    QDir::setCurrent(folder);
}

FolderKept::~FolderKept()
{
    QDir::setCurrent(m_saved);
}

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

namespace {

// The keys this harness can run, installed once per process as the engine's start-up would.
// The report engine's key families, as the program's start-up installs them.
QByteArray num(std::int64_t value)
{
    return QByteArray::number(qlonglong(value));
}

QByteArray sidesText(const TMargs &m)
{
    return num(m.Left) + ',' + num(m.Top) + ',' + num(m.Right) + ',' + num(m.Bottom);
}

// A compiled text as it evaluates alone; "-" for none.
QByteArray formatText(const std::shared_ptr<TFormatCommands> &format)
{
    if (!format)
        return "-";
    AnsiString text;
    try {
        format->Apply(text, 80, 80, 80, false, 0);
    } catch (const Exception &) {
        return "<not evaluable>";
    }
    return '"' + shownText(text) + '"';
}

QByteArray styleText(const std::shared_ptr<TCellProp> &prop)
{
    if (!prop)
        return "-";
    const TCellProp &p = *prop;
    QByteArray text = "color=" + num(p.FontColor) + " bg=" + num(p.BgColor) + " font=\""
        + shownText(p.FontName) + "\" size=" + num(p.FontSize)
        + " style=" + num(p.StyleSet ? p.FontStyle : -1) + " rotate=" + num(p.Rotation)
        + " align=" + num(p.HAlign) + ',' + num(p.VAlign) + " wrap=" + num(p.Wrap) + " widths="
        + sidesText(p.Borders.Widths) + " margins=" + sidesText(p.Margins) + " colors=";
    for (std::size_t i = 0; i < 4; ++i)
        text += (i ? "," : "") + num(p.Borders.Colors[i]);
    text += " lines=";
    for (std::size_t i = 0; i < 4; ++i)
        text += (i ? "," : "") + num(p.Borders.LineStyles[i]);
    return text;
}

QByteArray rulesText(const std::vector<TGroupStyleRule> &rules)
{
    QByteArray text;
    for (const TGroupStyleRule &rule : rules)
        text += ' ' + shownText(DisplayName(rule.Key)) + '@' + num(rule.ArgPos) + ':'
            + num(rule.Sides);
    return text;
}

QByteArray levelText(int index, TGroupBy &g, const TGroupBys &groups)
{
    QByteArray text = "level " + num(index) + ": fields=\"" + shownText(g.FieldsText)
        + "\" eachrow=" + num(groups.EachRowLevel == index) + " break=" + num(g.BreakKind) + ','
        + num(g.BreakOffset) + " sheet=" + formatText(g.SheetNameFormat)
        + " min=" + num(g.MinMeasure) + ',' + num(g.MinCount) + " max=" + num(g.MaxMeasure) + ','
        + num(g.MaxCount) + ',' + num(g.MaxMode) + " continue=" + num(g.ContinueNextPart)
        + " outline=" + num(g.InOutline) + " rows=" + num(g.RowsMode) + " from=" + num(g.FromLayer)
        + '+' + num(g.FromBodyRows) + " to=" + num(g.ToLayer) + '+' + num(g.ToBodyRows) + '\n';
    text += "  head: shown=" + num(g.ShowHead) + " total=" + num(g.ShowTotalInHead) + " seps=\""
        + shownText(g.HeadSepTop) + "\",\"" + shownText(g.HeadSepBottom)
        + "\" group=" + num(g.ShowGroupText) + " usetotal=" + num(g.UseTotal)
        + " numcols=" + num(g.ShowNumCols) + " numseps=\"" + shownText(g.NumColsSepTop) + "\",\""
        + shownText(g.NumColsSepBottom) + "\"\n";
    text += "  tail: shown=" + num(g.ShowTail) + " head=" + num(g.TailShowsHead) + " seps=\""
        + shownText(g.TailSepTop) + "\",\"" + shownText(g.TailSepBottom)
        + "\" legend=" + num(g.HasLegend) + ' ' + formatText(g.LegendFormat)
        + " from=" + num(g.LegendFrom) + " to=" + num(g.LegendTo) + '\n';
    text += "  texts:";
    for (std::size_t i = 0; i < g.TextSlots.size(); ++i) {
        const TGroupTextSlot &slot = g.TextSlots[i];
        text += ' ' + (slot.Insertion ? "frame:" + shownText(slot.Text) : formatText(slot.Format));
    }
    text += "\n  rowsless:";
    for (const auto *rules : {&g.HeadLessRules, &g.TailLessRules})
        for (const TRowsLessRule &rule : *rules)
            text += ' ' + num(rule.Mode) + ':' + num(rule.Count) + ':' + num(rule.Parts);
    text += '\n';
    for (const TRowsIfRule &rule : g.RowsIfRules) {
        text += "  rowsif: formula=" + num(rule.Formula != nullptr);
        for (const auto &[mode, level] : rule.Changes)
            text += ' ' + num(mode) + ':' + num(level);
        text += '\n';
    }
    text += "  head styles:" + rulesText(g.HeadStyleRules) + '\n';
    text += "  tail styles:" + rulesText(g.TailStyleRules) + '\n';
    text += "  numcols style: " + styleText(g.NumColsCellProp) + '\n';
    text += "  legend style: " + styleText(g.LegendCellProp) + '\n';
    return text;
}

// The current part's page settings, levels and style keys, one fact per field.
QByteArray layoutText(TRF &run)
{
    QByteArray text = "layout:\n";
    const THVornPages &pages = LayoutPages(run);
    const TLayoutKeyState &state = LayoutKeys(run);
    const TPaperListProp &s = pages.PageSetup;
    text += "page: paper=" + num(s.PaperWidth) + 'x' + num(s.PaperHeight)
        + " code=" + num(s.PaperSizeIndex) + " landscape=" + num(s.Landscape)
        + " margins=" + sidesText(s.Margins) + " width=" + num(pages.PageWidth)
        + " maxwidth=" + num(pages.MaxWidth) + " maxcols=" + num(pages.MaxCols)
        + " maxmaskcols=" + num(pages.MaxMaskCols) + " mirror=" + num(state.MirrorMargins) + '\n';
    text += "page header: \"" + shownText(s.HeaderText) + "\" space=" + num(s.HeaderSpace)
        + " footer: \"" + shownText(s.FooterText) + "\" space=" + num(s.FooterSpace) + '\n';
    text += "page through:";
    for (const AnsiString &name : pages.ThroughNames)
        text += " \"" + shownText(name) + '"';
    text += "\npage empty:";
    for (std::size_t i = 0; i < pages.EmptyFields.size() && i < pages.EmptyValues.size(); ++i)
        text += " \"" + shownText(pages.EmptyFields[i]) + "\"=\"" + shownText(pages.EmptyValues[i])
            + '"';
    text += "\npage together:";
    for (const auto &[first, last] : state.Together)
        text += " \"" + shownText(first) + "\"-\"" + shownText(last) + '"';
    const TReportPart &part = CurPart(run);
    text += "\npart: subrowlimits=" + num(part.HasSubRowLimits)
        + " limitlevel=" + num(part.MaxMinLevel) + " rowsif=" + num(part.RowsIf)
        + " emptyrule=" + num(part.EmptyRule) + " textsplit=" + num(part.TextSplitLimit) + ','
        + num(part.TextSplitMode) + '\n';
    text += "run: breakpage=" + num(state.BreakPageMayFollow)
        + " continueparts=" + num(run.ContinueParts) + " continuenext=" + num(run.ContinueNext)
        + " tailtexts=" + num(state.TailHasTexts) + '\n';
    if (TGroupBys *groups = CurGroups(run))
        for (int i = 0; i < groups->Count(); ++i)
            text += levelText(i, *groups->GetItem(i), *groups);
    text += "keys:";
    if (run.Pars)
        for (const TVornExecuted &key : run.Pars->Executed)
            if (const TVornPar *par = run.Pars->GetItem(key.Position))
                text += ' ' + shownText(DisplayName(par->KeyIndex)) + '=' + num(key.Flags);
    return text + '\n';
}

void installRunKeys()
{
    InstallReportKeys();
}

} // namespace

ReportOutcome RunReport(const QStringList &arguments, const QByteArray &input)
{
    if (!arguments.isEmpty() && arguments[0] == u"--tokens"_s) {
        const scriptharness::Outcome tokens = Run(arguments, input);
        return {tokens.exitCode, tokens.output, {}};
    }
    ReportOutcome outcome;
    QString connection;
    bool printContent = false;
    bool printVars = false;
    bool dumpLayout = false;
    QString source;
    bool fromText = false;
    bool usageError = false;
    for (qsizetype i = 0; i < arguments.size() && !usageError; ++i) {
        const QString &argument = arguments[i];
        const bool valued = i + 1 < arguments.size();
        if (!source.isNull() || fromText)
            usageError = true;
        else if (argument == u"-c"_s && valued && connection.isEmpty())
            connection = arguments[++i];
        else if (argument == u"-p"_s && !printContent)
            printContent = true;
        else if (argument == u"--vars"_s && !printVars)
            printVars = true;
        else if (argument == u"--dump-layout"_s && !dumpLayout)
            dumpLayout = true;
        else if (argument == u"-e"_s && valued) {
            source = arguments[++i];
            fromText = true;
        } else if (argument.startsWith(u'-') && argument != u"-"_s)
            usageError = true;
        else
            source = argument;
    }
    if (usageError || source.isNull()) {
        outcome.exitCode = ExitUsage;
        outcome.errors = reportUsage();
        return outcome;
    }
    AnsiString text;
    if (fromText) {
        text = toAnsi(source);
    } else if (source == u"-"_s) {
        text.assign(input.constData(), std::size_t(input.size()));
    } else {
        QFile file(source);
        if (!QFileInfo(source).isFile() || !file.open(QIODevice::ReadOnly)) {
            outcome.exitCode = ExitUsage;
            outcome.errors = "kivreport: no such file: " + source.toUtf8() + '\n';
            return outcome;
        }
        const QByteArray bytes = file.readAll();
        text.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    try {
        if (!connection.isEmpty())
            InstallReportDataSets(GetConnection(connection));
    } catch (const Exception &e) {
        outcome.exitCode = ExitRunFailed;
        outcome.errors = "kivreport: " + e.message().toUtf8() + '\n';
        return outcome;
    }
    installRunKeys();
    InstallFormatExpander();
    InstallBuildRun();
    InstallFieldRefResolver();
    // REPBUILD and REPNEW prepare parts for this run only: tests that run keys without them
    // share the process.
    InstallPrepareServices();
    struct ServicesRemoved
    {
        ~ServicesRemoved() { SetBuildServices({}); }
    } servicesRemoved;
    std::unique_ptr<TReports> reports;
    QByteArray vars;
    QByteArray layout;
    const auto listVars = [&vars, &layout, printVars, dumpLayout](TRF &run) {
        if (dumpLayout)
            layout = layoutText(run);
        if (!printVars || !run.Pars)
            return;
        vars = "vars:\n";
        for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
            const TDef &def = *run.Pars->Defs.GetItem(i);
            if (def.VarKind != vkSystem)
                vars += shownText(def.Name) + '=' + shownText(def.Value) + '\n';
        }
    };
    const bool done = RunReportByKey(
        text, reports,
        [&outcome](
            const AnsiString &message) { outcome.errors += fromAnsi(message).toUtf8() + '\n'; },
        nullptr, listVars);
    if (reports) {
        for (int i = 0; i < reports->Count(); ++i)
            for (const AnsiString &name : reports->Item(i).Files) {
                const QString fileName = fromAnsi(name);
                outcome.output += fileName.toUtf8() + '\n';
                if (printContent) {
                    QFile file(fileName);
                    if (file.open(QIODevice::ReadOnly))
                        outcome.output += file.readAll();
                }
            }
    }
    outcome.output += vars;
    outcome.output += layout;
    outcome.exitCode = done ? ExitParsed : ExitRunFailed;
    return outcome;
}

} // namespace kiv::reportharness
