#pragma once

#include "foundation/forms/sqlwaitwindow.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kivtest {

// Stands between the driver and the window: once the window is up and `ready` says that the
// server keeps the statement waiting, it does once what the user does.
class WaitWindowUser final : public kiv::SqlWaitWatcher
{
public:
    WaitWindowUser(
        kiv::SqlWaitWindow &window, std::function<bool()> ready, std::function<void(QWidget *)> act)
        : m_window(window)
        , m_ready(std::move(ready))
        , m_act(std::move(act))
    { }

    bool stillWaiting() override
    {
        if (m_window.stillWaiting())
            return true;
        if (m_acted || !m_window.window() || !m_ready())
            return false;
        m_acted = true;
        shown = m_window.window()->isVisible();
        title = m_window.window()->windowTitle();
        m_act(m_window.window());
        return m_window.stillWaiting();
    }
    void waitEnded() noexcept override
    {
        m_window.waitEnded();
        ++ended;
    }

    bool shown = false;
    QString title;
    int ended = 0;

private:
    kiv::SqlWaitWindow &m_window;
    std::function<bool()> m_ready;
    std::function<void(QWidget *)> m_act;
    bool m_acted = false;
};

// What the user does to break a wait.
struct WaitWindowBreak
{
    const char *name;
    std::function<void(QWidget *)> act;
};

inline std::vector<WaitWindowBreak> waitWindowBreaks()
{
    using namespace Qt::StringLiterals;
    return {
        {"Esc", [](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"the button",
            [](QWidget *window) {
                auto *button = window->findChild<QPushButton *>(u"kivSqlWaitBreak"_s);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), u"Прервать"_s);
                button->click();
            }},
        {"closing the window", [](QWidget *window) { window->close(); }},
    };
}

} // namespace kivtest
