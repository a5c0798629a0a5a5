#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QStyle>

namespace kiv {

// One style of the class for all the widgets that take it, made over the application's style on
// first need; it goes with the application.
template<class Style> Style *SharedProxyStyle()
{
    static QPointer<Style> style;
    if (!style) {
        style = new Style(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace kiv
