#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::runtimeframe_test {
using namespace Qt::StringLiterals;

QString written(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

OwnedPtr<TComponent> readBack(const QString &text)
{
    TStringStream input(text);
    TReader reader(&input);
    return OwnedPtr<TComponent>(reader.ReadRootComponent(nullptr));
}

// A frame a script makes at run time: created by class with the form as owner, placed on it,
// holding a panel of its own.
OwnedPtr<TForm> formWithRuntimeFrame()
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    form->SetName(u"Host"_s);
    TFrame *frame = TFrame::Create(form.get());
    frame->SetName(u"Frame1"_s);
    frame->SetParent(form.get());
    TPanel *inner = TPanel::Create(frame);
    inner->SetName(u"Inner"_s);
    inner->SetParent(frame);
    return form;
}

// Such a frame used to be written as a plain object without its own controls: they were lost.
TEST(RuntimeFrame, ControlsOfAFrameMadeAtRunTimeWereLostWhenItsFormWasWritten)
{
    const OwnedPtr<TForm> form = formWithRuntimeFrame();
    auto *frame = static_cast<TFrame *>(form->FindComponent(u"Frame1"_s));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ComponentState().contains(csInline));
    EXPECT_FALSE(frame->FindComponent(u"Inner"_s)->ComponentState().contains(csInline))
        << "only frames are inline";

    const QString text = written(form.get());
    EXPECT_TRUE(text.contains(u"  inline Frame1: TFrame\r\n"_s)) << text.toStdString();
    const OwnedPtr<TComponent> again = readBack(text);
    TComponent *frameAgain = again->FindComponent(u"Frame1"_s);
    ASSERT_NE(frameAgain, nullptr);
    EXPECT_TRUE(frameAgain->ComponentState().contains(csInline));
    TComponent *innerAgain = frameAgain->FindComponent(u"Inner"_s);
    ASSERT_NE(innerAgain, nullptr);
    EXPECT_EQ(innerAgain->GetParentComponent(), frameAgain);
    EXPECT_EQ(again->FindComponent(u"Inner"_s), nullptr) << "the panel stays the frame's own";
    // The copy's root is renamed while the first form lives; the rest is written alike.
    EXPECT_EQ(written(again.get()).section(u"\r\n"_s, 1), text.section(u"\r\n"_s, 1));
}

// What a stream says wins: a frame written as a plain object comes back as one, so stored forms
// are written back as they were read.
TEST(RuntimeFrame, aFrameReadAsAPlainObjectStaysPlain)
{
    const QString text = u"object Host: TForm\r\n"
                         "  Left = 0\r\n"
                         "  Top = 0\r\n"
                         "  Width = 200\r\n"
                         "  Height = 100\r\n"
                         "  object Frame1: TFrame\r\n"
                         "    Left = 0\r\n"
                         "    Top = 0\r\n"
                         "    Width = 320\r\n"
                         "    Height = 240\r\n"
                         "  end\r\n"
                         "end\r\n"_s;
    const OwnedPtr<TComponent> form = readBack(text);
    TComponent *frame = form->FindComponent(u"Frame1"_s);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->ComponentState().contains(csInline));
    EXPECT_TRUE(written(form.get()).contains(u"  object Frame1: TFrame\r\n"_s));

    const OwnedPtr<TFrame> alone(TFrame::Create(nullptr));
    EXPECT_FALSE(alone->ComponentState().contains(csInline)) << "a frame without owner is a root";
}

// A frame class with a text of its own, as the shell's frames have.
class TTextFrame : public TFrame
{
    KIV_CLASS(TTextFrame, TFrame)

protected:
    using TFrame::TFrame;
};

// Two frames of one class made at run time in one window read the same root name from their
// text: the second one raised a duplicate-name error and was never made.
TEST(RuntimeFrame, aSecondFrameOfAClassInOneOwnerGetsANameOfItsOwn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"textframe.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("object TextFrame: TTextFrame\r\n  Width = 100\r\nend\r\n");
    file.close();
    RegisterFormResource(TTextFrame::classInfo(), path);
    const OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        TTextFrame *frame = TTextFrame::Create(form.get());
        EXPECT_EQ(frame->Width(), 100);
        names << frame->Name();
    }
    UnregisterFormResource(TTextFrame::classInfo());
    EXPECT_EQ(names, (QStringList {u"TextFrame"_s, u"TextFrame_1"_s, u"TextFrame_2"_s}));
}

} // namespace kiv::runtimeframe_test
