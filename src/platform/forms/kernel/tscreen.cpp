/*
 * Keeps what the program's forms and data modules report of themselves and follows the focus of
 * the whole application. The lists hold plain pointers, so a form or module has to be removed
 * before it goes; the active form and control are weak references. Focus changes arrive from Qt
 * through the connection made in Init and cut in BeforeDestruction. The pointer shape is kept as a
 * single override cursor of Qt.
 */
#include "platform/forms/kernel/tscreen.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tdatamodule.h"
#include "platform/ui/exceptionboundary.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kiv {

TScreen::TScreen(TComponent *owner)
    : TComponent(owner)
{ }

TScreen::~TScreen() = default;

void TScreen::Init()
{
    TComponent::Init();
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The application object may outlive the screen, so the slot holds a weak reference and
        // does nothing once the screen is gone.
        const WeakRef<TScreen> self(this);
        m_focusConnection = QObject::connect(
            application, &QApplication::focusChanged, guarded([self](QWidget *, QWidget *now) {
                if (TScreen *screen = self.get())
                    screen->focusChanged(now);
            }));
    }
}

void TScreen::BeforeDestruction()
{
    QObject::disconnect(m_focusConnection);
    // The override cursor belongs to the application, not to this object, and would stay on after
    // the screen is gone.
    if (m_cursor != crDefault)
        SetCursor(crDefault);
    TComponent::BeforeDestruction();
}

TCustomForm *TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_forms[size_t(index)];
}

TDataModule *TScreen::DataModules(int index) const
{
    if (index < 0 || index >= DataModuleCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_dataModules[size_t(index)];
}

void TScreen::addForm(TCustomForm *form)
{
    // A form reported twice is listed once.
    if (std::find(m_forms.begin(), m_forms.end(), form) == m_forms.end())
        m_forms.push_back(form);
}

void TScreen::removeForm(TCustomForm *form)
{
    std::erase(m_forms, form);
}

void TScreen::formActivated(TCustomForm *form)
{
    const auto it = std::find(m_forms.begin(), m_forms.end(), form);
    // Brings the form to the front and keeps the order of the others: with A, B, C listed,
    // activating C gives C, A, B. This happens even when the form is already the active one.
    if (it != m_forms.end())
        std::rotate(m_forms.begin(), it, it + 1);
    if (m_activeForm.get() == form)
        return;
    // Set before the event, so that a handler reading ActiveForm sees the new form.
    m_activeForm = form;
    OnActiveFormChange(this);
}

void TScreen::addDataModule(TDataModule *module)
{
    if (std::find(m_dataModules.begin(), m_dataModules.end(), module) == m_dataModules.end())
        m_dataModules.push_back(module);
}

void TScreen::removeDataModule(TDataModule *module)
{
    std::erase(m_dataModules, module);
}

TComponent *TScreen::findByName(const QString &name) const
{
    // Unnamed forms and modules would otherwise match an empty name.
    if (name.isEmpty())
        return nullptr;
    // Forms come before data modules, and among forms of the same name the most recently activated
    // wins.
    for (TCustomForm *form : m_forms) {
        if (AnsiSameText(form->Name(), name))
            return form;
    }
    for (TDataModule *module : m_dataModules) {
        if (AnsiSameText(module->Name(), name))
            return module;
    }
    return nullptr;
}

void TScreen::focusChanged(QWidget *now)
{
    TControl *control = now ? ControlEventFilter::controlOf(now) : nullptr;
    TWinControl *active = control && control->InheritsFrom(TWinControl::classInfo())
        ? static_cast<TWinControl *>(control)
        : nullptr;
    // The last windowed control stays the active one when the focus leaves the program or goes to
    // a widget without such a control.
    if (!active || active == m_activeControl.get())
        return;
    m_activeControl = active;
    OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    // Read before m_cursor changes: it tells whether an override of ours is already on Qt's stack,
    // which never holds more than one from here.
    const bool hadOverride = m_cursor != crDefault;
    m_cursor = cursor;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // A cursor without a Qt shape counts as crDefault, so m_cursor differs from crDefault exactly
    // while an override is set.
    if (cursor == crDefault || !CursorShapeOf(cursor, shape)) {
        if (hadOverride)
            QGuiApplication::restoreOverrideCursor();
        m_cursor = crDefault;
        return;
    }
    if (hadOverride)
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

TStringList *TScreen::Fonts()
{
    // Built at the first call and kept, so families installed later do not appear. The list stays
    // the screen's own.
    if (!m_fonts) {
        m_fonts = std::make_unique<TStringList>();
        m_fonts->AddStrings(QFontDatabase::families());
        m_fonts->SetSorted(true);
    }
    return m_fonts.get();
}

int TScreen::Width() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size is 0.
    return screen ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

} // namespace kiv
