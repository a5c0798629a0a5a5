#pragma once

#include <QWidget>

namespace kiv {

class TControl;

// The widget of controls that paint themselves (graphic controls, panels, frames, forms): its
// paint events draw through the control's Paint with a canvas over the painter.
class TControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TControlWidget(TControl *control, QWidget *parent = nullptr);
    // The control is gone (the widget waits for its deletion): nothing is painted any more.
    void detach() { m_control = nullptr; }
    TControl *control() const { return m_control; }
    // What the paint event in progress asks for, in the widget's coordinates; empty outside one.
    const QRegion &paintRegion() const { return m_paintRegion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TControl *m_control;
    QRegion m_paintRegion;
    bool m_lastPaintFailed = false;
};

// The window of a form: closing it from the window system asks the form's close protocol,
// which decides whether and how the window goes.
class TFormWidget : public TControlWidget
{
    Q_OBJECT

public:
    using TControlWidget::TControlWidget;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The Qt event filter of every control's widgets: each event goes to its control
// (TControl::widgetEvent) under the exception guard.
class ControlEventFilter : public QObject
{
    Q_OBJECT

public:
    // Events of the object go to the control until detached.
    static void attach(QObject *object, TControl *control);
    static void detach(QObject *object);
    static TControl *controlOf(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static ControlEventFilter *instance();
};

} // namespace kiv
