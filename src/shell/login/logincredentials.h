#pragma once

#include <QString>

namespace kiv {

// The connection text an attempt connects with. A template that holds both ";User ID=;" and
// ";Password=;" as pairs of their own (not inside another pair's quoted value) gets the typed
// user name and password, quoted (QuoteConnectionTextValue: ";", "=" or a quote typed never
// starts a key), into the first of each (in a copy: the template stays empty for the next
// attempt); such a template with a quote left open raises kLoginTemplateQuoteOpen. Any other
// template is used unchanged and the typed credentials are checked by the user check alone.
QString FillCredentials(
    const QString &connectionTemplate, const QString &userName, const QString &password);

} // namespace kiv
