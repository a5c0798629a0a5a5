#include "platform/ui/opendocument.h"

#include <QFileInfo>
#include <QList>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The recording opener stands for the desktop's: the call hands the URL over and returns the
// opener's answer, with nothing of its own to wait for.
TEST(OpenDocument, aPathWithBlanksAndCyrillicArrivesAsOneFileUrlAndTheOpenersAnswerReturns)
{
    QList<QUrl> handed;
    ScopedDocumentOpener recording([&](const QUrl &url) {
        handed.append(url);
        return true;
    });
    const QString path = u"/tmp/Отчёт за март/итоги 2024.html"_s;
    EXPECT_TRUE(OpenDocument(path));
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
