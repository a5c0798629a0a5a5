/*
 * Checks what the two file choosing functions ask of the open dialog and how they return the
 * answer. The fixture installs an AnsweringPresenter, so each call takes a queued answer instead
 * of showing a dialog, and the request it made is recorded for inspection. An answer must
 * therefore be queued before every call.
 */
#include "foundation/forms/kivlibforms.h"
#include "support/answeringpresenter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The file dialog answered by the scripted presenter; a confirmed dialog changes the program's
// current folder (neither choice asks to keep it), so the folder is put back afterwards.
class SelectFileNameTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the current folder is moved back before
    // m_dir removes the temporary one.
    ~SelectFileNameTest() override { QDir::setCurrent(m_folder); }

    const AnsweringPresenter::Request &onlyRequest()
    {
        // EXPECT_EQ does not stop the test, so an empty list falls back to a static blank request,
        // which can be returned by reference.
        EXPECT_EQ(m_presenter.requests.size(), 1);
        static const AnsweringPresenter::Request none;
        return m_presenter.requests.isEmpty() ? none : m_presenter.requests.first();
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    const QString m_folder = QDir::currentPath();
    QTemporaryDir m_dir;
    AnsweringPresenter m_presenter;
    // Declared after m_presenter, which it refers to, and so destroyed before it.
    ScopedMessagePresenter m_scopedPresenter {m_presenter};
};

// Descriptions and patterns alternate between the bars, so these four parts make two filters; the
// semicolon stays inside the first pattern.
const QString kFilter = u"Документы|*.odt;*.rtf|Все файлы|*"_s;

TEST_F(SelectFileNameTest, eachChoiceAsksAnOpenDialogWithItsOwnOptionsAndTheFilter)
{
    struct Row
    {
        const char *name;
        QString (*select)(const QString &);
        TOpenOptions options;
    };
    const Row rows[] = {
        {"SelectFileName", SelectFileName, {ofHideReadOnly, ofEnableSizing}},
        {"SelectFileNames", SelectFileNames, {ofAllowMultiSelect}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's request, since onlyRequest expects exactly one.
        m_presenter.requests.clear();
        m_presenter.addAnswer(AnsweringPresenter::Answer::cancel());
        EXPECT_EQ(row.select(kFilter), QString());
        const AnsweringPresenter::Request &asked = onlyRequest();
        EXPECT_EQ(asked.operation, AnsweringPresenter::Operation::OpenFile);
        EXPECT_FALSE(asked.file.save);
        EXPECT_EQ(asked.file.options, row.options);
        EXPECT_EQ(asked.file.filters,
            (QList<FileFilter> {{u"Документы"_s, u"*.odt;*.rtf"_s}, {u"Все файлы"_s, u"*"_s}}));
    }
}

TEST_F(SelectFileNameTest, theChosenNamesComeBackAsOneNameOrAsLines)
{
    struct Row
    {
        const char *name;
        QString (*select)(const QString &);
        QStringList chosen;
        QString answer;
    };
    // Only the paths are built; no files are created under these names.
    const QString a = file(u"акт.odt"_s);
    const QString b = file(u"счёт.rtf"_s);
    // A single name comes back bare from both functions, while with two names each is followed by
    // a line break, the last one included.
    const Row rows[] = {
        {"one name", SelectFileName, {a}, a},
        {"one of several allowed, without a line break", SelectFileNames, {a}, a},
        {"several as lines", SelectFileNames, {a, b}, a + u'\n' + b + u'\n'},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_presenter.addAnswer(row.chosen);
        EXPECT_EQ(row.select(kFilter), row.answer);
    }
}

} // namespace
} // namespace kiv
