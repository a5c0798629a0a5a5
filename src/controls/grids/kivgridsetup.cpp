/*
 * Loads the stored set-ups of a list and picks the one that fits a grid's surroundings.
 * SelectGridSetup has LoadGridSetups fill the list's views, once per list, then gathers the
 * surroundings in a SetupContext and returns the first loaded set-up whose properties all agree
 * with it. The first two views are not loaded from storage and take no part in the choice. Each
 * set-up is read with two further procedures, one for its properties and one for its fields.
 */
#include "controls/grids/kivgridsetup.h"

#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"

#include <optional>

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

// A select procedure of the set-up storage, opened on the "KIV" list and freed by its holder.
OwnedPtr<TDataSet> openGridSetupProc(const QString &name, const QString &params)
{
    // The holder frees the data set if a later step throws. Name, list and parameters are set
    // before Open, which runs the procedure with them.
    OwnedPtr<TDataSet> proc(NewSelectProcDataSet(nullptr));
    if (!proc)
        throw Exception(u"Не удалось создать процедуру %1"_s.arg(name));
    SetSelectProcName(proc.get(), name);
    SetDataSetListID(proc.get(), u"KIV"_s);
    SetProcParamsOf(proc.get(), params);
    SetAppServerProcSQL(proc.get()); // nothing outside the application-server mode
    proc->Open();
    return proc;
}

void readGridSetupItems(TGridSetup *setup)
{
    OwnedPtr<TDataSet> items
        = openGridSetupProc(u"FP_GRIDSETUPITEMCS"_s, QString::number(setup->SetupID()));
    // The field objects are looked up once and show the values of whichever record is current, so
    // the loop need not search by name again.
    TField *key = items->FieldByName(u"TYPEID"_s);
    TField *value = items->FieldByName(u"VAL"_s);
    for (items->First(); !items->Eof(); items->Next())
        setup->SetUserProp(key->AsInteger(), value->AsString());
    items->Close();
}

void readGridSetupFields(TGridSetup *setup)
{
    OwnedPtr<TDataSet> fields
        = openGridSetupProc(u"FP_GRIDSETUPFIELDS"_s, QString::number(setup->SetupID()));
    TField *name = fields->FieldByName(u"ROOTID"_s);
    TField *index = fields->FieldByName(u"FIELDINDEX"_s);
    TField *visible = fields->FieldByName(u"FIELDVISIBLE"_s);
    TField *cardVisible = fields->FieldByName(u"FIELDPROPERTYVISIBLE"_s);
    TField *width = fields->FieldByName(u"FIELDCOLUMNWIDTH"_s);
    for (fields->First(); !fields->Eof(); fields->Next()) {
        // A property the list no longer has is passed over.
        TFieldView *view = setup->FieldViewOf(name->AsString());
        if (!view)
            continue;
        view->SetIndex(index->AsInteger());
        // Only 1 counts as visible; any other number hides the field.
        view->SetVisible(visible->AsInteger() == 1);
        view->SetPropertyVisible(cardVisible->AsInteger() == 1);
        view->SetDisplayWidth(width->AsInteger());
    }
    fields->Close();
}

// What the grid's surroundings say for each key; read lazily, the base identifier every time.
class SetupContext
{
public:
    // The source must not be nil, while the grid may be. Only the source's direct owner gives its
    // name, but the form is searched for along the grid's whole chain of owners, and the nearest
    // one with the interface wins.
    SetupContext(TDataSource *source, TComponent *grid, int setupNumber)
        : m_setupNumber(setupNumber)
    {
        if (TComponent *owner = source->Owner())
            m_sourceOwner = owner->Name();
        for (TComponent *owner = grid ? grid->Owner() : nullptr; owner; owner = owner->Owner())
            if (auto *form = QueryObjectInterface<IXKIVClientForm>(owner)) {
                m_objectID = QString::number(form->GetCurrentObjectID());
                QString listName;
                form->GetCurrentListName(listName);
                m_listName = listName;
                break;
            }
    }

    // Nothing when the key takes no part in the choice.
    std::optional<QString> valueOf(int key) const
    {
        switch (key) {
        case gskObjectID:
            return m_objectID.value_or(QString());
        case gskBaseID:
            return m_objectID ? baseID() : QString();
        case gskListName:
            return m_listName;
        case gskSourceOwner:
            return m_sourceOwner;
        case gskRecordGrid:
            // The same for every grid; whether the caller asked for a record grid is tested apart,
            // in setupForRecordGrids.
            return u"1"_s;
        case gskSetupNumber:
            return QString::number(m_setupNumber);
        default:
            return std::nullopt;
        }
    }

private:
    // Needs m_objectID to hold a value, which valueOf checks first. Each call runs a procedure, so
    // every set-up compared on this key costs one.
    QString baseID() const
    {
        OwnedPtr<TDataSet> proc = openGridSetupProc(u"FP_GRIDSETUPBID"_s, *m_objectID);
        const QString value = proc->FieldByName(u"BASEID"_s)->AsString();
        proc->Close();
        return value;
    }

    int m_setupNumber;
    QString m_sourceOwner;
    std::optional<QString> m_objectID;
    QString m_listName;
};

// All properties must agree, compared as exact text. For set-up number 3 a stored "3" matches and
// "03" does not, and one more property with a different object identifier makes the set-up fail. A
// set-up without properties matches everywhere.
bool setupMatches(TGridSetup *setup, const SetupContext &context)
{
    for (int i = 0; i < setup->UserPropCount(); ++i) {
        // A key outside the table makes the set-up not match.
        const std::optional<QString> expected = context.valueOf(setup->UserPropID(i));
        if (!expected || *expected != setup->UserPropValue(i))
            return false;
    }
    return true;
}

// Looks only for the presence of the key; its value was already compared in setupMatches.
bool setupForRecordGrids(TGridSetup *setup)
{
    for (int i = 0; i < setup->UserPropCount(); ++i)
        if (setup->UserPropID(i) == gskRecordGrid)
            return true;
    return false;
}

} // namespace

void LoadGridSetups(TListDesc *list)
{
    if (!list || list->GridSetupsLoaded())
        return;
    TGridSetups *views = list->Views();
    // Removes what an earlier, interrupted load may have left, so that its set-ups do not appear
    // twice.
    while (views->Count() > 2)
        views->Delete(views->Count() - 1);
    // The list's name is quoted because the parameters are passed as one comma-separated text.
    OwnedPtr<TDataSet> setups = openGridSetupProc(
        u"FP_GRIDSETUPS"_s, u"-45500,NULL,NULL,NULL,"_s + QuotedStr(list->GetName()));
    TField *id = setups->FieldByName(u"ID"_s);
    TField *userFlag = setups->FieldByName(u"UserFlag"_s);
    for (setups->First(); !setups->Eof(); setups->Next()) {
        TGridSetup *setup = views->AddView();
        setup->SetSetupID(id->AsInteger());
        setup->SetIsUser(userFlag->AsInteger() == 1);
        readGridSetupItems(setup);
        readGridSetupFields(setup);
    }
    setups->Close();
    // Set last: if a procedure throws on the way, the list still counts as not loaded and the next
    // call starts afresh.
    list->SetGridSetupsLoaded(true);
}

// Answers nil without a source, a list description, a loaded set-up or a match. The result stays
// in the list's views, so the caller must not free it.
TGridSetup *SelectGridSetup(TDataSource *source, TComponent *grid, int setupNumber, bool recordGrid)
{
    TListDesc *list = source ? ListDescOf(source->DataSet()) : nullptr;
    if (!list)
        return nullptr;
    LoadGridSetups(list);
    TGridSetups *views = list->Views();
    if (views->Count() <= 2)
        return nullptr;
    const SetupContext context(source, grid, setupNumber);
    // The order of loading decides between several matches, so a general set-up that comes early
    // hides a more specific one after it.
    for (int i = 2; i < views->Count(); ++i) {
        TGridSetup *setup = views->ViewAt(i);
        if (setupMatches(setup, context) && (!recordGrid || setupForRecordGrids(setup)))
            return setup;
    }
    return nullptr;
}

} // namespace kiv
