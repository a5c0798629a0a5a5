/*
 * Two helpers for tests of item views: one counts the pixels of an image close to a colour, the
 * other runs steps on a model and returns the failures that Qt's model tester logged meanwhile.
 */
#pragma once

#include <QAbstractItemModelTester>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <cstdlib>
#include <functional>

namespace kiv {

// How many pixels of the rectangle are within the tolerance of the colour.
inline int countColour(const QImage &image, const QRect &rect, QRgb wanted, int tolerance)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - qRed(wanted)) <= tolerance
                && std::abs(c.green() - qGreen(wanted)) <= tolerance
                && std::abs(c.blue() - qBlue(wanted)) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Runs the steps with QAbstractItemModelTester watching the model; answers what it reported.
inline QStringList modelTesterFailures(
    QAbstractItemModel *model, const std::function<void()> &steps)
{
    // A message handler is a plain function pointer, so the lambda can capture nothing and the
    // list has to be static. It outlives the call, hence the clearing.
    static QStringList failures;
    failures.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
              if (message.contains(QStringLiteral("FAIL")))
                  failures << message;
          });
    {
        // Warning mode turns a failure into a log message the handler can catch. The block ends
        // the tester before the previous handler comes back.
        QAbstractItemModelTester tester(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
        steps();
    }
    qInstallMessageHandler(previous);
    return failures;
}

} // namespace kiv
