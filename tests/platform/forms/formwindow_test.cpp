#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiv::formwindow_test {
using namespace Qt::StringLiterals;

OwnedPtr<TForm> newForm(TComponent *owner = nullptr)
{
    return OwnedPtr<TForm>(TForm::CreateNew<TForm>(owner));
}

struct BorderCase
{
    const char *name;
    TFormBorderStyle style;
    TBorderIcons icons;
    TFormStyle formStyle;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
    bool fixedSize;
};

const BorderCase kBorderCases[] = {
    {"sizeable with every icon", TFormBorderStyle::bsSizeable,
        {biSystemMenu, biMinimize, biMaximize}, fsNormal,
        Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint,
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, false},
    {"single without maximize", TFormBorderStyle::bsSingle, {biSystemMenu, biMinimize}, fsNormal,
        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint, Qt::WindowMaximizeButtonHint,
        true},
    {"no system menu: no close button", TFormBorderStyle::bsSizeable, {biMinimize}, fsNormal,
        Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint, false},
    {"dialogs never minimize or maximize", TFormBorderStyle::bsDialog,
        {biSystemMenu, biMinimize, biMaximize}, fsNormal, Qt::Dialog | Qt::WindowCloseButtonHint,
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, true},
    {"no border, no buttons", TFormBorderStyle::bsNone, {biSystemMenu, biMinimize, biMaximize},
        fsNormal, Qt::FramelessWindowHint,
        Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint, false},
    {"tool window", TFormBorderStyle::bsToolWindow, {biSystemMenu}, fsNormal, Qt::Tool, {}, true},
    {"stay on top", TFormBorderStyle::bsSizeable, {biSystemMenu}, fsStayOnTop,
        Qt::WindowStaysOnTopHint, {}, false},
};

// The border style, icons and stay-on-top become the window's flags, and the fixed styles keep
// the window at the form's size; changing them on a shown form keeps it shown.
TEST(FormWindow, borderStyleIconsAndStayOnTopBecomeWindowFlags)
{
    for (const BorderCase &c : kBorderCases) {
        SCOPED_TRACE(c.name);
        const OwnedPtr<TForm> form = newForm();
        form->SetBounds(10, 10, 300, 200);
        form->Show();
        form->SetBorderStyle(c.style);
        form->SetBorderIcons(c.icons);
        form->SetFormStyle(c.formStyle);
        QWidget *window = form->widget();
        ASSERT_NE(window, nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(flags & c.present, c.present) << std::hex << int(flags);
        EXPECT_EQ(flags & c.absent, Qt::WindowFlags()) << std::hex << int(flags);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.fixedSize);
        if (c.fixedSize) {
            EXPECT_EQ(window->minimumSize(), QSize(form->Width(), form->Height()));
        }
    }
}

TEST(FormWindow, positionCentresAtTheFirstShowOnTheScreenOrTheOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const OwnedPtr<TForm> owner = newForm();
    owner->SetBounds(100, 100, 400, 300);

    const struct
    {
        const char *name;
        TPosition position;
        TComponent *owner;
        QPoint expected;
        QPoint designed = {30, 40};
    } cases[] = {
        {"designed place kept", poDesigned, nullptr, {30, 40}},
        {"screen centre", poScreenCenter, nullptr,
            {screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2}},
        {"desktop centre", poDesktopCenter, nullptr,
            {screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2}},
        {"owner form centre", poOwnerFormCenter, owner.get(), {200, 200}},
        // Regression: a window designed for a bigger screen ran off a small one's edges.
        {"designed place past the right and bottom edges", poDesigned, nullptr,
            {screen.x() + screen.width() - 200, screen.y() + screen.height() - 100},
            {screen.x() + screen.width() - 50, screen.y() + screen.height() - 20}},
        {"designed place before the left and top edges", poDesigned, nullptr,
            {screen.x(), screen.y()}, {screen.x() - 80, screen.y() - 60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedPtr<TForm> form = newForm(c.owner);
        form->SetBounds(c.designed.x(), c.designed.y(), 200, 100);
        form->SetPosition(c.position);
        form->Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(QPoint(form->Left(), form->Top()), c.expected);
        EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(200, 100));
        form->Hide();
    }

    // A maximised window keeps its state whatever place it was designed at.
    const OwnedPtr<TForm> maximised = newForm();
    maximised->SetBounds(screen.x() + screen.width() - 50, screen.y(), 200, 100);
    maximised->SetWindowState(wsMaximized);
    maximised->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(maximised->WindowState(), wsMaximized);
}

// The inner size is the client area the aligned controls fill, before and after showing.
TEST(FormWindow, clientSizeIsWhatAlignedControlsFill)
{
    const OwnedPtr<TForm> form = newForm();
    form->SetClientWidth(320);
    form->SetClientHeight(200);
    TPanel *panel = TPanel::Create(form.get());
    panel->SetAlign(alClient);
    panel->SetParent(form.get());
    EXPECT_EQ(panel->BoundsRect().toQRect(), QRect(0, 0, 320, 200));
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), QSize(320, 200));
    EXPECT_EQ(panel->BoundsRect().toQRect(), QRect(0, 0, 320, 200));
    form->SetClientWidth(250);
    EXPECT_EQ(panel->Width(), 250);
}

// Work windows are pages, so an MDI child form is kept as such but never counted.
TEST(FormWindow, mdiMembersAnswerAsIfNoMdiChildExisted)
{
    const OwnedPtr<TForm> main = newForm();
    main->SetFormStyle(fsMDIForm);
    const OwnedPtr<TForm> child = newForm(main.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(5, 6, 100, 80);
    child->Show();
    EXPECT_EQ(child->FormStyle(), fsMDIChild);
    EXPECT_EQ(main->MDIChildCount(), 0);
    EXPECT_EQ(main->ActiveMDIChild(), nullptr);
    main->Cascade();
    main->Tile();
    EXPECT_EQ(child->BoundsRect().toQRect(), QRect(5, 6, 100, 80));
}

TEST(FormWindow, fontHeightIsPixelsAt96DpiAndFamiliesMapToInstalledOnes)
{
    TFont font;
    font.SetHeight(-11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.toQFont().pixelSize(), 11);
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    font.SetHeight(0);
    EXPECT_EQ(font.toQFont().pointSizeF(), QApplication::font().pointSizeF())
        << "0 is the program's default size";

    const QString sans = QApplication::font().family();
    const struct
    {
        const char *name;
        QString family;
    } cases[] = {
        {"default", sans},
        {"MS Sans Serif", sans},
        {"arial", u"Liberation Sans"_s},
        {"Times New Roman", u"Liberation Serif"_s},
        {"Courier New", u"Liberation Mono"_s},
        {"DejaVu Serif", u"DejaVu Serif"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        font.SetName(QString::fromLatin1(c.name));
        font.SetHeight(-11);
        const QFont qfont = font.toQFont();
        EXPECT_EQ(QFontInfo(qfont).family(), c.family) << "the font is installed and chosen";
        EXPECT_EQ(QFontInfo(qfont).pixelSize(), 11);
    }
}

} // namespace kiv::formwindow_test
