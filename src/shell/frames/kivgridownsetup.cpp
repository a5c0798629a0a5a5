/*
 * Turns a user's column layout of a list grid into text kept under one key of the user's registry,
 * and back into a view of the list. OwnGridSetupDatabase gives the first part of the key that
 * OwnGridSetupKey builds; that key then serves to read, write and delete the set-up and to
 * recognise its view in OwnGridSetupView. An empty key stands for "nowhere to keep it", and the
 * functions that take a key do nothing with it. Reading is strict: broken text is refused as a
 * whole, so the caller gets a complete set-up or none.
 */
#include "shell/frames/kivgridownsetup.h"

#include "controls/grids/kivgridsetup.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tviewedfielddesc.h"
#include "env/connectiontext.h"
#include "platform/core/exceptions.h"
#include "platform/core/registry.h"

#include <QRegularExpression>
#include <QSet>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// The root and the two value names are the stored format: after a change here, set-ups already
// kept are no longer found.
constexpr char16_t kRoot[] = u"Software\\Tellmar\\KIV\\GridSetups\\";
constexpr char16_t kColumnsValue[] = u"Columns";
constexpr char16_t kFrozenValue[] = u"Frozen";

// Turns a failed opening into null, so that reading and deleting can treat it as "nothing kept".
// WriteOwnGridSetup calls OpenUserRegistry itself, because it needs the exception's message.
std::unique_ptr<TRegistry> openStore()
{
    try {
        return OpenUserRegistry();
    } catch (const Exception &) {
        return {};
    }
}

// A name "A,B" becomes "A%2CB" and "50%" becomes "50%25". The characters in `special` must lie
// below 0x100: unescaped reads exactly two hex digits after each "%".
QString escaped(const QString &text, const QString &special)
{
    QString result;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == u'%' || special.contains(c)) {
            result += QChar(u'%');
            result += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            result += c;
        }
    }
    return result;
}

std::optional<QString> unescaped(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result += text[i];
            continue;
        }
        bool ok = false;
        // Both digits must be there: in "AB%2" the "%" is at 2 and the size is 4, so 2 + 2 < 4
        // fails, `ok` stays false and the whole text is refused.
        const uint code = i + 2 < text.size() ? text.mid(i + 1, 2).toUInt(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        result += QChar(char16_t(code));
        i += 2;
    }
    return result;
}

// A number written as the store writes it; one out of the range gives `outside`: a width or a
// frozen count no grid can show costs that one value, not the user's other columns.
std::optional<int> numberIn(const QString &text, int low, int high, int outside)
{
    // Only the plain form passes: "007", "-0", "+5" and an empty text give nothing. With a range
    // of 0 to 1000 and `outside` 0, "1500" and "-5" give 0, as does a number too long for
    // qlonglong.
    static const QRegularExpression integer(u"^-?[1-9][0-9]*$|^0$"_s);
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return !ok || value < low || value > high ? outside : int(value);
}

} // namespace

QString OwnGridColumnsText(const std::vector<TOwnGridColumn> &columns)
{
    QStringList entries;
    for (const TOwnGridColumn &column : columns)
        entries << escaped(column.field, u",;"_s) + (column.visible ? u",1,"_s : u",0,"_s)
                + QString::number(column.width);
    return entries.join(u';');
}

// The text is split before the names are unescaped, so an escaped comma or semicolon cannot break
// an entry. "NAME,1,20;A%2CB,0,1500" gives NAME shown at 20 and "A,B" hidden at 0, since 1500 is
// over the limit.
std::optional<std::vector<TOwnGridColumn>> ParseOwnGridColumns(const QString &text)
{
    std::vector<TOwnGridColumn> columns;
    QSet<QString> seen;
    bool anyShown = false;
    for (const QString &entry : text.split(u';')) {
        const QStringList parts = entry.split(u',');
        // An empty text also ends here: it splits into one empty entry, which has one part instead
        // of three.
        if (parts.size() != 3)
            return std::nullopt;
        const std::optional<QString> field = unescaped(parts[0]);
        const bool shown = parts[1] == u"1"_s;
        // Out of range: the property's own width.
        const std::optional<int> width = numberIn(parts[2], 0, kOwnGridSetupMaxWidth, 0);
        if (!field || field->trimmed().isEmpty() || (!shown && parts[1] != u"0"_s) || !width)
            return std::nullopt;
        // Names are compared without regard to case, so "Name" and "NAME" count as the same field
        // and the text is refused.
        if (seen.contains(field->toUpper()))
            return std::nullopt;
        seen.insert(field->toUpper());
        anyShown = anyShown || shown;
        columns.push_back({*field, shown, *width});
    }
    if (!anyShown)
        return std::nullopt;
    return columns;
}

QString OwnGridSetupDatabase(const QString &connectionText)
{
    const QString database = ConnectionTextValue(connectionText, u"Database"_s);
    if (database.isEmpty())
        return {};
    const QString host = ConnectionTextValue(connectionText, u"HostName"_s);
    const QString port = ConnectionTextValue(connectionText, u"Port"_s);
    // Host "srv", port "3050" and database "base" give "srv:3050/base"; without a port the colon
    // goes too, giving "srv/base".
    return host + (port.isEmpty() ? QString() : u":"_s + port) + u"/"_s + database;
}

QString OwnGridSetupKey(
    const QString &database, const QString &user, const QString &list, const QString &context)
{
    // One missing part gives no key at all, since a shorter path would mix this set-up with those
    // of other users, lists or contexts.
    if (database.isEmpty() || user.isEmpty() || list.isEmpty() || context.isEmpty())
        return {};
    return QString::fromUtf16(kRoot) + RegistryKeyPart(database) + u'\\' + RegistryKeyPart(user)
        + u'\\' + RegistryKeyPart(list) + u'\\' + RegistryKeyPart(context);
}

std::optional<TOwnGridSetup> ReadOwnGridSetup(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    const std::unique_ptr<TRegistry> store = openStore();
    try {
        // Opened without creating, so looking for a set-up leaves no empty key behind;
        // WriteOwnGridSetup passes true instead.
        if (!store || !store->OpenKey(u"\\"_s + key, false))
            return std::nullopt;
        const std::optional<std::vector<TOwnGridColumn>> columns
            = ParseOwnGridColumns(store->ReadString(QString::fromUtf16(kColumnsValue)));
        // Written with WriteInteger but read as text, so that numberIn can tell a broken value
        // (the set-up is refused) from one out of range (0 frozen columns).
        const std::optional<int> frozen = numberIn(
            store->ReadString(QString::fromUtf16(kFrozenValue)), 0, kOwnGridSetupMaxFrozen, 0);
        if (!columns || !frozen)
            return std::nullopt;
        return TOwnGridSetup {*columns, *frozen};
    } catch (const Exception &) {
        return std::nullopt;
    }
}

bool WriteOwnGridSetup(const QString &key, const TOwnGridSetup &setup, QString *why)
{
    if (key.isEmpty())
        return false;
    try {
        const std::unique_ptr<TRegistry> store = OpenUserRegistry();
        if (!store->OpenKey(u"\\"_s + key, true))
            return false;
        store->WriteString(QString::fromUtf16(kColumnsValue), OwnGridColumnsText(setup.columns));
        store->WriteInteger(QString::fromUtf16(kFrozenValue), setup.frozen);
        return true;
    } catch (const Exception &e) {
        // `why` is touched only here; an empty key, or an OpenKey that returns false, leaves it as
        // the caller passed it.
        if (why)
            *why = e.message();
        return false;
    }
}

void DeleteOwnGridSetup(const QString &key)
{
    const std::unique_ptr<TRegistry> store = openStore();
    // With an empty key the path below would be a lone backslash, naming no set-up.
    if (key.isEmpty() || !store)
        return;
    try {
        store->DeleteKey(u"\\"_s + key);
    } catch (const Exception &) {
        // A store that cannot be written keeps the set-up; the grid shows its defaults anyway.
    }
}

// Finds or adds the view marked with the key, then lays out its columns again on each call, so an
// existing view follows a changed set-up. `setup.frozen` is not applied here.
TGridSetup *OwnGridSetupView(TListDesc *list, const QString &key, const TOwnGridSetup &setup)
{
    TGridSetups *views = list ? list->Views() : nullptr;
    if (!views || key.isEmpty())
        return nullptr;
    TGridSetup *view = nullptr;
    for (int i = 2; i < views->Count() && !view; ++i) {
        TGridSetup *each = views->ViewAt(i);
        for (int k = 0; k < each->UserPropCount() && !view; ++k)
            if (each->UserPropID(k) == gskNotChosen && each->UserPropValue(k) == key)
                view = each;
    }
    if (!view) {
        // The search above starts at index 2, so a view added at 0 or 1 would not be found again
        // and each call would add another. The result of this call is not used.
        views->ViewAt(1);
        view = views->AddView();
        view->SetIsUser(true);
        view->SetUserProp(gskNotChosen, key);
    }
    TViewFields *standard = views->ViewAt(0)->ViewFields();
    // Each property's entry in this view beside its entry in the list's own.
    std::vector<std::pair<TFieldView *, TFieldView *>> own;
    for (int i = 0; i < standard->Count(); ++i)
        if (TFieldView *column = standard->ViewAt(i); column && column->Prop())
            own.emplace_back(column->Prop()->ViewFor(view), column);
    // One counter runs through both loops, so the places have no gaps. With list columns A, B, C,
    // D and a set-up naming C, X, A, the order becomes C 0, A 1, B 2, D 3; the unknown X takes no
    // place.
    int place = 0;
    QSet<TFieldView *> placed;
    for (const TOwnGridColumn &column : setup.columns) {
        TFieldView *fieldView = view->FieldViewOf(column.field);
        // Two names may lead to the same field view; the first one decides its place, visibility
        // and width.
        if (!fieldView || placed.contains(fieldView))
            continue;
        placed.insert(fieldView);
        fieldView->SetIndex(place++);
        fieldView->SetVisible(column.visible);
        fieldView->SetDisplayWidth(column.width);
    }
    // The list's columns the set-up does not name come after, as the list's own view has them.
    for (const auto &[fieldView, from] : own) {
        if (placed.contains(fieldView))
            continue;
        fieldView->SetIndex(place++);
        fieldView->SetVisible(from->Visible());
        fieldView->SetDisplayWidth(from->DisplayWidth());
    }
    return view;
}

} // namespace kiv
