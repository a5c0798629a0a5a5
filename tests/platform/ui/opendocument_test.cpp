#include "platform/ui/opendocument.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(OpenDocument, aPathWithBlanksAndCyrillicArrivesAsOneFileUrlAndTheCallReturnsAtOnce)
{
    QList<QUrl> handed;
    ScopedDocumentOpener recording([&](const QUrl &url) {
        handed.append(url);
        return true;
    });
    const QString path = u"/tmp/Отчёт за март/итоги 2024.html"_s;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenDocument(path));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed.first().isLocalFile());
    EXPECT_EQ(handed.first().toLocalFile(), path);
    EXPECT_EQ(handed.first().scheme(), u"file"_s);
}

TEST(OpenDocument, aRelativePathIsMadeAbsoluteAndARefusalIsAnswered)
{
    QList<QUrl> handed;
    ScopedDocumentOpener refusing([&](const QUrl &url) {
        handed.append(url);
        return false;
    });
    EXPECT_FALSE(OpenDocument(u"doc.odt"_s));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(QFileInfo(handed.first().toLocalFile()).isAbsolute());
    EXPECT_FALSE(OpenDocument(QString()));
    EXPECT_EQ(handed.size(), 1);
}

} // namespace
} // namespace kiv
