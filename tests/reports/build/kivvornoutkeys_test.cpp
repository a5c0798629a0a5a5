/*
 * Checks the keys that choose where and how a report is written: text options, formats and tags,
 * file names, samples, and starting, building, opening and deleting reports. The fixture's run
 * method executes a report text in a temporary folder and gathers messages, file names, variables
 * and a probe's answer into an Outcome, because the run is finished when the checks begin. Where a
 * test must act in the middle of a text, it puts its code into g_onPrint, which -REPPRINT calls at
 * that point. Build steps and the desktop opener are replaced by recorders.
 */
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/ui/opendocument.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace outkeystest {

// What REPPRINT saw while the run went on (the test's own procedure on that row).
struct Seen
{
    QChar decimal;
    QChar thousand;
};
// The separators have to be caught during the run, as they are back to their former values once it
// ends.
Seen g_seen;
// Code a test wants to run at -REPPRINT. It often captures that test's locals by reference, so it
// is emptied before and after each test.
std::function<void(TRF &)> g_onPrint;

void printProbe(TRF *run)
{
    g_seen = {formatSettings().DecimalSeparator, formatSettings().ThousandSeparator};
    if (g_onPrint)
        g_onPrint(*run);
}

// Gives -REPPRINT a procedure that prints nothing and just marks a point in the text where the
// test can look at or change the run.
void probeFamily(TKeyProcArray &procs)
{
    procs[keyREPPRINT].Start = printProbe;
}

QByteArray readAll(const QString &name)
{
    QFile file(name);
    // A file that cannot be opened gives a text of its own, so it is not mistaken for an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Plain copies of everything the tests compare. A field stays empty when the run had nothing for
// it, for example probe when no probe was passed.
struct Outcome
{
    bool done = false;
    QString messages;
    std::string probe; // what the case's probe read from the run at its end
    QStringList files; // the report list's first files
    std::string opened; // the reports' "opened" marks, 0 or 1 each
    std::string vars;
};

class OutputKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything below writes into this folder, so the test stops here if it could not be
        // made.
        ASSERT_TRUE(m_dir.isValid());
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
            RegisterFlowKeys, RegisterFileKeys, RegisterOutputKeys, probeFamily};
        // Kept in a member because run passes its address to RunReportByKey.
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
        g_seen = {};
        g_onPrint = nullptr;
    }
    void TearDown() override
    {
        // Services, expander and factory are set through free functions and outlive the fixture.
        // They are taken back here so that the next test does not call lambdas whose captured
        // locals are gone.
        SetBuildServices({});
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        g_onPrint = nullptr;
    }

    // Runs the text with "@" standing for the test's folder.
    Outcome run(QString text, const std::function<std::string(TRF &)> &probe = {})
    {
        // Replaces all "@" characters, so a test text cannot use one for anything else.
        text.replace(u'@', m_dir.path());
        Outcome outcome;
        std::unique_ptr<TReports> reports;
        // Each message is closed with "|", which lets a test check where a message ends, as in
        // "Done|".
        outcome.done = RunReportByKey(
            toAnsi(text), reports,
            [&outcome](const AnsiString &message) { outcome.messages += fromAnsi(message) + u'|'; },
            &m_procs,
            [&outcome, &probe](TRF &run) {
                // The probe is called for failed runs too; the tests for rejected values rely on
                // this to read what the run kept.
                if (probe)
                    outcome.probe = probe(run);
                for (int i = 0; i < run.Pars->Defs.Count(); ++i) {
                    const TDef &def = *run.Pars->Defs.GetItem(i);
                    // System variables are left out, so vars shows the ones the text itself made,
                    // in the form "T=after;".
                    if (def.VarKind != vkSystem)
                        outcome.vars += def.Name + '=' + def.Value + ';';
                }
            });
        // The list may not have been created, in which case files and opened stay empty.
        if (reports) {
            for (int i = 0; i < reports->Count(); ++i) {
                outcome.files.append(fromAnsi(reports->Item(i).Files.front()));
                outcome.opened += reports->Item(i).Copied ? '1' : '0';
            }
        }
        return outcome;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TKeyProcArray m_procs {};
};

TEST_F(OutputKeys, TheFamilyFillsItsRows)
{
    // Built from this one family instead of m_procs, so a procedure from another family cannot
    // hide a row left empty.
    const TKeyProcRegistration output[] = {RegisterOutputKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(output), OutputKeyRows()), std::vector<std::string>());
}

std::string text(const AnsiString &value)
{
    return fromAnsi(value).toStdString();
}

TEST_F(OutputKeys, TextOptions)
{
    // Turns a reader of the current part into a reader of the run. The inner lambda copies read
    // because it is stored in the table and called after this one has returned.
    const auto part = [](const std::function<std::string(TReportPart &)> &read) {
        return [read](TRF &run) { return read(CurPart(run)); };
    };
    // Casts to int so that flags, enumerations and sizes print alike. The results are joined
    // without a separator, so "01" below means two flags.
    const auto number = [](auto value) { return std::to_string(int(value)); };
    struct Case
    {
        const char16_t *text;
        std::function<std::string(TRF &)> probe;
        const char *expected;
    };
    // Font sizes are half points, and an exact half goes to the even number: 10.25 is 20.5 and
    // gives 20, 10.75 is 21.5 and gives 22, 11.25 is 22.5 and gives 22. Style letters add up, BIU
    // being 1 + 2 + 8 = 11. A count that is no number becomes 0, as in "-UNDERLINE x ~", while the
    // mask is still taken. -REPNEW puts the letter case back to 0.
    const Case cases[] = {
        {u"-UPPER", part([&](TReportPart &p) { return number(p.LetterCase); }), "1"},
        {u"-LOWER", part([&](TReportPart &p) { return number(p.LetterCase); }), "-1"},
        {u"-UPPER -REPNEW", part([&](TReportPart &p) { return number(p.LetterCase); }), "0"},
        {u"-ASCII", part([&](TReportPart &p) { return number(p.AsciiOutput); }), "1"},
        {u"-NOCOL", part([&](TReportPart &p) { return number(p.ColumnFormatting); }), "0"},
        {u"-STICK all",
            part([&](TReportPart &p) { return number(p.StickParts) + number(p.StickTail); }), "00"},
        {u"-STICK TAIL",
            part([&](TReportPart &p) { return number(p.StickParts) + number(p.StickTail); }), "01"},
        {u"-STICK TAIL -STICK x",
            part([&](TReportPart &p) { return number(p.StickParts) + number(p.StickTail); }), "11"},
        {u"-SEPSTR \" | \"", [](TRF &run) { return text(run.SepStr); }, " | "},
        {u"-UNDERLINE 3 =",
            part([&](TReportPart &p) { return number(p.UnderlineEvery) + text(p.UnderlineMask); }),
            "3="},
        {u"-UNDERLINE x ~",
            part([&](TReportPart &p) { return number(p.UnderlineEvery) + text(p.UnderlineMask); }),
            "0~"},
        {u"-DEFFONT Arial", [](TRF &run) { return text(run.FontName); }, "Arial"},
        {u"-DEFSIZE 10.5", [&](TRF &run) { return number(run.FontSize); }, "21"},
        {u"-DEFSIZE 10.25", [&](TRF &run) { return number(run.FontSize); }, "20"},
        {u"-DEFSIZE 10.75", [&](TRF &run) { return number(run.FontSize); }, "22"},
        {u"-DEFSIZE 11.25", [&](TRF &run) { return number(run.FontSize); }, "22"},
        {u"-DEFSTYLE BIU", [&](TRF &run) { return number(run.FontStyle); }, "11"},
        {u"-DEFSTYLE I", [&](TRF &run) { return number(run.FontStyle); }, "2"},
        {u"-CHARWIDTH normal", part([&](TReportPart &p) { return number(p.CharWidth); }), "148"},
        {u"-CHARWIDTH CONDENSED", part([&](TReportPart &p) { return number(p.CharWidth); }), "89"},
        // 3 mm are 170.08 twips
        {u"-CHARWIDTH 3", part([&](TReportPart &p) { return number(p.CharWidth); }), "170"},
        {u"-COPY 3 DOWN 5 TEXTFIRST a TEXTLAST b", part([&](TReportPart &p) {
             // "135101" reads: on 1, level 3, down 5, a first text, no text between, a last text.
             return number(p.CopyOn) + number(p.CopyLevel) + number(p.CopyDown)
                 + number(bool(p.CopyTextFirst)) + number(bool(p.CopyTextBetween))
                 + number(bool(p.CopyTextLast));
         }),
            "135101"},
        {u"-COPY 3 DOWN 5 TEXTFIRST a -COPY 1", part([&](TReportPart &p) {
             // A second -COPY starts afresh: the 5 and the first text are gone, and the distance
             // is 2.
             return number(p.CopyLevel) + number(p.CopyDown) + number(bool(p.CopyTextFirst));
         }),
            "120"},
        {u"-INTERFACE REPSHOWING Off", [&](TRF &run) { return number(run.ReportShowing); }, "0"},
        {u"-INTERFACE REPSHOWING maybe", [&](TRF &run) { return number(run.ReportShowing); }, "1"},
        {u"-INTERFACE PARAM c \"1=a|2=b\" -INTERFACE PARAM d x",
            [](TRF &run) {
                // A value may itself contain "=" and "|" and is stored whole. Both -INTERFACE keys
                // add to the same list, in the order given.
                const TInputParams &params = *BuildRun(run).Params;
                return text(
                    params.Item(0).Name + '=' + params.Item(0).Value + ';' + params.Item(1).Name);
            },
            "c=1=a|2=b;d"},
        {u"-FRAME f s t -FRAMECOVERNO F s2 t2 -FRAMECOVER g a b",
            [&](TRF &run) {
                // Names are stored in capitals, so "f" and "F" are one frame and the second
                // definition replaces the first. That leaves two entries, with "Fs2t201" being
                // name F, style s2, text t2 and the flags 0 and 1.
                TReportFrames &frames = BuildRun(run).Frames;
                std::string all;
                for (int i = 0; i < frames.Count(); ++i) {
                    const TReportFrame &f = frames.GetItem(i);
                    all += text(f.FrameName + f.FrameStyle + f.FrameText) + number(f.Legacy)
                        + number(f.CaretEscape) + ';';
                }
                return all;
            },
            "Fs2t201;Gab11;"},
        {u"-REPLACEREP onEmpty TEXT abc",
            [&](TRF &run) {
                const TReplacement &r = CurPart(run).Replacement;
                return number(BuildRun(run).ReplaceEmptyReport) + number(bool(r.Text))
                    + text(r.FrameName);
            },
            "11"},
        {u"-REPLACEREP other TEXT abc -REPLACEREP x",
            [&](TRF &run) {
                // The second -REPLACEREP has no TEXT, and it removes the one set before.
                return number(BuildRun(run).ReplaceEmptyReport)
                    + number(bool(CurPart(run).Replacement.Text));
            },
            "00"},
        {u"-APPEND", [&](TRF &run) { return number(run.AppendFile); }, "1"},
    };
    for (const Case &c : cases) {
        const Outcome outcome = run(QString::fromUtf16(c.text), c.probe);
        EXPECT_TRUE(outcome.done) << QString::fromUtf16(c.text).toStdString() << ": "
                                  << outcome.messages.toStdString();
        EXPECT_EQ(outcome.probe, c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

// A size whose half points no int holds ends the run with an error naming it and keeps the
// size it had; the largest that fits is taken.
TEST_F(OutputKeys, DefSizeBeyondTheHalfPointsRangeIsAnError)
{
    // The size is doubled before it is stored. 1073741823 gives 2147483646, which an int still
    // holds, while -2e9 would give -4e9. The first -DEFSIZE 10 supplies the 20 that must remain
    // after an error.
    const struct
    {
        const char *text;
        bool done;
        const char *size;
    } cases[] = {
        {"-DEFSIZE 10 -DEFSIZE 1e30", false, "20"},
        {"-DEFSIZE 10 -DEFSIZE -2e9", false, "20"},
        {"-DEFSIZE 1073741823", true, "2147483646"},
    };
    for (const auto &c : cases) {
        const Outcome outcome
            = run(QString::fromUtf8(c.text), [](TRF &rf) { return std::to_string(rf.FontSize); });
        EXPECT_EQ(outcome.done, c.done) << c.text << ": " << outcome.messages.toStdString();
        EXPECT_EQ(outcome.probe, c.size) << c.text;
        if (!c.done) {
            EXPECT_TRUE(outcome.messages.contains(QStringLiteral("не является размером шрифта")))
                << c.text << ": " << outcome.messages.toStdString();
        }
    }
}

// A character width whose twips no integer holds ends the run with an error naming it and
// keeps the width it had.
TEST_F(OutputKeys, CharWidthBeyondTheIntegersIsAnError)
{
    // A millimetre is about 56.69 twips, so -4e7 comes to about -2.27e9, below the smallest 32-bit
    // integer. The 170 is the width from the 3 before it.
    for (const char *text : {"-CHARWIDTH 3 -CHARWIDTH 1e30", "-CHARWIDTH 3 -CHARWIDTH -4e7"}) {
        const Outcome outcome = run(
            QString::fromUtf8(text), [](TRF &rf) { return std::to_string(CurPart(rf).CharWidth); });
        EXPECT_FALSE(outcome.done) << text;
        EXPECT_EQ(outcome.probe, "170") << text;
        EXPECT_TRUE(outcome.messages.contains(QStringLiteral("вне допустимого диапазона")))
            << text << ": " << outcome.messages.toStdString();
    }
}

TEST_F(OutputKeys, RepFormatAndTags)
{
    // Joins, in this order: format number, line break, the table, head, body and title tags, font
    // name and work unit. Two bars in a row therefore mean an empty tag.
    const auto tags = [](TRF &run) {
        TReportPart &p = CurPart(run);
        return std::to_string(run.RepFormat) + '|' + text(p.LineBreakText) + '|' + text(p.TableTag)
            + '|' + text(p.HeadTag) + '|' + text(p.BodyTag) + '|' + text(BuildRun(run).TitleTag)
            + '|' + text(run.FontName) + '|' + std::to_string(int(run.WorkUnit));
    };
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // With -TAG, "+" appends after a space and "=" replaces; another sign such as "?" or an
    // unknown tag name changes nothing and is no error. A later -REPFORMAT does not reset
    // everything: going from HTML to TEXT empties the line break, head and body tags, but the
    // table tag stays.
    const Case cases[] = {
        {"-REPFORMAT EXCEL",
            "6|<BR>|style=\"border:none\" cellspacing=0 cellpadding=0 BorderColor=Black||"
            "LeftMargin=0 TopMargin=0||Times|1"},
        {"-REPFORMAT html -TAG BODY + x -TAG title = T -TAG HEAD ? v -TAG OTHER = v",
            "4|<BR>|style=\"border:none\" border=1 cellspacing=0 cellpadding=0 "
            "BorderColor=Black||LeftMargin=0 TopMargin=0 x|T|Times|1"},
        {"-REPFORMAT RTF -TAG TABLE = t", "5|\\par |t||||Times|1"},
        {"-REPFORMAT FlatODS", "7|<BR>|||LeftMargin=0 TopMargin=0||Liberation Sans|1"},
        {"-REPFORMAT HTML -TAG HEAD = h -REPFORMAT TEXT",
            "3||style=\"border:none\" border=1 cellspacing=0 cellpadding=0 BorderColor=Black"
            "||||Times|0"},
    };
    for (const Case &c : cases) {
        const Outcome outcome = run(QString::fromUtf8(c.text), tags);
        EXPECT_TRUE(outcome.done) << c.text << ": " << outcome.messages.toStdString();
        EXPECT_EQ(outcome.probe, c.expected) << c.text;
    }
    // NONE, VORN and unknown words: TEXT, then error 18 with the word.
    for (const char *word : {"VORN", "none", "XLSX"}) {
        // HTML comes first so that the 3 of the text format must have been set by the rejected
        // word and is not left over from the start.
        const Outcome outcome
            = run(QStringLiteral("-REPFORMAT HTML -REPFORMAT %1").arg(QLatin1String(word)), tags);
        EXPECT_FALSE(outcome.done) << word;
        EXPECT_TRUE(outcome.messages.contains(
            QStringLiteral("Не верно задан формат отчета: %1").arg(QLatin1String(word))))
            << outcome.messages.toStdString();
        // The start "3||" checks the format number and the emptied line break.
        EXPECT_EQ(outcome.probe.substr(0, 3), "3||") << word;
    }
}

// The default font is number 0 of the RTF font table from the moment the format is chosen, so a
// span written before the document's font table is numbered after it.
TEST_F(OutputKeys, TheDefaultFontIsRtfFontZeroBeforeAnySpan)
{
    // Asks the run's own output for its font table after the text has been written, so the numbers
    // can be compared with those in the file.
    const auto fontTable = [](TRF &run) {
        AnsiString table;
        OutputOf(run)->RtfFonts.RtfFontTable(table);
        return text(table);
    };
    const Outcome outcome = run(
        QStringLiteral("-REPFORMAT RTF -SAVETOFILE @/s.rtf \"[F 'Arial' B;x][F 'Times' I;y]\""),
        fontTable);
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // Arial is used first but gets number 1, and Times, the default font, gets 0 although its span
    // comes second.
    EXPECT_EQ(readAll(path(QStringLiteral("s.rtf"))), "{\\b\\f1 x}{\\i\\f0 y}");
    const std::string front = "{\\fonttbl\\f0 Times;\\f1 Arial;";
    EXPECT_EQ(outcome.probe.substr(0, front.size()), front);
}

TEST_F(OutputKeys, SeparatorsTakeTheFirstCharacterForTheRunOnly)
{
    // The settings are shared by the whole process, so their values are noted first, both for the
    // empty arguments and for the check that the run put them back.
    const TFormatSettings before = formatSettings();
    struct Case
    {
        const char16_t *text;
        QChar decimal;
        QChar thousand;
    };
    // Of "'x" the apostrophe alone is used. An empty argument leaves the separator as it was.
    const Case cases[] = {
        {u"-SEPARATORDECIMAL . -SEPARATORTHOUSAND \"'x\" -REPPRINT", u'.', u'\''},
        // one byte of code page 1251: A0 is the no-break space
        {u"-SEPARATORTHOUSAND \u00A0 -SEPARATORDECIMAL \u0431 -REPPRINT", QChar(0x0431),
            QChar(0x00A0)},
        {u"-SEPARATORDECIMAL \"\" -SEPARATORTHOUSAND \"\" -REPPRINT", before.DecimalSeparator,
            before.ThousandSeparator},
    };
    for (const Case &c : cases) {
        const Outcome outcome = run(QString::fromUtf16(c.text));
        EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
        // Values seen by the probe during the run; all three texts end in -REPPRINT, so none of
        // them reads the values of the case before.
        EXPECT_EQ(g_seen.decimal, c.decimal) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(g_seen.thousand, c.thousand) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(formatSettings().DecimalSeparator, before.DecimalSeparator);
        EXPECT_EQ(formatSettings().ThousandSeparator, before.ThousandSeparator);
    }
}

TEST_F(OutputKeys, FileAndSample)
{
    // Numbered names in a folder made for them; the report list names each file.
    Outcome outcome = run(QStringLiteral("-FILE @/OUT/x??.txt -SAMPLE abc"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // Two question marks stand for two digits, so the first free number is written 01.
    EXPECT_EQ(outcome.files, QStringList {path(QStringLiteral("OUT/x01.txt"))});
    EXPECT_EQ(readAll(path(QStringLiteral("OUT/x01.txt"))), "abc");
    outcome = run(QStringLiteral("-FILE @/OUT/x??.txt -SAMPLE abc"));
    // The same text run again finds x01.txt in place and moves on to the next number.
    EXPECT_EQ(outcome.files, QStringList {path(QStringLiteral("OUT/x02.txt"))});

    // Without APPEND each SAMPLE replaces the file, with it the texts follow each other.
    outcome = run(QStringLiteral("-FILE @/s.txt -SAMPLE abc -SAMPLE def"));
    EXPECT_EQ(readAll(path(QStringLiteral("s.txt"))), "def");
    outcome = run(QStringLiteral("-FILE @/s.txt -APPEND -SAMPLE abc -SAMPLE \"d e\""));
    // The file still holds "def" from the run before, and -APPEND keeps it: "def" + "abc" + "d e".
    EXPECT_EQ(readAll(path(QStringLiteral("s.txt"))), "defabcd e");
    // Two samples written to one file give a single entry in the report list.
    EXPECT_EQ(outcome.files, QStringList {path(QStringLiteral("s.txt"))});

    // A frame of that name becomes the report instead of a file.
    outcome = run(QStringLiteral("-FILE @/f.txt -FRAME Fr s t -SAMPLE fr"), [](TRF &run) {
        return std::to_string(BuildRun(run).SampleAsFrame)
            + text(CurPart(run).Replacement.FrameName);
    });
    // The leading 1 is the SampleAsFrame flag. The frame was defined as "Fr" and found as "fr", so
    // case does not matter, and the name is kept as -SAMPLE wrote it.
    EXPECT_EQ(outcome.probe, "1fr");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("f.txt"))));
    EXPECT_TRUE(outcome.files.isEmpty());

    // The run variable "RepFile" names the file chosen.
    outcome = run(QStringLiteral("-FILE @/v?.txt -SAMPLE a"),
        [](TRF &run) { return text(run.Pars->Defs.GetVar("RepFile")); });
    EXPECT_EQ(QString::fromStdString(outcome.probe), path(QStringLiteral("v1.txt")));

    // FILE after the report has its companion folder is ignored.
    g_onPrint = [](TRF &run) { MakeFilesFolder(run); };
    outcome
        = run(QStringLiteral("-FILE @/c.txt -SAMPLE a -REPPRINT -FILE @/other.txt"), [](TRF &run) {
              AnsiString name;
              // The name is kept as a format, so it has to be applied to get the text. It must
              // still give c.txt, although a second -FILE followed.
              BuildRun(run).FileNameFormat->Apply(name, 10, 10, 10, false, -1);
              return text(name);
          });
    EXPECT_EQ(QString::fromStdString(outcome.probe), path(QStringLiteral("c.txt")));
    // The folder takes the report's name with the extension replaced by "files".
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("c.files"))).isDir());
}

TEST_F(OutputKeys, OnSampleActsOnlyForSampleReports)
{
    // Not a sample run: nothing written, the run goes on.
    Outcome outcome = run(QStringLiteral("-FILE @/o.txt -ONSAMPLE abc -LET T after"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.txt"))));
    // The variable set after -ONSAMPLE shows that the rest of the text was carried out.
    EXPECT_EQ(outcome.vars, "T=after;");

    // A sample run writes the text and stops, unless NOEXIT.
    outcome
        = run(QStringLiteral("-LET SampleReport true -FILE @/o.txt -ONSAMPLE abc -LET T after"));
    EXPECT_EQ(readAll(path(QStringLiteral("o.txt"))), "abc");
    // T is missing because the run ended at -ONSAMPLE. The case below has NOEXIT, and there T is
    // set again; "true" and "TRUE" work alike.
    EXPECT_EQ(outcome.vars, "SampleReport=true;");
    outcome = run(
        QStringLiteral("-LET SampleReport TRUE -FILE @/o.txt -ONSAMPLE xyz NOEXIT -LET T after"));
    EXPECT_EQ(readAll(path(QStringLiteral("o.txt"))), "xyz");
    EXPECT_EQ(outcome.vars, "SampleReport=TRUE;T=after;");
}

TEST_F(OutputKeys, RepNewStartsASecondReport)
{
    const Outcome outcome = run(
        QStringLiteral("-FILE @/n?.txt -SAMPLE one -REPNEW -FILE @/n?.txt -UPPER -SAMPLE two"),
        [](TRF &run) { return std::to_string(BuildRun(run).Parts.Count()); });
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // Both reports use the same pattern. The first file already exists when the second name is
    // chosen, so the numbers differ.
    EXPECT_EQ(outcome.files,
        QStringList({path(QStringLiteral("n1.txt")), path(QStringLiteral("n2.txt"))}));
    EXPECT_EQ(readAll(path(QStringLiteral("n2.txt"))), "two");
    // Without ContinueParts a new report does not add a part, so the count stays at one.
    EXPECT_EQ(outcome.probe, "1");
}

TEST_F(OutputKeys, RepNewReleasesOrContinuesThePart)
{
    std::vector<std::string> calls;
    // Parts are logged by their index in the run, which shows which part a service was called for.
    const auto partNumber = [](TRF &run, TReportPart &part) {
        return std::to_string(BuildRun(run).Parts.IndexOf(&part));
    };
    // The services are filled in by position: here the second is called to prepare a part and the
    // third to release it. The entries left null are not needed for these texts.
    SetBuildServices({
        nullptr,
        [&](TRF &run, TReportPart &part) { calls.push_back("prepare " + partNumber(run, part)); },
        [&](TRF &run, TReportPart &part) { calls.push_back("release " + partNumber(run, part)); },
        nullptr,
        nullptr,
    });
    const auto parts = [](TRF &run) {
        TBuildRun &state = BuildRun(run);
        return std::to_string(state.Parts.Count()) + " current "
            + std::to_string(state.Parts.IndexOf(state.CurPart)) + " continue "
            + std::to_string(run.ContinueParts);
    };
    // A new report: the data sets of the part are released unless NOCLOSE.
    Outcome outcome = run(QStringLiteral("-REPNEW -REPNEW NOCLOSE -REPNEW"), parts);
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // Three -REPNEW keys but two releases, because the middle one has NOCLOSE. It is part 0 both
    // times, since the same part is used again.
    EXPECT_EQ(calls, std::vector<std::string>({"release 0", "release 0"}));
    EXPECT_EQ(outcome.probe, "1 current 0 continue 0");

    // The next part of the same report: the finished part is prepared, a new one is current;
    // a new report afterwards keeps only the current part.
    calls.clear();
    // Sets the flag that makes the following -REPNEW continue the report with another part instead
    // of starting a new one.
    g_onPrint = [](TRF &run) { run.ContinueParts = true; };
    outcome = run(QStringLiteral("-UPPER -REPPRINT -REPNEW"), parts);
    EXPECT_EQ(calls, std::vector<std::string>({"prepare 0"}));
    // The flag is back to 0, so one request to continue serves one -REPNEW.
    EXPECT_EQ(outcome.probe, "2 current 1 continue 0");
    calls.clear();
    outcome
        = run(QStringLiteral("-REPPRINT -REPNEW -REPPRINT -REPNEW -REPNEW NOCLOSE"), [&](TRF &run) {
              return parts(run) + " case " + std::to_string(int(CurPart(run).LetterCase));
          });
    // Each -REPPRINT asks for one more part, and the -REPNEW after it prepares the finished one.
    // The last -REPNEW has no such request; it goes back to a single part, and NOCLOSE keeps a
    // release out of the log.
    EXPECT_EQ(calls, std::vector<std::string>({"prepare 0", "prepare 1"}));
    EXPECT_EQ(outcome.probe, "1 current 0 continue 0 case 0");
}

TEST_F(OutputKeys, RepBuildHandsThePartToTheBuildAndAlwaysCleansUp)
{
    // Without the build the key says so.
    Outcome outcome = run(QStringLiteral("-REPBUILD"));
    // No services are set at this point, and the key must fail with a message instead of calling
    // an empty function.
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("BuildReport")))
        << outcome.messages.toStdString();

    std::vector<std::string> calls;
    bool fail = false;
    // By position, the first service is the build and the fourth frees the progress display. Both
    // write to one log, which makes their order visible.
    SetBuildServices({
        [&](TRF &run) {
            calls.push_back("build last=" + std::to_string(CurPart(run).IsLastPart)
                + " continue=" + std::to_string(run.ContinueNext));
            // Switched on later in the test, so the same services serve the good and the failing
            // build.
            if (fail)
                throw EInOutError(QStringLiteral("disk full"), 28);
        },
        nullptr,
        nullptr,
        [&](TRF &) { calls.push_back("progress freed"); },
        nullptr,
    });
    const auto continueParts = [](TRF &run) { return std::to_string(run.ContinueParts); };
    outcome = run(QStringLiteral("-REPBUILD -REPBUILD NOLAST -REPBUILD CONTINUED yes "
                                 "-REPBUILD CONTINUED no"),
        continueParts);
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // NOLAST and "CONTINUED yes" have the same effect, last=0 with continue=1, and "CONTINUED no"
    // is the same as giving no word. The progress entry follows each build directly.
    EXPECT_EQ(calls,
        std::vector<std::string>({"build last=1 continue=0", "progress freed",
            "build last=0 continue=1", "progress freed", "build last=0 continue=1",
            "progress freed", "build last=1 continue=0", "progress freed"}));

    // The OK text after a build when every message is shown.
    outcome = run(QStringLiteral("-SHOWING ALL -ONOK Done -REPBUILD"));
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\rDone|")))
        << outcome.messages.toStdString();

    // A failing build still frees the progress frame and ends the key with its error.
    calls.clear();
    fail = true;
    outcome = run(QStringLiteral("-REPBUILD"), continueParts);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("disk full")))
        << outcome.messages.toStdString();
    // The progress entry is there although the build threw, so the clean-up does not depend on
    // success.
    EXPECT_EQ(calls, std::vector<std::string>({"build last=1 continue=0", "progress freed"}));
    EXPECT_EQ(outcome.probe, "0");
}

TEST_F(OutputKeys, RepOpenAsksTheCallerAndOpensThroughTheDesktop)
{
    QStringList opened;
    // Stands in for the desktop while it is in scope: it records the file and reports success, and
    // no program is started.
    const ScopedDocumentOpener recorder([&opened](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    bool allow = true;
    QStringList asked;
    // RepOpener can be set once the run exists, so the texts have -REPPRINT first, ahead of
    // -REPOPEN.
    g_onPrint = [&](TRF &run) {
        run.RepOpener = [&](const AnsiString &name, bool &open) {
            asked.append(fromAnsi(name));
            // The caller's answer goes back through the reference; allow is read at the time of
            // the question, so the test can change it between runs.
            open = allow;
        };
    };
    Outcome outcome = run(QStringLiteral("-REPPRINT -FILE @/o.txt -SAMPLE a -REPOPEN"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(asked, QStringList {path(QStringLiteral("o.txt"))});
    EXPECT_EQ(opened, QStringList {path(QStringLiteral("o.txt"))});
    // The mark is set after a successful opening. In the refused case below the report is still
    // listed, but with 0.
    EXPECT_EQ(outcome.opened, "1");

    // Refused by the caller: nothing opened, no mark.
    allow = false;
    opened.clear();
    outcome = run(QStringLiteral("-REPPRINT -FILE @/o.txt -SAMPLE a -REPOPEN"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(outcome.opened, "0");

    // No file yet, or a format without a document: not even asked.
    allow = true;
    asked.clear();
    outcome = run(QStringLiteral("-REPPRINT -REPOPEN"));
    outcome
        = run(QStringLiteral("-REPPRINT -FILE @/o.txt -SAMPLE a -REPFORMAT EXCEL -REPFORMAT VORN"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OutputKeys, RepDelDeletesTheChosenReports)
{
    struct Case
    {
        const char *which;
        const char *kept; // one letter per report: k kept, d deleted
    };
    // The third report is the current one when -REPDEL runs. AllBefore therefore removes the first
    // two, and a number counts from 1. Numbers outside 1 to 3 and unknown words delete nothing and
    // are not errors, as the run must still succeed.
    const Case cases[] = {
        {"Current", "kkd"},
        {"All", "ddd"},
        {"AllBefore", "ddk"},
        {"2", "kdk"},
        {"0", "kkk"},
        {"4", "kkk"},
        {"junk", "kkk"},
    };
    for (const Case &c : cases) {
        // The names take the first free number, so files left from the case before would shift d1
        // to d3 and spoil the check.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        const Outcome outcome = run(QStringLiteral("-FILE @/d?.txt -SAMPLE a -REPNEW "
                                                   "-FILE @/d?.txt -SAMPLE b -REPNEW "
                                                   "-FILE @/d?.txt -SAMPLE c -REPDEL %1")
                                        .arg(QLatin1String(c.which)));
        EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
        std::string states;
        // Builds one letter per report in numerical order; "kdk" means that just the second file
        // is gone.
        for (int i = 1; i <= 3; ++i)
            states += QFileInfo::exists(path(QStringLiteral("d%1.txt").arg(i))) ? 'k' : 'd';
        EXPECT_EQ(states, c.kept) << c.which;
    }
    // AllBefore with one report deletes nothing.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(path(name));
    run(QStringLiteral("-FILE @/one.txt -SAMPLE a -REPDEL AllBefore"));
    // The only report is the current one, so there is nothing before it to delete.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("one.txt"))));
}

} // namespace outkeystest
