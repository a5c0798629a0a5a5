/*
 * Runs script texts through LoadLines and checks both the rewritten line list and the items parsed
 * from it. The walk changes the list in place: it replaces old class names, comments out lines
 * excluded by conditions and inserts included texts. Includes come from an in-memory map through a
 * reader callback that also records each requested name, so tests can check which includes were
 * read and in what order.
 */
#include "compbuild_fixture.h"
#include "foundation/kivlog.h"
#include "script/app/tkivscript.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tcls.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace kiv::hostingtest {
namespace {

// Stored texts rewritten before parsing: the parsed items show what the parser saw.
class KivScriptText : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        // Gives {$IFDEF RootMember} something to find. The class registered next does the same for
        // conditions of the form TScriptTestBox.Member.
        RootCls()->AddProc(u"RootMember"_s, &noop, {});
        RegisterNativeClass(TScriptTestBox::classInfo());
    }
    static void noop(Variant &, TObject *, Variant *, int) { }

    TKIVScript *script()
    {
        auto *s = TKIVScript::Create(app);
        // The name is recorded before the lookup, so unknown includes show up in reads too and get
        // an empty text. Map keys match by exact case.
        s->SetIncludeReader([this](const QString &name) {
            reads << name;
            const auto found = stored.find(name);
            return found != stored.end() ? found->second : QString();
        });
        return s;
    }
    // The lines as the walk left them and the items parsed from them.
    QStringList run(const QStringList &lines, QStringList *walked = nullptr)
    {
        TStringList list;
        list.AddStrings(lines);
        TKIVScript *s = script();
        load(s, {}); // owned by the fixture
        s->LoadLines(&list);
        if (walked)
            for (int i = 0; i < list.Count(); ++i)
                *walked << list.Get(i);
        // In a dumped item the leading number is its position among the items and the last field
        // is its line index in the walked list. For example, "1:.;;OuterBox;;;;;;2" is the second
        // item, starting at index 2. Body lines are joined with "/".
        return dumpScript(s);
    }

    std::map<QString, QString> stored;
    QStringList reads;
};

TEST_F(KivScriptText, RewritesOldClassNamesAndDropsNullableAttributes)
{
    struct Row
    {
        const char *title;
        QString line;
        QString parsed; // the first item, empty when nothing is parsed
    } rows[] = {
        {"old stored-procedure list", u"!  tkivadosplist  "_s, u"0:!;;TKIVZeosSPList;;;;;;0"_s},
        {"query class, any case", u".Q:TadoQuery"_s, u"0:.;;Q;;TZQuery;;;;0"_s},
        {"null value becomes a comment", u"Value = NULL"_s, {}},
        {"nullable attributes dropped", u"Attributes = [paNullable]"_s, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        QStringList walked;
        const QStringList items = run({row.line}, &walked);
        if (row.parsed.isEmpty())
            EXPECT_TRUE(items.isEmpty()) << items.join(u'|').toStdString();
        else
            EXPECT_EQ(items.value(0), row.parsed);
    }
    QStringList walked;
    run({u"  x: TADOQuery; y: TKIVADOSPList; Value = null"_s}, &walked);
    // Class names are replaced anywhere in the line and outer spaces are trimmed. The "//" goes
    // directly before "Value", so the declarations ahead of it stay active.
    EXPECT_EQ(walked, QStringList {u"x: TZQuery; y: TKIVZeosSPList; //Value = null"_s});
}

// A plain condition is looked up among the root members, a dotted one among the members of the
// named class, inherited ones included. An unknown class counts as a failed condition, not an
// error.
TEST_F(KivScriptText, ConditionalBlocksCommentTheLinesLeftOut)
{
    struct Row
    {
        const char *title;
        QString condition;
        bool withElse;
        QStringList expected; // the two (or one) body lines after the walk
    } rows[] = {
        {"root member, with else", u"RootMember"_s, true, {u"A = 1"_s, u"// B = 2"_s}},
        {"missing root member, with else", u"Nothing"_s, true, {u"// A = 1"_s, u"B = 2"_s}},
        {"own member of a class", u"TScriptTestBox.Number"_s, true, {u"A = 1"_s, u"// B = 2"_s}},
        {"inherited member of a class", u"TScriptTestBox.Name"_s, true,
            {u"A = 1"_s, u"// B = 2"_s}},
        {"unknown class", u"TNoSuchClass.Name"_s, true, {u"// A = 1"_s, u"B = 2"_s}},
        {"holds, no else", u"RootMember"_s, false, {u"A = 1"_s}},
        {"fails, no else", u"Nothing"_s, false, {u"// A = 1"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        QStringList lines {u"{$IFDEF "_s + row.condition + u"}"_s, u"A = 1"_s};
        if (row.withElse)
            lines << u"{$ELSE}"_s << u"B = 2"_s;
        lines << u"{$ENDIF}"_s << u"C = 3"_s;
        QStringList walked;
        run(lines, &walked);
        // Excluded lines are commented, not removed, so indexes hold: 0 is {$IFDEF}, 1 is "A = 1",
        // 2 is {$ELSE} and 3 is "B = 2".
        QStringList body {walked.value(1)};
        if (row.withElse)
            body << walked.value(3);
        EXPECT_EQ(body, row.expected);
        EXPECT_EQ(walked.first(), lines.first()); // directives stay
        EXPECT_EQ(walked.last(), u"C = 3"_s); // after the block: untouched
    }
    // Without {$ENDIF} the block runs to the end.
    QStringList walked;
    run({u"{$IFDEF Nothing}"_s, u"A = 1"_s, u"B = 2"_s}, &walked);
    EXPECT_EQ(walked.mid(1), (QStringList {u"// A = 1"_s, u"// B = 2"_s}));
}

TEST_F(KivScriptText, IncludesAreInsertedAndWalkedInPlace)
{
    // The two stored texts use different line endings, and both must split into lines.
    stored[u"Inner"_s] = u".InnerBox\r\nNumber = 2"_s;
    stored[u"Outer"_s] = u".OuterBox\n..Inner\nText = 'o'"_s;
    QStringList walked;
    const QStringList items
        = run({u".Main"_s, u"..Outer"_s, u"Number = 9"_s, u"..Unknown"_s}, &walked);
    // Inner is read before Unknown because inserted lines are walked before the rest of the outer
    // list. Each include line stays in the list with its text placed after it; Unknown adds
    // nothing.
    EXPECT_EQ(reads, (QStringList {u"Outer"_s, u"Inner"_s, u"Unknown"_s}));
    EXPECT_EQ(walked,
        (QStringList {u".Main"_s, u"..Outer"_s, u".OuterBox"_s, u"..Inner"_s, u".InnerBox"_s,
            u"Number = 2"_s, u"Text = 'o'"_s, u"Number = 9"_s, u"..Unknown"_s}));
    // Each item starts at its own line of the walked list; lines after an include's end go
    // to the descriptor the include left current.
    EXPECT_EQ(items,
        (QStringList {u"0:.;;Main;;;;;;0"_s, u"1:.;;OuterBox;;;;;;2"_s,
            u"2:.;;InnerBox;;;Number = 2/Text = 'o'/Number = 9;;;4"_s}));
}

TEST_F(KivScriptText, IncludesInsideBraceCommentsAreNotRead)
{
    stored[u"Inner"_s] = u".InnerBox"_s;
    const QStringList items = run({u".Main {"_s, u"..Inner"_s, u"}"_s});
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_EQ(items, QStringList {u"0:.;;Main;;;;;;0"_s});
}

TEST_F(KivScriptText, AnIncludeCycleIsSkippedAndLogged)
{
    // Declaration order matters: locals are destroyed in reverse, so scopedLog goes before the log
    // it refers to, and log before the folder its lambda captures.
    QTemporaryDir folder;
    DiagnosticLog log([&folder] { return folder.path(); });
    ScopedDiagnosticLog scopedLog(log);
    stored[u"A"_s] = u".BoxA\n..B"_s;
    stored[u"B"_s] = u".BoxB\n..a\n..C"_s;
    stored[u"C"_s] = u".BoxC"_s;
    QStringList walked;
    const QStringList items = run({u"..A"_s, u"..C"_s}, &walked);
    // "a" closes the chain A -> B -> a and is skipped; C may be included twice, never nested.
    EXPECT_EQ(reads, (QStringList {u"A"_s, u"B"_s, u"C"_s, u"C"_s}));
    // BoxA, BoxB and BoxC twice. The names are compared without regard to case, and "a" is stopped
    // before the reader is called, so it is missing from reads, yet B still goes on to its "..C"
    // line.
    EXPECT_EQ(items.size(), 4);
    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"A -> B -> a"_s)) << text.toStdString();
    EXPECT_EQ(text.count(u"cycle"_s), 1);
}

} // namespace
} // namespace kiv::hostingtest
