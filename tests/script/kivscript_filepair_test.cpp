/*
 * Writes a form file and a code file side by side in a temporary folder, then checks how the pair
 * is read and built. The form goes through text-to-resource conversion, while the code is stored
 * as plain UTF-8. Tests look first at the script lines from ReadFilePairLines, then at what
 * BuildFilePair does to a live component: its fields, child, event, notes and message boxes.
 */
#include "compprep_fixture.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/streamfile.h"
#include "platform/core/streamstring.h"
#include "script/app/filepair.h"

#include <QFile>
#include <QTemporaryDir>

namespace kiv::hostingtest {
namespace {

const QString kFormText = u"object Target: TScriptTestBox\n"
                          "  Number = 4\n"
                          "  AfterReadComponent = Готово\n"
                          "  object Part: TScriptTestBox\n"
                          "    Text = 'p'\n"
                          "  end\n"
                          "end\n"_s;

// The handler is the last line before "end.": a pair whose end marker overwrote the last code
// line would lose it.
const QString kCodeText = u"unit Target;\n"
                          "interface\n"
                          "Implementation\n"
                          "procedure TФорма.Готово(Sender: TObject); begin Note('готово') end;\n"
                          "END.\n"
                          "procedure TФорма.After; begin end;\n"_s;

// Each test gets a new fixture object, so files and target values don't carry over from one test
// to the next.
class KivScriptFilePair : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        target = TScriptTestBox::Create(owner());
        target->SetName(u"Target"_s);
        // Kept without a suffix: the helpers append .DFM or .PAS, and the functions under test
        // take the bare path.
        base = folder.filePath(u"Target"_s);
    }
    void writeForm(const QString &text)
    {
        TStringStream input(text);
        TFileStream output(base + u".DFM"_s, fmCreate);
        ObjectTextToResource(&input, &output);
    }
    // ASSERT_TRUE returns from this helper only, so it must stay void and the test goes on after a
    // failed open. A second call truncates the file and replaces its text; the local QFile closes
    // it on return.
    void writeFile(const QString &suffix, const QString &text)
    {
        QFile file(base + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QStringList pairLines()
    {
        TStringList lines;
        // The marker keeps a refused pair apart from one that yields an empty list.
        if (!ReadFilePairLines(base, &lines))
            return {u"<none>"_s};
        QStringList out;
        for (int i = 0; i < lines.Count(); ++i)
            out << lines.Get(i).trimmed();
        return out;
    }

    QTemporaryDir folder;
    QString base;
    TScriptTestBox *target = nullptr;
};

TEST_F(KivScriptFilePair, TheFormAndItsCodeBuildIntoTheComponent)
{
    writeForm(kFormText);
    writeFile(u".PAS"_s, kCodeText);
    // The root's object line becomes ".:" and its end is dropped, while the nested Part keeps
    // both. The code between "Implementation" and "END." follows, framed by "::::". Both markers
    // match in mixed case, and After is left out because it stands past "END.".
    EXPECT_EQ(pairLines(),
        (QStringList {u".:"_s, u"Number = 4"_s, u"AfterReadComponent = Готово"_s,
            u"object Part: TScriptTestBox"_s, u"Text = 'p'"_s, u"end"_s, u"::::"_s,
            u"procedure TФорма.Готово(Sender: TObject); begin Note('готово') end;"_s, u"::::"_s}));
    EXPECT_EQ(BuildFilePair(app, target, base), target);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(target->m_number, 4);
    auto *part = dynamic_cast<TScriptTestBox *>(target->FindComponent(u"Part"_s));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->m_text, u"p"_s);
    // The handler compiled and bound to the component's own event, which the build called.
    EXPECT_EQ(notes(), QStringList {u"готово"_s});
    ASSERT_TRUE(bool(target->AfterReadComponent));
    target->AfterReadComponent(target);
    EXPECT_EQ(notes(), (QStringList {u"готово"_s, u"готово"_s}));
}

TEST_F(KivScriptFilePair, CodeAloneOrAFormWithoutCode)
{
    writeFile(u".PAS"_s, kCodeText);
    EXPECT_EQ(pairLines(),
        (QStringList {u".:"_s, u"::::"_s,
            u"procedure TФорма.Готово(Sender: TObject); begin Note('готово') end;"_s, u"::::"_s}));
    writeForm(u"object Target: TScriptTestBox\n  Number = 6\nend\n"_s);
    // With a form present, code lacking an implementation section is accepted and leaves just an
    // empty line. The same code without a form is refused in the next test.
    writeFile(u".PAS"_s, u"unit Target;\ninterface\nend.\n"_s);
    EXPECT_EQ(pairLines(), (QStringList {u".:"_s, u"Number = 6"_s, u""_s}));
    EXPECT_EQ(BuildFilePair(app, target, base), target);
    EXPECT_EQ(target->m_number, 6);
}

TEST_F(KivScriptFilePair, BadPairsBuildNothingAndShowNothing)
{
    struct Row
    {
        const char *title;
        QString dfm; // written as is, no resource header; empty: no file
        QString pas; // empty: no file
    } rows[] = {
        {"no files", {}, {}},
        {"a form file without resource header", kFormText, kCodeText},
        {"code without implementation", {}, u"unit Target;\ninterface\nend.\n"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        // The rows share one folder, so files left by the previous row must go first.
        QFile::remove(base + u".DFM"_s);
        QFile::remove(base + u".PAS"_s);
        if (!row.dfm.isEmpty())
            writeFile(u".DFM"_s, row.dfm);
        if (!row.pas.isEmpty())
            writeFile(u".PAS"_s, row.pas);
        EXPECT_EQ(pairLines(), QStringList {u"<none>"_s});
        EXPECT_EQ(BuildFilePair(app, target, base), nullptr);
        EXPECT_EQ(target->m_number, 0);
        EXPECT_TRUE(notes().isEmpty());
        EXPECT_TRUE(boxes().isEmpty());
    }
}

} // namespace
} // namespace kiv::hostingtest
