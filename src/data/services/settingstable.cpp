/*
 * Builds a query over an alias's VALLIST table, gives it its own insert, update and delete
 * statements, and opens it. The list ID goes in before the table name is asked for, and the same
 * qualified name then serves all four statements. Only a table that opened reaches the owner and
 * the settings registration.
 */
#include "data/services/settingstable.h"

#include "data/datasets/tkivzeosqlocation.h"
#include "data/services/settingsstore.h"
#include "foundation/kivlog.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzupdatesql.h"

namespace kiv {

using namespace Qt::StringLiterals;

TKIVZeosQLocation *OpenSettingsTable(TComponent *owner, const QString &aliasName)
{
    // Held without an owner until it is open, so the early return below frees it.
    OwnedPtr<TKIVZeosQLocation> table(TKIVZeosQLocation::Create(nullptr));
    table->SetName(u"VALLIST"_s);
    table->SetListID(aliasName);
    const QString name = table->ListControl()->QualifyObjectName(u"VALLIST"_s);
    table->SQL()->SetText(u"SELECT * FROM "_s + name);
    TZUpdateSQL *update = TZUpdateSQL::Create(table.get());
    update->InsertSQL()->SetText(u"INSERT INTO "_s + name
        + u" (ROOTID, VSTRING, VFLOAT, VINTEGER, VDATE, VTIME, VBOOLEAN) VALUES (:ROOTID, "
          ":VSTRING, :VFLOAT, :VINTEGER, :VDATE, :VTIME, :VBOOLEAN)"_s);
    // OLD_ROOTID is the key as it was read, so a row whose ROOTID was edited is still found.
    update->ModifySQL()->SetText(u"UPDATE "_s + name
        + u" SET ROOTID = :ROOTID, VSTRING = :VSTRING, VFLOAT = :VFLOAT, VINTEGER = :VINTEGER, "
          "VDATE = :VDATE, VTIME = :VTIME, VBOOLEAN = :VBOOLEAN WHERE ROOTID = :OLD_ROOTID"_s);
    update->DeleteSQL()->SetText(u"DELETE FROM "_s + name + u" WHERE ROOTID = :OLD_ROOTID"_s);
    table->SetUpdateObject(update);
    try {
        table->Open();
    } catch (const Exception &e) {
        WriteLogText(name + u": "_s + e.message(), u"Ошибка открытия таблицы настроек"_s);
        return nullptr;
    }
    if (owner)
        owner->InsertComponent(table.get());
    TKIVZeosQLocation *opened = table.release();
    AddSettingsDataSet(opened);
    return opened;
}

} // namespace kiv
