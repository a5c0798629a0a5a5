/*
 * Parses report key texts, or runs them without a screen, and turns the result into plain text.
 * Run lists the tokens of a text. RunReport hands --tokens calls to Run and otherwise reads its
 * options, loads the key text, connects if asked, installs the engine's keys and services and
 * starts the report through RunReportByKey. A callback given to that call writes down the
 * variables and the layout while the run object is at hand; both are printed after the list of
 * report files. The text builders in between each format one piece of the run's state and escape
 * its strings through shownText.
 */
#include "reportharness.h"

#include "data/connections/getconnection.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "reportdatasets.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorn_launcher.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace kiv::reportharness {

namespace {

using namespace Qt::StringLiterals;

// Run returns this text as its output and RunReport as its errors, so the mode decides which
// stream it ends up in.
QByteArray reportUsage()
{
    return "usage: kivreport --tokens FILE | --tokens -e TEXT | --tokens -\n"
           "       kivreport [-c CONNECTION] [-p] [--vars] [--dump-layout] [--answer "
           "NAME=VALUE]...\n"
           "                 (-e TEXT | FILE | -)\n"
           "  --answer: every dialog item of variable NAME is given VALUE, and the dialog is\n"
           "            finished with its forward button\n";
}

// Escapes byte by byte in the ANSI text and converts to UTF-8 only at the end, so an escape can't
// split a multi-byte character. Bytes from 128 up pass through unchanged.
QByteArray shownText(std::string_view text)
{
    AnsiString escaped;
    for (const char c : text) {
        // Where char is signed, bytes from 128 up would be negative and pass the byte < 32 test
        // below; the cast prevents that.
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
            // High half first: byte 31 gives digits 1 and 15, printed as 1f.
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        } else {
            escaped += c;
        }
    }
    return fromAnsi(escaped).toUtf8();
}

// Rebuilds the key path of each token from the order of the tokens alone, so the loop has to see
// them from the first one on. Parse errors follow after the last token.
QByteArray tokenLines(const TVornPars &pars)
{
    QByteArray output;
    std::vector<int> path;
    for (int i = 0; i < pars.Count(); ++i) {
        const TVornPar &par = *pars.GetItem(i);
        if (par.Kind >= 0) {
            // Kind serves as the depth of the key: the path is cut to that many entries and the
            // key goes on the end. With a path of A, B, C a token of Kind 1 leaves A and its own
            // key. The min stops resize from padding the path with key 0 when a depth is skipped.
            path.resize(std::min(path.size(), std::size_t(par.Kind)));
            path.push_back(par.KeyIndex);
        } else if (par.Kind == kVornUnknownWord) {
            // An unknown word ends the path. Any other negative kind keeps it, so its line shows
            // the key it follows.
            path.clear();
        }
        QByteArray shownPath;
        for (const int key : path) {
            if (!shownPath.isEmpty())
                shownPath += '.';
            shownPath
                += QByteArray(kKeyDefs[key].Name.data(), qsizetype(kKeyDefs[key].Name.size()));
        }
        // The path is also empty for text that comes before the first key.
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
    // The current folder belongs to the whole process, so other threads see the change too. The
    // old one was saved in the initializer, before this call.
    QDir::setCurrent(folder);
}

FolderKept::~FolderKept()
{
    // Runs on every way out of the scope, exceptions included, so a failed parse doesn't leave the
    // process in another folder.
    QDir::setCurrent(m_saved);
}

scriptharness::Outcome Run(const QStringList &arguments, const QByteArray &input)
{
    scriptharness::Outcome outcome;
    const qsizetype n = arguments.size();
    // Three arguments are accepted only with -e in the middle. With two, the second is a file name
    // or a dash, so "--tokens -e" alone looks for a file named -e.
    const bool fromText = n == 3 && arguments[1] == u"-e"_s;
    if (n < 2 || arguments[0] != u"--tokens"_s || !(n == 2 || fromText)) {
        outcome.exitCode = ExitUsage;
        outcome.output = reportUsage();
        return outcome;
    }
    // Declared outside the try so that the catch can still list the tokens gathered before the
    // exception.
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
            // The file is parsed by its bare name from within its own folder, so relative names
            // inside it resolve there. The former folder comes back at the end of this block.
            const FolderKept folder(file.absolutePath());
            parsed = pars->ParseText(toAnsi(file.fileName()), {}, {});
        }
    } catch (const Exception &e) {
        // The exit code is the same as for a parse that returns false; the exception line in the
        // output tells the two apart.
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
    // Flags and counts alike are widened to 64 bits, so a bool prints as 1 or 0.
    return QByteArray::number(qlonglong(value));
}

// Serves border widths and margins alike, in the order left, top, right, bottom.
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
        // A text that raises an exception when applied this way costs only its own value; the rest
        // of the dump goes on.
        return "<not evaluable>";
    }
    // The quotes keep a format that gives an empty text apart from no format at all, which prints
    // a bare dash.
    return '"' + shownText(text) + '"';
}

QByteArray styleText(const std::shared_ptr<TCellProp> &prop)
{
    if (!prop)
        return "-";
    const TCellProp &p = *prop;
    // A font style that was not set prints as -1, which tells it apart from a style set to 0.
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
    // Each rule brings its own leading space, as in " KEY@1:4", so an empty list adds nothing
    // after the caller's label.
    QByteArray text;
    for (const TGroupStyleRule &rule : rules)
        text += ' ' + shownText(DisplayName(rule.Key)) + '@' + num(rule.ArgPos) + ':'
            + num(rule.Sides);
    return text;
}

// Prints one grouping level on several lines. The whole list is passed as well because the
// each-row mark is kept there, as the index of a level, and not in the level itself.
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
        // An insertion is shown by its stored text after "frame:"; other slots are applied and
        // show their result, or a dash when they have no format.
        text += ' ' + (slot.Insertion ? "frame:" + shownText(slot.Text) : formatText(slot.Format));
    }
    text += "\n  rowsless:";
    // Head rules come first and tail rules follow on the same line with no mark between them.
    for (const auto *rules : {&g.HeadLessRules, &g.TailLessRules})
        for (const TRowsLessRule &rule : *rules)
            text += ' ' + num(rule.Mode) + ':' + num(rule.Count) + ':' + num(rule.Parts);
    text += '\n';
    for (const TRowsIfRule &rule : g.RowsIfRules) {
        // Only the presence of a formula is printed, as 1 or 0, followed by the mode:level pairs
        // of the rule.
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

QByteArray rangesText(const TValOnDiaps *ranges)
{
    QByteArray text;
    // A null list is allowed and gives an empty text. A range from 2 to 5 with value 1 prints as "
    // 2-5:1".
    for (int i = 0; ranges && i < ranges->Count(); ++i) {
        const TValOnDiap &r = ranges->GetItem(i);
        text += ' ' + num(r.RangeFrom) + '-' + num(r.RangeTo) + ':' + num(r.RangeValue);
    }
    return text;
}

QByteArray packText(const char *kind, const TPackField &p)
{
    QByteArray text = QByteArray(kind) + ": fields=\"" + shownText(p.Fields) + "\" var=\""
        + shownText(p.VarName) + "\" aggregate=" + num(p.Aggregate) + " decor=" + num(p.Glue)
        + " inverse=" + num(p.Inverse) + " start=" + formatText(p.StartFormat)
        + " final=" + formatText(p.FinalFormat) + " between=";
    // BetweenCount says how many slots are in use, and both arrays must hold at least that many. A
    // slot with every 3 and text ; prints as 3:";".
    for (int i = 0; i < p.BetweenCount; ++i)
        text += (i ? "," : "") + num(p.BetweenEvery[std::size_t(i)]) + ":\""
            + shownText(p.BetweenText[std::size_t(i)]) + '"';
    return text + " equalhide=" + num(p.EqualHide) + " emptyhide=" + num(p.EmptyHide)
        + " firstandlast=" + num(p.FirstAndLast) + " range=" + num(p.RangeMode) + ','
        + QByteArray::number(p.RangeMax) + " sep=\"" + shownText(p.RangeSep)
        + "\" format=" + formatText(p.ElemFormat) + " col=\"" + shownText(p.ColName) + "\"\n";
}

// The result is also used for comparison: columnLayoutText prints it only if it differs from the
// text of a default TDocOptions. An option missing from this line would therefore never cause the
// line to appear.
QByteArray docOptionsText(const TDocOptions &o)
{
    return "options: grid=" + num(o.ShowGrid) + " headings=" + num(o.ShowHeadings)
        + " outline=" + num(o.ShowOutline) + ',' + num(o.OutlineAbove) + ',' + num(o.OutlineRight)
        + " tabs=" + num(o.TabsGiven) + ',' + num(o.ShowTabs) + " scroll=" + num(o.ShowHScroll)
        + ',' + num(o.ShowVScroll) + " fit=" + num(o.FitWide) + ',' + num(o.FitTall)
        + " scale=" + num(o.PrintScale) + " zoom=" + num(o.Zoom) + " bw=" + num(o.BlackAndWhite)
        + " view=" + num(o.ViewMode) + " protect=" + num(o.ProtectFlags)
        + " freezerows=" + num(o.FreezeRows) + '@' + num(o.FreezeRowsAt.Section) + ','
        + num(o.FreezeRowsAt.Level) + " titlerows=\"" + shownText(o.PrintTitleRowsText) + "\" "
        + num(o.PrintTitleRowsFrom.Section) + ',' + num(o.PrintTitleRowsFrom.Level) + ':'
        + num(o.PrintTitleRowsTo.Section) + ',' + num(o.PrintTitleRowsTo.Level) + " $"
        + num(o.PrintTitleRowsFirstRow) + ":$" + num(o.PrintTitleRowsLastRow) + '\n';
}

// What the column, pack, option and span keys recorded; nothing for what they left unset.
QByteArray columnLayoutText(TRF &run)
{
    // Facts come from two places, the build run and its current part. A section with nothing
    // recorded is left out, so its absence in the dump means that nothing was stored.
    QByteArray text;
    TBuildRun &build = BuildRun(run);
    TReportPart &part = CurPart(run);
    for (const TCalcFieldDef &def : build.CalcFields)
        text += "calcfield: \"" + shownText(def.Name) + "\" type=" + num(def.Type) + " formula=\""
            + shownText(def.Formula) + "\" source=" + num(def.Source) + '\n';
    for (const TNumberColumn &column : build.NumberColumns)
        text += "numbercol: \"" + shownText(column.Ref) + "\" caption=\""
            + shownText(column.Caption) + "\" align=" + num(column.HAlign) + ','
            + num(column.VAlign) + '\n';
    // Stands in when no column keys were recorded, so the code below needs no null test. It is
    // static, which keeps the reference valid.
    static const TColumnKeyState kNoColumnKeys;
    const TColumnKeyState &keys = build.ColumnKeys ? *build.ColumnKeys : kNoColumnKeys;
    // Only these five facts bring the line out. The part's values printed on it, such as addwidth
    // or colsif, don't do so by themselves.
    if (!keys.PPColumns.empty() || !keys.ColOrder.empty() || !keys.NewHeadBy.empty()
        || keys.KeyFieldsGiven || keys.NoKeyFieldsGiven) {
        text += "columns: pp=\"" + shownText(keys.PPColumns) + "\" order=\""
            + shownText(keys.ColOrder) + "\" addcols=" + num(part.AddCols)
            + " keyfields=" + num(keys.KeyFieldsGiven) + ',' + num(keys.NoKeyFieldsGiven)
            + " newheadby=\"" + shownText(keys.NewHeadBy) + "\" addwidth=" + num(part.AddWidth)
            + " colsif=" + num(part.ColsIf) + " calc=" + num(part.Grouping.HasCalcAfterGroup) + ','
            + num(part.Grouping.HasCalcBeforeGroup) + ',' + num(part.HasCalcLast) + ','
            + num(part.HasCalcInternal) + '\n';
    }
    for (const TSpecFieldData &ref : part.HotRefs.Items)
        text += "hotref: " + shownText(DisplayName(ref.KeyNo)) + " \"" + shownText(ref.Selector)
            + "~" + shownText(ref.RefTable) + '.' + shownText(ref.RefField)
            + "\" type=" + num(ref.RefType) + " scope=" + num(ref.Scope) + " prev=\""
            + shownText(ref.PrevItem) + "\" afterref=" + num(ref.AfterRef) + '\n';
    if (!part.MaskWidths.empty()) {
        text += "maskwidths:";
        for (const int width : part.MaskWidths)
            text += ' ' + num(width);
        text += '\n';
    }
    // A list the part does not have comes back as null, and its line is skipped; the other List
    // calls here rely on the same rule.
    if (const auto *levels = part.List<TValOnDiaps>(TPartList::MaskLevels))
        text += "masklevels:" + rangesText(levels) + '\n';
    if (const auto *visible = part.List<TValOnDiaps>(TPartList::MaskCols))
        text += "maskcols:" + rangesText(visible) + '\n';
    for (const TPackField &pack : build.Packs)
        text += packText("pack", pack);
    for (const TPackField &pack : part.PackVars)
        text += packText("packvar", pack);
    // Compared as text, so options that were set to their default values print nothing.
    if (docOptionsText(build.DocOptions) != docOptionsText(TDocOptions()))
        text += docOptionsText(build.DocOptions);
    const TPartDocOptions &po = part.DocOptions;
    // The freeze column number alone does not bring this line out; its text or the title columns
    // setting must be there.
    if (!po.FreezeColsText.empty() || po.PrintTitleColsOn)
        text += "part options: freezecols=" + num(po.FreezeCols) + " \""
            + shownText(po.FreezeColsText) + "\" titlecols=" + num(po.PrintTitleColsOn) + " \""
            + shownText(po.PrintTitleColsRef) + "\" \"" + shownText(po.PrintTitleColsFirst)
            + "\":\"" + shownText(po.PrintTitleColsLast) + "\"\n";
    // The numbered value is a flag of the part, so it repeats with the same value on each colspan
    // line.
    if (const auto *unions = part.List<TUnionCols>(TPartList::UnionCols))
        for (const TUnionColData &u : unions->Items)
            text += "colspan: \"" + shownText(u.FromRef) + "\"..\"" + shownText(u.ToRef)
                + "\" nums=" + num(u.FromNum) + ',' + num(u.ToNum)
                + " caption=" + formatText(u.CaptionFormat) + " subrows=" + num(u.SubRows)
                + " sep=\"" + shownText(u.Sep) + "\" numbered=" + num(part.HasNumberedUnions)
                + " style: " + styleText(u.Style) + '\n';
    if (build.SpanKeys) {
        const TSpanKeyState &spans = *build.SpanKeys;
        for (const TRowSpanKey &r : spans.RowSpans)
            text += "rowspan: \"" + shownText(r.Prop.Fields) + "\" mode=" + num(r.Prop.Mode)
                + " hideborders=" + num(r.Prop.HideBorders) + " hidden=\""
                + shownText(r.Prop.HiddenText) + "\" changetext=" + num(r.Prop.ChangeText)
                + " terminate=" + num(r.TerminateLevel) + " equal=" + num(r.EqualLevel)
                + " null=" + num(r.IncludeNull) + " hasstyle=" + num(r.Prop.HasSpanStyle)
                + " style: " + styleText(r.Prop.SpanCellProp) + '\n';
        for (const TRowHeightRule &rule : spans.RowHeightRules) {
            text += "rowheight:";
            // A minus sign marks a negated condition: section 2, row 1 negated prints as -2/1.
            for (const TRowHeightCond &c : rule.Conds)
                text += ' ' + QByteArray(c.Negated ? "-" : "") + num(c.Section) + '/' + num(c.Row);
            // The cast drops any fraction of the height. The rows value belongs to the part and is
            // the same for all its rules.
            text += " height=" + num(std::int64_t(rule.Number)) + " condition="
                + num(rule.Formula != nullptr) + " rows=" + num(part.HasRowHeightRows) + '\n';
        }
    }
    if (auto *lines = part.List<TIfMoreLines>(TPartList::IfMoreLines))
        for (int i = 0; i < lines->Count(); ++i) {
            const TIfMoreLine &l = lines->GetItem(i);
            text += "ifmorelines: \"" + shownText(l.IfmFields) + "\" kind=" + num(l.IfmKind)
                + " lines=" + num(l.IfmLines) + " \"" + shownText(l.IfmText1) + "\",\""
                + shownText(l.IfmText2) + "\"\n";
        }
    return text;
}

// The current part's page settings, levels and style keys, one fact per field.
QByteArray layoutText(TRF &run)
{
    // Joins the page settings, the part's flags, the grouping levels, the column facts and the
    // executed keys into one text. The labels and their order are the format of the dump, so
    // changing them changes the output of --dump-layout for every report.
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
    // Names and values sit in two parallel lists; the loop stops at the shorter one, so a name
    // without a value is not printed.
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
    // A run without groups gives a null pointer here and prints no level lines.
    if (TGroupBys *groups = CurGroups(run))
        for (int i = 0; i < groups->Count(); ++i)
            text += levelText(i, *groups->GetItem(i), *groups);
    text += columnLayoutText(run);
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
    // Only a first argument of --tokens selects this mode; later in the line it is an unknown
    // option and a usage error.
    if (!arguments.isEmpty() && arguments[0] == u"--tokens"_s) {
        const scriptharness::Outcome tokens = Run(arguments, input);
        // The errors stay empty in this mode, since Run puts its messages into the output.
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
    std::vector<std::pair<AnsiString, AnsiString>> answers;
    for (qsizetype i = 0; i < arguments.size() && !usageError; ++i) {
        const QString &argument = arguments[i];
        // An option that needs a value but stands last fails its own branch and ends at the dash
        // test below as a usage error.
        const bool valued = i + 1 < arguments.size();
        // The key text has to come last: once it is read, any further argument is a usage error.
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
        else if (argument == u"--answer"_s && valued && arguments[i + 1].contains(u'=')) {
            const QString answer = arguments[++i];
            // Split at the first equals sign, so A=B=C gives the name A and the value B=C.
            const qsizetype equals = answer.indexOf(u'=');
            answers.emplace_back(toAnsi(answer.left(equals)), toAnsi(answer.mid(equals + 1)));
        } else if (argument == u"-e"_s && valued) {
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
        // Only a text from the command line is converted to ANSI. Standard input and files are
        // taken byte for byte, so they must already be in that encoding.
        text = toAnsi(source);
    } else if (source == u"-"_s) {
        text.assign(input.constData(), std::size_t(input.size()));
    } else {
        QFile file(source);
        // A file that exists but can't be opened gets the same message as a missing one.
        if (!QFileInfo(source).isFile() || !file.open(QIODevice::ReadOnly)) {
            outcome.exitCode = ExitUsage;
            outcome.errors = "kivreport: no such file: " + source.toUtf8() + '\n';
            return outcome;
        }
        const QByteArray bytes = file.readAll();
        // Only the bytes are passed on, not the file's name, and unlike Run this function doesn't
        // change the current folder.
        text.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    try {
        // Without -c the data set factory is left as it stands, so an earlier install in the same
        // process stays in force.
        if (!connection.isEmpty())
            InstallReportDataSets(GetConnection(connection));
    } catch (const Exception &e) {
        outcome.exitCode = ExitRunFailed;
        outcome.errors = "kivreport: " + e.message().toUtf8() + '\n';
        return outcome;
    }
    // All of this must be in place before RunReportByKey is called. Only the build services and
    // the dialog window factory are taken out again when the function ends.
    installRunKeys();
    InstallFormatExpander();
    InstallBuildRun();
    InstallFieldRefResolver();
    // REPBUILD and REPNEW build for this run only: tests that run keys without them share the
    // process.
    InstallBuildPasses();
    struct ServicesRemoved
    {
        // A destructor does this so that it also happens when the run throws.
        ~ServicesRemoved() { SetBuildServices({}); }
    } servicesRemoved;
    struct AnswersRemoved
    {
        // Stays false without --answer, so a window factory that a test has set itself is left
        // alone.
        bool installed = false;
        ~AnswersRemoved()
        {
            if (installed)
                SetDlgWindowFactory({});
        }
    } answersRemoved;
    if (!answers.empty()) {
        answersRemoved.installed = true;
        // The factory refers to the answers vector without copying it. The vector is declared
        // before answersRemoved and so outlives it, which means the factory is gone before the
        // vector is destroyed.
        SetDlgWindowFactory([&answers](TDlgRep &rep, TDlgController &controller) {
            auto window = std::make_unique<TDlgMemoryWindow>(rep, &controller);
            // The dialog and its controller are held by reference too, so both must still exist
            // when the window is shown.
            window->OnShow = [&answers, &rep, &controller](TDlgMemoryWindow &shown) {
                for (int i = 0; i < rep.Cells.Count(); ++i)
                    for (const auto &[name, value] : answers)
                        if (StrUpper(rep.Cells.Cell(i)->VarName) == StrUpper(name)) {
                            // The text goes in before ItemChanged, so the controller finds the new
                            // value when it is told of the edit.
                            shown.SetText(i, value);
                            controller.ItemChanged(i); // as a window does on an edit
                        }
                // Pressed even if no item matched, so a dialog without an answer is not left
                // waiting.
                controller.PressButton(buttForward);
            };
            return window;
        });
    }
    std::unique_ptr<TReports> reports;
    QByteArray vars;
    QByteArray layout;
    // RunReportByKey hands the run object to this callback, so both texts are built here and kept
    // as plain bytes for later. They are assigned, not appended: if it is called again, the last
    // call's text counts.
    const auto listVars = [&vars, &layout, printVars, dumpLayout](TRF &run) {
        // Stands before the early return so that --dump-layout works without --vars.
        if (dumpLayout)
            layout = layoutText(run);
        if (!printVars || !run.Pars)
            return;
        vars = "vars:\n";
        for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
            const TDef &def = *run.Pars->Defs.GetItem(i);
            // System variables are left out; the others appear in the order of their definition
            // list.
            if (def.VarKind != vkSystem)
                vars += shownText(def.Name) + '=' + shownText(def.Value) + '\n';
        }
    };
    const bool done = RunReportByKey(
        text, reports,
        [&outcome](
            const AnsiString &message) { outcome.errors += fromAnsi(message).toUtf8() + '\n'; },
        nullptr, listVars);
    // The files are listed whatever the run answered, so a failed run still shows those it
    // recorded.
    if (reports) {
        for (int i = 0; i < reports->Count(); ++i)
            for (const AnsiString &name : reports->Item(i).Files) {
                const QString fileName = fromAnsi(name);
                outcome.output += fileName.toUtf8() + '\n';
                if (printContent) {
                    QFile file(fileName);
                    // A file that can't be opened leaves just its name in the output. Content is
                    // added as it is, with no line break after it.
                    if (file.open(QIODevice::ReadOnly))
                        outcome.output += file.readAll();
                }
            }
    }
    // Both texts are empty unless asked for. Variables come before the layout whatever the order
    // of the options.
    outcome.output += vars;
    outcome.output += layout;
    outcome.exitCode = done ? ExitParsed : ExitRunFailed;
    return outcome;
}

} // namespace kiv::reportharness
