#include "compprep_fixture.h"
#include "env/scriptregistration.h"
#include "platform/classes/tlist.h"
#include "script/declarations/teventpackage.h"
#include "script/events/ty.h"
#include "script/hosting/tyeventpackage.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

namespace kiv::hostingtest {
namespace {

// A stored script text of the corpus with its expectations in the comment lines that open it
// (blanked before the text is parsed, so that they keep the line numbers but nothing in them is
// read as script):
//   //= item    one parsed item as dumpScript writes it, in order (lines counted from 0)
//   //! no parent  build it with no parent (the tree below is then the application's)
//   //> line    one line of what building it under a parent "Parent" gives: "box: " + every
//               message shown, "note: " + every Note of the code, "error on line N" when the
//               build failed, "freed: " + the names freed after the run, then the parent and
//               every component left under it by path ("Parent/Box: TScriptTestBox 5 'text'")
struct CorpusText
{
    QStringList lines;
    QStringList items;
    QStringList outcome;
    bool noParent = false;
};

const QString &corpusDir()
{
    static const QString dir = kivtest::besideExecutable(KIV_SCRIPT_CORPUS) + u"/scripttexts"_s;
    return dir;
}

CorpusText readCorpusText(const QString &fileName)
{
    CorpusText text;
    QFile file(corpusDir() + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    text.lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!text.lines.isEmpty() && text.lines.back().isEmpty())
        text.lines.removeLast();
    for (QString &line : text.lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.startsWith(u"//"_s))
            break;
        if (line.startsWith(u"//= "_s))
            text.items << line.mid(4);
        else if (line.startsWith(u"//> "_s))
            text.outcome << line.mid(4);
        else if (line == u"//! no parent"_s)
            text.noParent = true;
        line.clear();
    }
    return text;
}

std::vector<std::string> corpusTexts()
{
    std::vector<std::string> names;
    for (const QString &name : QDir(corpusDir()).entryList({u"*.kst"_s}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// The component and those it owns by path, leaving out the site classes and event adapters the
// preparation adds.
void dumpTree(TComponent *component, const QString &path, QStringList &out)
{
    const QString name = path + (component->Name().isEmpty() ? u"?"_s : component->Name());
    QString line = name + u": "_s + component->ClassName();
    if (auto *box = dynamic_cast<TScriptTestBox *>(component))
        line += u" %1 '%2'"_s.arg(box->m_number).arg(box->m_text);
    out << line;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent *owned = component->Components(i);
        if (!dynamic_cast<TCls *>(owned) && !dynamic_cast<TEventPackage *>(owned))
            dumpTree(owned, name + u'/', out);
    }
}

class ScriptTextCorpus : public PreparationTest, public testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        RegisterClasses<TY, TYEventPackage>();
        RegisterEventPackage(TYEventPackage::classInfo());
        TScriptTestBox::freeLog = &freed;
    }
    void TearDown() override
    {
        TScriptTestBox::freeLog = nullptr;
        PreparationTest::TearDown();
    }

    QStringList freed;
};

TEST_P(ScriptTextCorpus, ParsesAndBuildsAsItsHeaderSays)
{
    const CorpusText text = readCorpusText(QString::fromStdString(GetParam()));
    ASSERT_FALSE(text.lines.isEmpty());
    ASSERT_FALSE(text.items.isEmpty() && text.outcome.isEmpty()) << "a text without expectations";

    TKIVCustomScript *script = load(TNamingScript::Create(app), text.lines);
    EXPECT_EQ(dumpScript(script), text.items);

    auto *parent = TScriptTestBox::Create(owner());
    parent->SetName(u"Parent"_s);
    TComponent *const built = text.noParent ? nullptr : parent;
    EXPECT_EQ(script->Execute(built), built);
    QStringList outcome;
    for (const QString &box : boxes())
        outcome << u"box: "_s + box;
    for (const QString &note : notes())
        outcome << u"note: "_s + note;
    if (ScriptBuild().ErrorFlag)
        outcome << u"error on line %1"_s.arg(ScriptBuild().LineCounter);
    if (!freed.isEmpty())
        outcome << u"freed: "_s + freed.join(u", "_s);
    dumpTree(built ? built : app, QString(), outcome);
    EXPECT_EQ(outcome, text.outcome) << outcome.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextCorpus, testing::ValuesIn(corpusTexts()),
    [](const testing::TestParamInfo<std::string> &text) {
        return text.param.substr(0, text.param.find('.'));
    });

TEST(ScriptTextCorpusFiles, TheCorpusIsThere)
{
    EXPECT_GE(corpusTexts().size(), 5U);
}

} // namespace
} // namespace kiv::hostingtest
