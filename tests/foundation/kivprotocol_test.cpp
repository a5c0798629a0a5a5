/*
 * Checks the object protocol, a file that counts created and destroyed objects per class name, and
 * the text report made from it. OpenProtocolFile chooses the file and can empty it, ProtocolCreate
 * and ProtocolDestroy update its sorted 68-byte records, and WriteProtocolReport turns them into
 * Windows-1251 text. The chosen file is process-wide state, so the fixture opens one in its own
 * temporary folder and closes it in TearDown. Tests compare the bytes on disk, while a presenter
 * collects the messages meant for the user. Torn files, symbolic links and files of another user
 * must be refused with EInOutError and left unchanged.
 */
#include "filemode.h"
#include "foundation/kivprotocol.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/codepage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A class whose name is longer than a record holds.
class TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole : public TObject
{
    KIV_CLASS(TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole, TObject)
};

// The message of the EInOutError the call raises, and its error code; a call that does not
// raise fails the test.
template<typename Call> std::pair<QString, int> inOutError(Call call)
{
    try {
        call();
    } catch (const EInOutError &e) {
        return {e.message(), e.errorCode()};
    }
    // ADD_FAILURE does not end the function, so it also works where a value must be returned. The
    // empty pair that follows then fails the caller's comparison too.
    ADD_FAILURE() << "no EInOutError";
    return {};
}

class ProtocolFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(u"objects.prt"_s);
        // True starts an empty file, so each test counts from zero; mode 0 takes the path as it is
        // given.
        OpenProtocolFile(true, 0, m_file);
    }

    // The records as they lie in the file, in file order.
    std::vector<TProtRec> records() const
    {
        QFile file(m_file);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Whole records only: a remainder would mean that an update left the file torn.
        EXPECT_EQ(bytes.size() % TProtRec::kSize, 0);
        std::vector<TProtRec> recs;
        // The condition stops before a partial record at the end, so sliced() stays within the
        // bytes.
        for (qsizetype at = 0; at + TProtRec::kSize <= bytes.size(); at += TProtRec::kSize)
            recs.push_back(TProtRec::fromBytes(QByteArrayView(bytes).sliced(at, TProtRec::kSize)));
        return recs;
    }

    QStringList reportLines()
    {
        const QString report = m_dir.filePath(u"report.txt"_s);
        WriteProtocolReport(m_file, report);
        QFile file(report);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The report is single-byte Cyrillic text and must be decoded before it is compared.
        // Skipping empty parts drops the piece after the last line break.
        return fromAnsi(file.readAll().toStdString()).split(u'\n', Qt::SkipEmptyParts);
    }

    void TearDown() override { CloseProtocolFile(); }

    // Opening, recording and reporting the file all raise the error and leave its bytes alone.
    void expectEveryUseRefused(const std::pair<QString, int> &error, const QByteArray &bytes)
    {
        OwnedPtr<TComponent> component(TComponent::Create(nullptr));
        // Each row enters by a different function. The opening passes false, because true would
        // recreate the file and so repair a torn one.
        const struct
        {
            const char *name;
            std::function<void()> call;
        } rows[] = {
            {"open", [&] { OpenProtocolFile(false, 0, m_file); }},
            {"record a creation", [&] { ProtocolCreate(component.get()); }},
            {"record a destruction", [&] { ProtocolDestroy(component.get()); }},
            {"report", [&] { WriteProtocolReport(m_file, m_dir.filePath(u"r.txt"_s)); }},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(inOutError(row.call), error);
            // Checked after each row, so a change is blamed on the call that made it.
            EXPECT_EQ(readFileBytes(m_file), bytes);
        }
        // A refused destruction must not also show the message about a missing creation.
        EXPECT_TRUE(m_presenter.requests.isEmpty());
    }

    QTemporaryDir m_dir;
    QString m_file;
    AnsweringPresenter m_presenter;
    // Declared after m_presenter, so it is destroyed first and does not outlast the presenter it
    // refers to.
    ScopedMessagePresenter m_scope {m_presenter};
};

TEST_F(ProtocolFile, countsPerClassInSortedRecords)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    // The first creation of a class adds its record; later ones raise the count in place.
    ProtocolCreate(list.get());
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].Name, "TStringList");
    EXPECT_EQ(records()[0].Created, 1);
    EXPECT_EQ(records()[0].Destroyed, 0);

    ProtocolCreate(component.get()); // sorts before the existing record
    ProtocolCreate(list.get());
    ProtocolDestroy(list.get());
    ProtocolCreate(nullptr); // the empty name sorts first
    // Sorting puts the empty name before TComponent and TComponent before TStringList, whatever
    // the order of the calls.
    const std::vector<TProtRec> recs = records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].Name, "");
    EXPECT_EQ(recs[1].Name, "TComponent");
    EXPECT_EQ(recs[2].Name, "TStringList");
    EXPECT_EQ(recs[2].Created, 2);
    EXPECT_EQ(recs[2].Destroyed, 1);
    EXPECT_TRUE(m_presenter.requests.isEmpty());

    // The counts accumulate across openings until the file is recreated.
    OpenProtocolFile(false, 0, QString());
    // An empty name keeps the file opened before, so the three records are still there.
    EXPECT_EQ(records().size(), 3u);
    // The same file again, but true empties it.
    OpenProtocolFile(true, 0, QString());
    EXPECT_TRUE(records().empty());
}

TEST_F(ProtocolFile, destructionWithoutCreationIsCountedAndReported)
{
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    ProtocolDestroy(component.get());
    // The first destruction finds no record for the class, so it tells the user and adds one with
    // Created 0.
    ASSERT_EQ(m_presenter.requests.size(), 1);
    EXPECT_EQ(
        m_presenter.requests[0].text, u"Уничтожение объекта без его Create. Тип: TComponent"_s);
    EXPECT_EQ(m_presenter.requests[0].buttons, TMsgDlgButtons {mbOK});

    ProtocolDestroy(component.get());
    // Still one message: the second destruction finds the record and only raises its count, to 2.
    EXPECT_EQ(m_presenter.requests.size(), 1);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].Created, 0);
    EXPECT_EQ(records()[0].Destroyed, 2);
}

TEST_F(ProtocolFile, longClassNamesFindTheirRecordAgain)
{
    OwnedPtr<TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole> object(
        TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole::Create());
    ProtocolCreate(object.get());
    ProtocolDestroy(object.get());
    const std::vector<TProtRec> recs = records();
    // Both calls must cut the name in the same way before they search. Otherwise the destruction
    // would miss the record, add a second one and show a message.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Name.size(), TProtRec::kNameLength);
    EXPECT_EQ(recs[0].Created, 1);
    EXPECT_EQ(recs[0].Destroyed, 1);
    EXPECT_TRUE(m_presenter.requests.isEmpty());
}

TEST_F(ProtocolFile, reportMarksUnbalancedClasses)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    ProtocolCreate(list.get());
    ProtocolDestroy(list.get());
    // Each count fills six characters plus a space. With no unbalanced class the margin before
    // them is two blanks.
    EXPECT_EQ(reportLines(),
        QStringList({u"Всего классов: 1. Из них не совпададает Create/Destroy: 0"_s,
            QString(u"Всего классов: 1. Из них не совпададает Create/Destroy: 0"_s.size(), u'-'),
            u"  1      1      TStringList"_s}));

    ProtocolCreate(component.get());
    const QStringList lines = reportLines();
    // The summary, the line of dashes under it and one line for each of the two classes.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], u"Всего классов: 2. Из них не совпададает Create/Destroy: 1"_s);
    // One creation and no destruction, so the class is starred.
    EXPECT_EQ(lines[2], u"*|1      0      TComponent"_s);
    // As soon as one class is unbalanced, balanced lines get a bar in the margin too, which keeps
    // the columns aligned.
    EXPECT_EQ(lines[3], u" |1      1      TStringList"_s);
}

TEST(ProtocolFileOpening, modesPlaceTheFileAndFileErrorsRaise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OpenProtocolFile(true, 3, u"/no/such/folder/here.prt"_s);
    // Mode 3 drops the folder and leaves a name relative to the current folder, so the folder that
    // does not exist does no harm.
    EXPECT_EQ(ProtocolFileName(), u"here.prt"_s);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"here.prt"_s)));
    // Leaves the temporary folder before QTemporaryDir removes it.
    QDir::setCurrent(saved);

    // The file does not exist yet, and opening with false accepts that.
    OpenProtocolFile(false, 0, dir.filePath(u"plain.prt"_s));
    EXPECT_EQ(ProtocolFileName(), dir.filePath(u"plain.prt"_s));
    // Mode 0 keeps the folder, so here the missing one raises.
    EXPECT_THROW(OpenProtocolFile(true, 0, u"/no/such/folder/x.prt"_s), EInOutError);
    EXPECT_THROW(
        WriteProtocolReport(dir.filePath(u"missing.prt"_s), dir.filePath(u"r.txt"_s)), EInOutError);
}

TEST(ProtocolFileOpening, fitToWidthCutsOrPads)
{
    EXPECT_EQ(FitToWidth(u"12"_s, 6), u"12    "_s);
    EXPECT_EQ(FitToWidth(u"123456"_s, 6), u"123456"_s);
    // The cut is on the right: a seven-digit count loses its last digit, not its first.
    EXPECT_EQ(FitToWidth(u"1234567"_s, 6), u"123456"_s);
}

// One record as the file format lays it out: the name's length and bytes, zeros up to byte 60,
// then the two counts little-endian.
QByteArray recordBytes(QByteArrayView name, quint32 created, quint32 destroyed)
{
    // 68 bytes are 60 for the name field and 4 for each count. After the length byte, 59 bytes are
    // left for the name; a longer one would run into the counts.
    QByteArray bytes(68, '\0');
    bytes[0] = char(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + 1);
    // Byte i takes bits 8i to 8i+7. For example, 1234567 is 0x12D687 and is stored as 87 D6 12 00.
    for (int i = 0; i < 4; ++i) {
        bytes[60 + i] = char((created >> (8 * i)) & 0xFF);
        bytes[64 + i] = char((destroyed >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The target need not exist. A failed assertion ends only this helper, not the test that calls it.
void plantLink(const QString &target, const QString &link)
{
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Sets an environment variable for one scope and restores it after, unset when it was unset.
class ScopedVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. The old value is read in the initialiser list, before qputenv replaces it.
    ScopedVariable(const char *name, const QString &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_saved(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    // qgetenv returns an empty array both for an empty variable and for an unset one, so the
    // difference needs its own flag.
    bool m_wasSet;
    QByteArray m_saved;
};

TEST_F(ProtocolFile, theFileHoldsExactlyTheRecordsInNameOrder)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    ProtocolCreate(list.get());
    ProtocolCreate(component.get());
    ProtocolCreate(list.get());
    ProtocolDestroy(list.get());
    // TComponent was recorded second but lies first. The expected bytes are built by hand, so a
    // mistake shared by toBytes-like writing and fromBytes cannot hide.
    EXPECT_EQ(
        readFileBytes(m_file), recordBytes("TComponent", 1, 0) + recordBytes("TStringList", 2, 1));
    // The mask drops the file type bits and keeps the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(modeOf(m_file) & 07777, 0600u);
}

TEST_F(ProtocolFile, theReportIsExactWindows1251Text)
{
    // Counts wider than their 6-character fields are cut; a Cyrillic class name ("Товар") is
    // written in its single bytes as the file holds them.
    writeFileBytes(m_file,
        recordBytes("", 0, 1) + recordBytes("TComponent", 1234567, 1234567)
            + recordBytes("\xD2\xEE\xE2\xE0\xF0", 2, 1));
    const QString report = m_dir.filePath(u"report.txt"_s);
    WriteProtocolReport(m_file, report);
    // Spelled out as bytes, so the expected text does not pass through the conversion under test.
    // Three classes, two of them unbalanced: the empty name with 0/1 and the Cyrillic one with
    // 2/1.
    const QByteArray head = "\xC2\xF1\xE5\xE3\xEE \xEA\xEB\xE0\xF1\xF1\xEE\xE2: 3. "
                            "\xC8\xE7 \xED\xE8\xF5 \xED\xE5 "
                            "\xF1\xEE\xE2\xEF\xE0\xE4\xE0\xE4\xE0\xE5\xF2 Create/Destroy: 2";
    // 1234567 is cut to 123456 in both columns, and its line has no star because the full counts
    // are equal.
    EXPECT_EQ(readFileBytes(report),
        head + "\n" + QByteArray(head.size(), '-') + "\n"
            + "*|0      1      \n"
              " |123456 123456 TComponent\n"
              "*|2      1      \xD2\xEE\xE2\xE0\xF0\n");

    // Class names are nobody else's business, whatever the umask lets through.
    EXPECT_EQ(modeOf(report) & 07777, 0600u);

    writeFileBytes(m_file, recordBytes("TComponent", 2, 2));
    WriteProtocolReport(m_file, report); // replaced, not appended to
    const QByteArray balanced = "\xC2\xF1\xE5\xE3\xEE \xEA\xEB\xE0\xF1\xF1\xEE\xE2: 1. "
                                "\xC8\xE7 \xED\xE8\xF5 \xED\xE5 "
                                "\xF1\xEE\xE2\xEF\xE0\xE4\xE0\xE4\xE0\xE5\xF2 Create/Destroy: 0";
    // Compared as a whole, so any rest of the longer first report would show.
    EXPECT_EQ(readFileBytes(report),
        balanced + "\n" + QByteArray(balanced.size(), '-') + "\n  2      2      TComponent\n");
}

TEST_F(ProtocolFile, aTornRecordRaisesNamingTheFileAndChangesNothing)
{
    const QByteArray torn = recordBytes("TComponent", 1, 0) + QByteArray(10, 'x');
    // The fixture has already opened this file, so the recording calls must check its size again
    // at the time of use.
    writeFileBytes(m_file, torn);
    const QString message = u"Файл протокола объектов \"%1\" повреждён: его размер (78 байт) не "
                            u"кратен записи (68 байт)"_s.arg(m_file);
    // 78 bytes are one whole record of 68 and a tail of 10.
    expectEveryUseRefused(std::make_pair(message, EINVAL), torn);

    OpenProtocolFile(true, 0, m_file); // recreating is the way out
    EXPECT_EQ(FileSize(m_file), 0);
}

TEST_F(ProtocolFile, aSymbolicLinkIsNeverFollowed)
{
    const QString victim = m_dir.filePath(u"victim"_s);
    // A well-formed record, so only the check for links can refuse the file, and an update that
    // followed the link would show in the bytes.
    const QByteArray kept = recordBytes("TVictim", 5, 5);
    writeFileBytes(victim, kept);
    const QString link = m_dir.filePath(u"link.prt"_s);
    const QString dangling = m_dir.filePath(u"dangling.prt"_s);
    const QString absent = m_dir.filePath(u"absent"_s);
    plantLink(victim, link);
    plantLink(absent, dangling);
    const QString linkMessage = u"Файл \"%1\" является символической ссылкой"_s;

    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    // Covers opening with and without recreating, recording and reporting, each of which must name
    // the link in its message rather than the target.
    const struct
    {
        const char *name;
        QString file;
        std::function<void()> call;
    } rows[] = {
        {"recreate through a link", link, [&] { OpenProtocolFile(true, 0, link); }},
        {"open through a link", link, [&] { OpenProtocolFile(false, 0, link); }},
        {"create through a dangling link", dangling, [&] { OpenProtocolFile(false, 0, dangling); }},
        {"record through a link planted after the opening", m_file,
            [&] {
                // The opening succeeds on a plain file that is then swapped for a link, so
                // checking only at the opening would let the recording reach the victim.
                OpenProtocolFile(true, 0, m_file);
                ASSERT_TRUE(QFile::remove(m_file));
                plantLink(victim, m_file);
                ProtocolCreate(component.get());
            }},
        {"report of a link", link, [&] { WriteProtocolReport(link, m_dir.filePath(u"r.txt"_s)); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inOutError(row.call), std::make_pair(linkMessage.arg(row.file), ELOOP));
        EXPECT_EQ(readFileBytes(victim), kept);
    }
    // Opening a dangling link for creation would have made this file.
    EXPECT_FALSE(QFileInfo::exists(absent));

    // Nor is the report written through one.
    ASSERT_TRUE(QFile::remove(m_file));
    // Until the removal above, m_file was the link planted in the table, and writing to it would
    // have overwritten the victim.
    writeFileBytes(m_file, recordBytes("TComponent", 1, 1));
    const QString report = m_dir.filePath(u"report.txt"_s);
    // The source is now a plain, valid file, so the refusal can only come from the report's path.
    plantLink(victim, report);
    EXPECT_EQ(inOutError([&] { WriteProtocolReport(m_file, report); }),
        std::make_pair(linkMessage.arg(report), ELOOP));
    EXPECT_EQ(readFileBytes(victim), kept);
}

TEST_F(ProtocolFile, aFileOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a file to another user needs root";
    const QByteArray kept = recordBytes("TForeign", 1, 0);
    writeFileBytes(m_file, kept);
    // Root could read and write the file whatever its permissions, so the refusal must come from
    // comparing the owner.
    ASSERT_EQ(::chown(QFile::encodeName(m_file).constData(), 65534, 65534), 0);
    const QString message = u"Файл \"%1\" принадлежит другому пользователю"_s.arg(m_file);

    expectEveryUseRefused(std::make_pair(message, EPERM), kept);
    // Recreating gets past a torn file but not past a foreign one.
    EXPECT_EQ(
        inOutError([&] { OpenProtocolFile(true, 0, m_file); }), std::make_pair(message, EPERM));
    EXPECT_EQ(readFileBytes(m_file), kept);

    // Nor is another user's file replaced by a report.
    const QString own = m_dir.filePath(u"own.prt"_s);
    // The protocol file belongs to the test's own user, which leaves the report's owner as the
    // only ground for refusal.
    writeFileBytes(own, recordBytes("TComponent", 1, 1));
    const QString report = m_dir.filePath(u"report.txt"_s);
    writeFileBytes(report, "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(report).constData(), 65534, 65534), 0);
    EXPECT_EQ(inOutError([&] { WriteProtocolReport(own, report); }),
        std::make_pair(u"Файл \"%1\" принадлежит другому пользователю"_s.arg(report), EPERM));
    EXPECT_EQ(readFileBytes(report), QByteArray("theirs"));
}

TEST_F(ProtocolFile, modesOneAndTwoPlaceTheFileInTheUsersAndTheProgramsFolder)
{
    // Mode 1 builds its path from this variable, so the test stays out of the real user's cache.
    const ScopedVariable cache("XDG_CACHE_HOME", m_dir.filePath(u"cache"_s));
    ASSERT_TRUE(CreateDir(m_dir.filePath(u"bin"_s)));
    // Mode 2 uses the folder of the program path, here the bin folder just created.
    setProgramArguments({m_dir.filePath(u"bin/kivb"_s)});
    const struct
    {
        int mode;
        QString expected;
    } rows[] = {
        {1, m_dir.filePath(u"cache/kiv/objects.prt"_s)},
        {2, m_dir.filePath(u"bin/objects.prt"_s)},
    };
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        OpenProtocolFile(true, row.mode, u"/elsewhere/objects.prt"_s);
        // Both modes drop "/elsewhere" and keep the file name. Mode 1 also has to create the
        // cache/kiv folders, which do not exist yet.
        EXPECT_EQ(ProtocolFileName(), row.expected);
        EXPECT_EQ(readFileBytes(row.expected), QByteArray());
        EXPECT_EQ(modeOf(row.expected) & 07777, 0600u);
        ProtocolCreate(component.get());
        ProtocolCreate(component.get());
        // Two creations give one record with counts 2 and 0, which shows that recording goes to
        // the newly placed file.
        EXPECT_EQ(readFileBytes(row.expected), recordBytes("TComponent", 2, 0));
    }
    setProgramArguments({});
}

TEST(ProtocolFileOpening, withNoNameAtAllRecordingStaysOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Keeps mode 1 inside the watched folder, where a stray file would be found by the listing at
    // the end.
    const ScopedVariable cache("XDG_CACHE_HOME", dir.filePath(u"cache"_s));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    AnsweringPresenter presenter;
    ScopedMessagePresenter scope(presenter);
    // An empty name would otherwise fall back on a file opened earlier in the process.
    CloseProtocolFile();
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    // No mode may make up a file when neither the call nor an earlier opening gives a name.
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        OpenProtocolFile(true, mode, QString());
        EXPECT_EQ(ProtocolFileName(), QString());
        ProtocolCreate(component.get());
        ProtocolDestroy(component.get());
    }
    QDir::setCurrent(saved);
    EXPECT_TRUE(presenter.requests.isEmpty()); // no destruction was reported
    // Hidden entries and folders are listed too, so even an empty cache folder would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

} // namespace
} // namespace kiv
