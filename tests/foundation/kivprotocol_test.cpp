#include "foundation/kivprotocol.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A class whose name is longer than a record holds.
class TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole : public TObject
{
    KIV_CLASS(TProtocolledObjectWithAVeryLongClassNameThatARecordCannotHoldWhole, TObject)
};

class ProtocolFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(u"objects.prt"_s);
        OpenProtocolFile(true, 0, m_file);
    }

    // The records as they lie in the file, in file order.
    std::vector<TProtRec> records() const
    {
        QFile file(m_file);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size() % TProtRec::kSize, 0);
        std::vector<TProtRec> recs;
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
        return fromAnsi(file.readAll().toStdString()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QString m_file;
    AnsweringPresenter m_presenter;
    ScopedMessagePresenter m_scope {m_presenter};
};

TEST_F(ProtocolFile, countsPerClassInSortedRecords)
{
    OwnedPtr<TStringList> list(TStringList::Create());
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    ProtocolCreate(list.get());
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].Name, "TStringList");
    EXPECT_EQ(records()[0].Created, 1);
    EXPECT_EQ(records()[0].Destroyed, 0);

    ProtocolCreate(component.get()); // sorts before the existing record
    ProtocolCreate(list.get());
    ProtocolDestroy(list.get());
    ProtocolCreate(nullptr); // the empty name sorts first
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
    EXPECT_EQ(records().size(), 3u);
    OpenProtocolFile(true, 0, QString());
    EXPECT_TRUE(records().empty());
}

TEST_F(ProtocolFile, destructionWithoutCreationIsCountedAndReported)
{
    OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    ProtocolDestroy(component.get());
    ASSERT_EQ(m_presenter.requests.size(), 1);
    EXPECT_EQ(
        m_presenter.requests[0].text, u"Уничтожение объекта без его Create. Тип: TComponent"_s);
    EXPECT_EQ(m_presenter.requests[0].buttons, TMsgDlgButtons {mbOK});

    ProtocolDestroy(component.get());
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
    EXPECT_EQ(reportLines(),
        QStringList({u"Всего классов: 1. Из них не совпададает Create/Destroy: 0"_s,
            QString(u"Всего классов: 1. Из них не совпададает Create/Destroy: 0"_s.size(), u'-'),
            u"  1      1      TStringList"_s}));

    ProtocolCreate(component.get());
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], u"Всего классов: 2. Из них не совпададает Create/Destroy: 1"_s);
    EXPECT_EQ(lines[2], u"*|1      0      TComponent"_s);
    EXPECT_EQ(lines[3], u" |1      1      TStringList"_s);
}

TEST(ProtocolFileOpening, modesPlaceTheFileAndFileErrorsRaise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OpenProtocolFile(true, 3, u"/no/such/folder/here.prt"_s);
    EXPECT_EQ(ProtocolFileName(), u"here.prt"_s);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"here.prt"_s)));
    QDir::setCurrent(saved);

    OpenProtocolFile(false, 0, dir.filePath(u"plain.prt"_s));
    EXPECT_EQ(ProtocolFileName(), dir.filePath(u"plain.prt"_s));
    EXPECT_THROW(OpenProtocolFile(true, 0, u"/no/such/folder/x.prt"_s), EInOutError);
    EXPECT_THROW(
        WriteProtocolReport(dir.filePath(u"missing.prt"_s), dir.filePath(u"r.txt"_s)), EInOutError);
}

TEST(ProtocolFileOpening, fitToWidthCutsOrPads)
{
    EXPECT_EQ(FitToWidth(u"12"_s, 6), u"12    "_s);
    EXPECT_EQ(FitToWidth(u"123456"_s, 6), u"123456"_s);
    EXPECT_EQ(FitToWidth(u"1234567"_s, 6), u"123456"_s);
}

} // namespace
} // namespace kiv
