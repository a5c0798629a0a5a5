#pragma once

#include "platform/core/formatsettings.h"

#include <QChar>
#include <QString>

namespace kiv {

// An edit mask of the class library ("!99/99/0000;1;_") as QLineEdit takes it.
struct QtEditMask
{
    // The Qt input mask with its blank character (";_"); empty for an empty mask.
    QString inputMask;
    // The second field: with "0" the value leaves the literals out.
    bool saveLiterals = true;
    QChar blank = u'_';
};

// Converts the class library's mask syntax to Qt's. The character classes swap names ("0" is a
// required digit there, "9" here); ">" and "<" stay, "<>" becomes "!"; "\" escapes; ":" and "/"
// become the time and date separators of the settings; a leading "!" (leading blanks) is taken by
// the converter. Characters that are literals there but special in Qt's syntax are escaped.
QtEditMask ConvertEditMask(const QString &mask, const TFormatSettings &settings);
QtEditMask ConvertEditMask(const QString &mask);

// The text of an edit under a converted mask without the mask's literal characters.
QString StripMaskLiterals(const QString &text, const QString &inputMask);

} // namespace kiv
