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
        bool frameAtFarEdges = false;
    } cases[] = {
        {"designed place kept", poDesigned, nullptr, {30, 40}},
        {"screen centre", poScreenCenter, nullptr,
            {screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2}},
        {"desktop centre", poDesktopCenter, nullptr,
            {screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2}},
        {"owner form centre", poOwnerFormCenter, owner.get(), {200, 200}},
        // Regression: a window designed for a bigger screen ran off a small one's edges. Its
        // frame, where the platform draws one, stands inside too.
        {"designed place past the right and bottom edges", poDesigned, nullptr, {},
            {screen.x() + screen.width() - 50, screen.y() + screen.height() - 20}, true},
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
        if (c.frameAtFarEdges)
            EXPECT_EQ(form->widget()->frameGeometry().bottomRight(), screen.bottomRight());
        else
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

// Where the window and its frame stand, as the window system has them.
struct ShownWindow
{
    QRect frame;
    QRect client;
};
ShownWindow shownWindow(const TForm *form)
{
    return {form->widget()->frameGeometry(), form->widget()->geometry()};
}

// A window designed or stored for a bigger screen fits the screen's free area, frame and all,
// when it is first shown and when it is restored from maximised; one that fits keeps its size.
TEST(FormWindow, aWindowLargerThanTheScreenIsMadeToFitIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *name;
        TPosition position;
        QRect designed;
        TWindowState firstState;
        bool fitsAsDesigned;
    } cases[] = {
        {"wider and taller at its designed place", poDesigned,
            {screen.x() + 30, screen.y() + 40, screen.width() + 200, screen.height() + 100},
            wsNormal, false},
        {"taller only, near the bottom edge", poDesigned,
            {screen.x() + 10, screen.y() + screen.height() - 50, 300, screen.height() + 20},
            wsNormal, false},
        {"wider only, centred on the screen", poScreenCenter, {0, 0, screen.width() + 50, 120},
            wsNormal, false},
        {"smaller: kept as it is", poDesigned, {screen.x() + 30, screen.y() + 40, 300, 200},
            wsNormal, true},
        // Regression: the main window restored from maximised kept the screen's whole size, and
        // its bottom ran below the screen.
        {"the screen's whole size, shown maximised, then restored", poDesigned,
            {screen.x(), screen.y(), screen.width(), screen.height()}, wsMaximized, false},
        {"larger than the screen, shown maximised, then restored", poDesigned,
            {screen.x(), screen.y(), screen.width() + 300, screen.height() + 200}, wsMaximized,
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedPtr<TForm> form = newForm();
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(c.designed.x(), c.designed.y(), c.designed.width(), c.designed.height());
        form->SetPosition(c.position);
        form->SetWindowState(c.firstState);
        form->Show();
        QCoreApplication::processEvents();
        if (c.firstState != wsNormal) {
            ASSERT_EQ(form->WindowState(), c.firstState);
            form->SetWindowState(wsNormal);
            // The platform sends the restored size; the fit follows it.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(form->WindowState(), wsNormal);
        const ShownWindow shown = shownWindow(form.get());
        EXPECT_TRUE(screen.contains(shown.frame))
            << "frame " << shown.frame.x() << "," << shown.frame.y() << " " << shown.frame.width()
            << "x" << shown.frame.height();
        EXPECT_EQ(QSize(form->Width(), form->Height()), shown.client.size());
        if (c.fitsAsDesigned) {
            EXPECT_EQ(shown.client.size(), c.designed.size());
        } else {
            // As large as the free area lets it be in the direction that did not fit.
            const bool wide = c.designed.width() >= screen.width();
            const bool tall = c.designed.height() >= screen.height();
            if (wide)
                EXPECT_EQ(shown.frame.width(), screen.width());
            else
                EXPECT_EQ(shown.client.width(), c.designed.width());
            if (tall)
                EXPECT_EQ(shown.frame.height(), screen.height());
            else
                EXPECT_EQ(shown.client.height(), c.designed.height());
        }
        form->Hide();
    }
}

// A huge size typed for a shown window (a developer's inspector takes any integer) gives a
// window no larger than the desktop, whatever its style: the window system keeps a picture of it.
TEST(FormWindow, aShownWindowGrowsNoLargerThanTheDesktop)
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    for (const TFormBorderStyle style :
        {TFormBorderStyle::bsSizeable, TFormBorderStyle::bsSingle}) {
        SCOPED_TRACE(int(style));
        const OwnedPtr<TForm> form = newForm();
        form->SetBorderStyle(style);
        form->SetBounds(10, 10, 300, 200);
        form->Show();
        QCoreApplication::processEvents();
        form->SetWidth(2147483647);
        form->SetHeight(2147483647);
        const QSize shown = form->widget()->size();
        EXPECT_LE(shown.width(), desktop.width());
        EXPECT_LE(shown.height(), desktop.height());
        form->Hide();
    }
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
