/*
 * Checks how a TrParams object turns program arguments and KIV.INI into named parameters,
 * published script constants and settings. The fixture gives each test a temporary tree with bin
 * and work folders, makes work the current one and passes bin/kivb as the program path. A test
 * sets arguments with start(), writes KIV.INI if it needs one and then calls create(), because
 * constants are published and settings read during construction. Constants arrive through a
 * process-wide hook that appends to m_published.
 */
#include "foundation/kivparam.h"
#include "platform/classes/supports.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/varianttesting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

struct Published
{
    QString name;
    QString value;
    QString caption;
    // Compares all three fields, so a list comparison in a test also checks the captions and the
    // order of publishing.
    bool operator==(const Published &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Published; otherwise a failure prints raw bytes.
void PrintTo(const Published &p, std::ostream *os)
{
    *os << p.name.toStdString() << " = '" << p.value.toStdString() << "' ("
        << p.caption.toStdString() << ")";
}

// A program in <tmp>/bin started in <tmp>/work, with the constants it publishes recorded.
class ParamsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first assertion can end SetUp, since TearDown runs even then and needs
        // a folder to go back to.
        m_saved = GetCurrentDir();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CreateDir(path(u"work"_s)));
        ASSERT_TRUE(CreateDir(path(u"bin"_s)));
        ASSERT_TRUE(SetCurrentDir(path(u"work"_s)));
        // The lambda keeps a pointer to this fixture, and values are recorded as text, so the
        // variant's own type is not checked.
        setParamConstHook(
            [this](const QString &name, const Variant &value, const QString &caption) {
                m_published.append({name, value.toString(), caption});
            });
        start({});
    }
    void TearDown() override
    {
        // The hook must go before the fixture it points to does.
        setParamConstHook({});
        setProgramArguments({});
        // Leaves the temporary tree before m_dir is destroyed and removes it.
        SetCurrentDir(m_saved);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    void start(const QStringList &arguments)
    {
        // The program path takes index 0, so the first argument is number 1, as in the ParamStr(n)
        // captions.
        setProgramArguments(QStringList {path(u"bin/kivb"_s)} + arguments);
    }
    std::shared_ptr<TrParams> create()
    {
        // Drops the constants of an earlier object, so m_published holds those of the newest one.
        m_published.clear();
        return MakeShared<TrParams>();
    }

    QTemporaryDir m_dir;
    QString m_saved;
    QList<Published> m_published;
};

TEST_F(ParamsTest, commandLineBecomesEntriesAndScriptConstants)
{
    // "plain" has no equals sign and "=nameless" has no name, so neither gives a constant. "A="
    // gives an empty one, and "URL=a=b" splits at its first equals sign.
    start({u"DEBUG=Y"_s, u"plain"_s, u"REG=ONE"_s, u"A="_s, u"X=1"_s, u"X=2"_s, u"URL=a=b"_s,
        u"=nameless"_s});
    const auto params = create();

    // REG=DEFAULT is appended at index 9, after the eight arguments, even though REG=ONE was
    // given.
    EXPECT_EQ(params->GetParams(),
        (QStringList {path(u"bin/kivb"_s), u"DEBUG=Y"_s, u"plain"_s, u"REG=ONE"_s, u"A="_s,
            u"X=1"_s, u"X=2"_s, u"URL=a=b"_s, u"=nameless"_s, u"REG=DEFAULT"_s}));
    // Captions count skipped arguments too: REG=ONE is number 3 because "plain" holds number 2. X
    // is published twice, once for each argument.
    const QList<Published> expected {
        {u"kivDEBUG"_s, u"Y"_s, u"ParamStr(1) = 'DEBUG=Y'"_s},
        {u"kivREG"_s, u"ONE"_s, u"ParamStr(3) = 'REG=ONE'"_s},
        {u"kivA"_s, u""_s, u"ParamStr(4) = 'A='"_s},
        {u"kivX"_s, u"1"_s, u"ParamStr(5) = 'X=1'"_s},
        {u"kivX"_s, u"2"_s, u"ParamStr(6) = 'X=2'"_s},
        {u"kivURL"_s, u"a=b"_s, u"ParamStr(7) = 'URL=a=b'"_s},
        {u"kivREG"_s, u"DEFAULT"_s, u"ParamStr(9) = 'REG=DEFAULT'"_s},
    };
    EXPECT_EQ(m_published, expected);
}

TEST_F(ParamsTest, paramValueTakesTheFirstMatchIgnoringCase)
{
    // X=1 must win over x=2, and REG=ONE over the REG=DEFAULT appended at the end.
    start({u"DEBUG=Y"_s, u"REG=ONE"_s, u"X=1"_s, u"x=2"_s, u"A="_s, u"plain"_s, u"Путь=C:\\kiv"_s});
    const auto params = create();
    // An empty result does not tell "A=", "plain" and a missing name apart. The last row needs
    // case folding beyond ASCII.
    const QList<std::pair<QString, QString>> rows {{u"debug"_s, u"Y"_s}, {u"REG"_s, u"ONE"_s},
        {u"X"_s, u"1"_s}, {u"a"_s, u""_s}, {u"plain"_s, u""_s}, {u"missing"_s, u""_s},
        {u"ПУТЬ"_s, u"C:\\kiv"_s}};
    for (const auto &[name, value] : rows) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(params->ParamValue(name), value);
    }
}

TEST_F(ParamsTest, regDefaultsWithoutTheArgument)
{
    const auto params = create();
    EXPECT_EQ(params->ParamValue(u"REG"_s), u"DEFAULT"_s);
    // Without arguments the appended entry directly follows the program path, hence number 1.
    const QList<Published> expected {{u"kivREG"_s, u"DEFAULT"_s, u"ParamStr(1) = 'REG=DEFAULT'"_s}};
    EXPECT_EQ(m_published, expected);
}

TEST_F(ParamsTest, withoutAHookNothingIsPublishedAndTheParametersStillWork)
{
    setParamConstHook({});
    start({u"DEBUG=Y"_s});
    const auto params = create();
    EXPECT_TRUE(m_published.isEmpty());
    EXPECT_EQ(params->ParamValue(u"DEBUG"_s), u"Y"_s);
}

TEST_F(ParamsTest, settingsFileKeepsSemicolonsAndQuotesAndIgnoresCase)
{
    // A value runs from the first equals sign to the end of the line, and [connection] continues
    // [Connection] despite the different case.
    writeFileBytes(path(u"work/KIV.INI"_s),
        "[Connection]\n"
        "ConnectionString=Provider=PG;Data Source=db;Password=\"a;b\"\n"
        "IgnoreCmdLine = 1\n"
        "[db]\n"
        "selecttimeout=600\n"
        "ReportTimeout=soon\n"
        "[connection]\n"
        "NOCOUNT=$10\n");
    const auto params = create();
    EXPECT_EQ(params->settingsFileName(), path(u"work/KIV.INI"_s));
    EXPECT_EQ(ReadSetting(*params, settings::kConnectionString),
        u"Provider=PG;Data Source=db;Password=\"a;b\""_s);
    EXPECT_EQ(ReadSetting(*params, settings::kIgnoreCmdLine), u"1"_s);
    EXPECT_EQ(params->ReadString(u"CONNECTION"_s, u"ignorecmdline"_s, u"0"_s), u"1"_s);
    EXPECT_EQ(params->ReadInteger(u"DB"_s, u"SELECTTIMEOUT"_s, 300), 600);
    // "soon" is not a number, so the caller's default of 300 comes back.
    EXPECT_EQ(params->ReadInteger(u"DB"_s, u"ReportTimeout"_s, 300), 300);
    // The dollar sign marks hexadecimal: $10 is 16.
    EXPECT_EQ(params->ReadInteger(u"CONNECTION"_s, u"NOCOUNT"_s, 0), 16);
    EXPECT_EQ(ReadSetting(*params, settings::kHelpFile), u"KIV.CHM"_s);
}

TEST_F(ParamsTest, missingSettingsFileGivesEveryDefault)
{
    const auto params = create();
    EXPECT_TRUE(params->settingsFileName().isEmpty());
    const QList<std::pair<TParamSetting, QString>> rows {
        {settings::kHelpFile, u"KIV.CHM"_s},
        {settings::kFastScroll, u"Y"_s},
        {settings::kOpenCardEvent, u"0"_s},
        {settings::kIgnoreCmdLine, u"0"_s},
        {settings::kConnectionString, u""_s},
        {settings::kSelectTimeout, u"300"_s},
        {settings::kReportTimeout, u"300"_s},
    };
    for (const auto &[setting, value] : rows) {
        SCOPED_TRACE(QString::fromUtf16(setting.key).toStdString());
        EXPECT_EQ(ReadSetting(*params, setting), value);
    }
    EXPECT_EQ(params->ReadInteger(u"CONNECTION"_s, u"NOCOUNT"_s, 0), 0);
    // This default is a single space and must come back untrimmed.
    EXPECT_EQ(params->ReadString(QString::fromUtf16(settings::kClassFolderSection), u"{0000}"_s,
                  QString::fromUtf16(settings::kClassFolderDefault)),
        u" "_s);
}

TEST_F(ParamsTest, currentFolderComesBeforeTheProgramFolder)
{
    writeFileBytes(path(u"bin/KIV.INI"_s), "[HELP]\nFile=bin.chm\n");
    // Only bin has the file here, so it is used; once work has one too, that one wins.
    EXPECT_EQ(ReadSetting(*create(), settings::kHelpFile), u"bin.chm"_s);

    writeFileBytes(path(u"work/KIV.INI"_s), "[HELP]\nFile=work.chm\n");
    EXPECT_EQ(ReadSetting(*create(), settings::kHelpFile), u"work.chm"_s);
}

TEST_F(ParamsTest, settingsAreReadOnceWhenCreated)
{
    writeFileBytes(path(u"work/KIV.INI"_s), "[DB]\nSelectTimeout=1\n");
    const auto params = create();
    // Rewritten after construction: the existing object must go on answering 1.
    writeFileBytes(path(u"work/KIV.INI"_s), "[DB]\nSelectTimeout=2\n");
    EXPECT_EQ(params->ReadInteger(u"DB"_s, u"SelectTimeout"_s, 0), 1);
}

TEST_F(ParamsTest, unreadableSettingsFileRaisesFromCreate)
{
    // A write-only attribute of the kernel is a regular file that no one, root included, can
    // open for reading (a socket or a FIFO there would read as no settings file).
    QString writeOnly;
    // A kernel may lack one of these files, so the first that exists is taken.
    for (const QString &candidate : {u"/proc/sys/vm/drop_caches"_s, u"/sys/bus/pci/rescan"_s}) {
        if (FileExists(candidate)) {
            writeOnly = candidate;
            break;
        }
    }
    ASSERT_FALSE(writeOnly.isEmpty());
    ASSERT_TRUE(QFile::link(writeOnly, path(u"work/KIV.INI"_s)));
    EXPECT_THROW(create(), EFOpenError);
    // A constructor that throws must not leave the global pointer on a dead object.
    EXPECT_EQ(TrParams::current(), nullptr);
}

TEST_F(ParamsTest, theObjectIsGlobalWhileAliveAndAnsweredThroughItsInterface)
{
    start({u"FASTSCROLL=N"_s});
    {
        const auto params = create();
        EXPECT_EQ(TrParams::current(), params.get());
        const std::shared_ptr<IrParams> intf = Supports<IrParams>(params);
        ASSERT_NE(intf, nullptr);
        EXPECT_EQ(intf->ParamValue(u"fastscroll"_s), u"N"_s);
        void *byGuid = nullptr;
        EXPECT_EQ(
            params->QueryInterface(GuidQuery("{C5284D37-B701-4314-B46E-ACE86DD6306F}"), &byGuid),
            S_OK);
        // The IrParams part may lie at another address than the object itself, so the cast is
        // needed for a fair comparison.
        EXPECT_EQ(byGuid, static_cast<IrParams *>(params.get()));
    }
    // The inner block has released both shared pointers by now, which ends the object.
    EXPECT_EQ(TrParams::current(), nullptr);
}

TEST_F(ParamsTest, fastScrollFromTheCommandLineWinsOverTheSettingsFile)
{
    writeFileBytes(path(u"work/KIV.INI"_s), "[SYSTEM]\nFASTSCROLL=N\n");
    EXPECT_EQ(FastScrollSetting(*create()), u"N"_s);
    start({u"FastScroll=Y"_s});
    EXPECT_EQ(FastScrollSetting(*create()), u"Y"_s);
}

TEST_F(ParamsTest, debugIsRequestedByExactlyY)
{
    // The name ignores case but the value does not: "debug=Y" counts, "DEBUG=y" does not.
    const QList<std::pair<QString, bool>> rows {{u"DEBUG=Y"_s, true}, {u"debug=Y"_s, true},
        {u"DEBUG=y"_s, false}, {u"DEBUG=YES"_s, false}, {u"DEBUG"_s, false}};
    for (const auto &[argument, requested] : rows) {
        SCOPED_TRACE(argument.toStdString());
        start({argument});
        EXPECT_EQ(DebugRequested(*create()), requested);
    }
}

} // namespace
} // namespace kiv
