#include "platform/classes/componentstreaming.h"
#include "platform/core/streammemory.h"
#include "streamingtesting.h"
#include "support/testenv.h"

#include <QFile>

#include <bit>
#include <functional>
#include <gtest/gtest.h>

// Forms written by the class library's own run-time library (data/rtl, made by makeforms.pas
// there), and the forms our writer makes of the same tree, which that library was shown to read
// with the same values (regenerate.sh prints what it reads).
namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

QByteArray referenceFile(const char *name)
{
    QFile file(kivtest::besideExecutable(KIV_CLASSES_TEST_DATA "/rtl/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing " << name;
    return file.readAll();
}

// The tree makeforms.pas builds, value for value.
void expectReferenceTree(TComponent *root)
{
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->ClassType(), TStreamForm::classInfo());
    auto *form = static_cast<TStreamForm *>(root);
    EXPECT_EQ(form->Name(), u"Form1"_s);
    EXPECT_EQ(form->Caption(), u"Привет, мир"_s);
    EXPECT_EQ(bitsOf(form->Ratio), bitsOf(0.30000000000000004));
    EXPECT_EQ(form->Scale, 0.1f);
    EXPECT_EQ(form->Amount, Currency::fromRaw(123456));
    EXPECT_EQ(bitsOf(form->Stamp), 0x40E626D25839A5BCu); // 15.03.2024 13:45:30.500
    EXPECT_EQ(form->Lines()->Text(), u"Первая строка\nsecond\nЁлка «ёж»\n"_s);
    ASSERT_EQ(form->ComponentCount(), 1);
    TStreamPanel *panel = child(form, "Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), u"Длинная "_s.repeated(30));
    EXPECT_EQ(bitsOf(panel->Ratio), bitsOf(2.2250738585072014E-308));
    EXPECT_EQ(panel->Amount, Currency::fromRaw(-9223372036854775807));
    EXPECT_EQ(panel->Stamp, -1.25);
    EXPECT_EQ(panel->Scale, 0.0f);
}

OwnedPtr<TComponent> readResource(const QByteArray &bytes)
{
    TMemoryStream input(bytes);
    return OwnedPtr<TComponent>(ReadComponentRes(&input, nullptr));
}

OwnedPtr<TComponent> readResourceAsText(const QByteArray &bytes)
{
    TMemoryStream input(bytes);
    TMemoryStream text;
    ObjectResourceToText(&input, &text);
    return readStream(text.bytes());
}

class StreamingReference : public StreamingTest
{ };

TEST_F(StreamingReference, formsOfTheRunTimeLibraryReadWithTheirExactValues)
{
    struct Row
    {
        const char *name;
        const char *file;
        std::function<OwnedPtr<TComponent>(const QByteArray &)> read;
    };
    const Row rows[] = {
        {"binary form", "form.bin", readStream},
        {"binary form through our text form", "form.bin",
            [](const QByteArray &bytes) { return readText(toText(bytes)); }},
        {"form resource", "form.res", readResource},
        {"form resource through our text form", "form.res", readResourceAsText},
        {"text form (UTF-8 as byte codes)", "form.txt", readStream},
        {"text form to binary", "form.txt",
            [](const QByteArray &bytes) { return readStream(toBinary(QString::fromUtf8(bytes))); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const OwnedPtr<TComponent> root = row.read(referenceFile(row.file));
        expectReferenceTree(root.get());
    }
}

// Our writer's forms of the same tree are pinned byte for byte: they hold only the tags and the
// number texts the run-time library reads (vaExtended floats, UTF-8 strings, no type letters).
TEST_F(StreamingReference, ourFormsOfTheTreeAreTheOnesTheRunTimeLibraryRead)
{
    const OwnedPtr<TComponent> tree = readStream(referenceFile("form.bin"));
    TMemoryStream binary;
    WriteComponent(&binary, tree.get());
    EXPECT_EQ(binary.bytes().toHex(' '), referenceFile("kiv-form.bin").toHex(' '));
    TMemoryStream resource;
    WriteComponentRes(&resource, QString(), tree.get());
    EXPECT_EQ(resource.bytes().toHex(' '), referenceFile("kiv-form.res").toHex(' '));
    const QString text = writeText(tree.get());
    EXPECT_EQ(text, QString::fromUtf8(referenceFile("kiv-form.txt")));

    SCOPED_TRACE("read back by ours");
    expectReferenceTree(readStream(binary.bytes()).get());
    expectReferenceTree(readResource(resource.bytes()).get());
    expectReferenceTree(readText(text).get());
}

} // namespace
} // namespace kiv
