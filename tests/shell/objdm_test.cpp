/*
 * Table-driven checks of the functions that decide, from an object's row, what is built and which
 * permissions apply. The fixture turns column/value pairs into one-row memory data sets. One test
 * reads identifiers out of such rows, one feeds ready-made identifiers and owner names to the
 * decision functions, and the last links two rows as master and detail to search for permission
 * fields. Every loop sets a trace, so a failure names its case.
 */
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "shell/modules/kivobjdm.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace kiv::objdm_test {
using namespace Qt::StringLiterals;

class ObjRows : public ::testing::Test
{
protected:
    // One row of the named columns (all text but "PARENTID" and the permissions).
    TMemDataSet *row(const std::vector<std::pair<QString, Variant>> &columns)
    {
        TMemDataSet *data = TMemDataSet::Create(owner.get());
        for (const auto &[name, value] : columns) {
            // PARENTID is a text column here too, which lets a case hold a value that is no
            // number, such as "-300000x".
            const bool flag = name == u"DA"_s || name == u"EA"_s || name == u"IA"_s;
            data->FieldDefs()->Add(name, flag ? ftBoolean : ftString, flag ? 0 : 40);
        }
        // The columns must be defined before the data set opens, hence one pass to define them and
        // a second to fill the appended row.
        data->Open();
        data->Append();
        for (const auto &[name, value] : columns)
            data->FieldByName(name)->SetValue(value);
        data->Post();
        return data;
    }
    TDataSource *sourceOf(TDataSet *data)
    {
        TDataSource *source = TDataSource::Create(owner.get());
        source->SetDataSet(data);
        return source;
    }

    // Owner of the data sets and sources made by the helpers: tests use the raw pointers and don't
    // free them.
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(ObjRows, IdentifiersOfTheRowAndTheAccessElementsParent)
{
    const QString list = u"контрагенты"_s;
    struct Case
    {
        const char *name;
        std::vector<std::pair<QString, Variant>> columns;
        bool withList;
        TObjIdentifiers expected;
    };
    // The parent "-300000" overrides the row: its own list and form script "ф" give way to a fixed
    // list and panel script, and the form script ends up empty. "-3" and "-300000x" leave "ф" in
    // place.
    const std::vector<Case> cases = {
        {"all three",
            {{u"OBJLISTID"_s, list}, {u"PANELSCRIPTID"_s, u"п"_s}, {u"SCRIPTID"_s, u"ф"_s}}, true,
            {list, u"п"_s, u"ф"_s}},
        {"list not read while the content is hidden",
            {{u"OBJLISTID"_s, list}, {u"PANELSCRIPTID"_s, u"п"_s}}, false,
            {QString(), u"п"_s, QString()}},
        {"missing columns read empty", {{u"NAME"_s, u"x"_s}}, true, {}},
        {"null columns read empty", {{u"OBJLISTID"_s, Null()}, {u"SCRIPTID"_s, Null()}}, true, {}},
        {"the access-rights parent",
            {{u"PARENTID"_s, u"-300000"_s}, {u"OBJLISTID"_s, list}, {u"SCRIPTID"_s, u"ф"_s}}, true,
            {u"фп_справочник"_s, u"..ЭлементыДоступа"_s, QString()}},
        {"another parent", {{u"PARENTID"_s, u"-3"_s}, {u"SCRIPTID"_s, u"ф"_s}}, true,
            {QString(), QString(), u"ф"_s}},
        {"a parent that is no number", {{u"PARENTID"_s, u"-300000x"_s}, {u"SCRIPTID"_s, u"ф"_s}},
            true, {QString(), QString(), u"ф"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemDataSet *data = row(c.columns);
        // Only the combined result of both calls is pinned, not which of them applies the parent
        // rule.
        const TObjIdentifiers got
            = RememberedObjIdentifiers(data, ReadObjIdentifiers(data, c.withList));
        EXPECT_EQ(got.ListID, c.expected.ListID);
        EXPECT_EQ(got.PanelScriptID, c.expected.PanelScriptID);
        EXPECT_EQ(got.ScriptID, c.expected.ScriptID);
    }
}

TEST_F(ObjRows, WhatARowBuildsAndWhoRebuilds)
{
    struct Case
    {
        const char *name;
        TObjIdentifiers ids;
        bool ownWindow;
        bool hasForm;
        bool hasPanel;
    };
    // An empty list builds nothing, whatever the scripts. The window answer depends on the panel
    // script alone: one leading dot gives true, two dots or none give false.
    const std::vector<Case> cases = {
        {"single dot: a window of its own", {u"l"_s, u".окно"_s, u"ф"_s}, true, true, true},
        {"two dots: built into the panel", {u"l"_s, u"..панель"_s, QString()}, false, false, true},
        {"form only", {u"l"_s, QString(), u"ф"_s}, false, true, false},
        {"panel only", {u"l"_s, u"п"_s, QString()}, false, false, true},
        {"neither", {u"l"_s, QString(), QString()}, false, false, false},
        {"no list: nothing", {QString(), u"п"_s, u"ф"_s}, false, false, false},
        {"a lone dot", {u"l"_s, u"."_s, QString()}, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpensOwnWindow(c.ids.PanelScriptID), c.ownWindow);
        EXPECT_EQ(ObjBuildOf(c.ids).HasForm, c.hasForm);
        EXPECT_EQ(ObjBuildOf(c.ids).HasPanel, c.hasPanel);
    }
    struct Owner
    {
        QString name;
        bool ownedByRoot;
        bool rebuilds;
    };
    // "TreeDM" counts only under a root, the two card names without one as well. Case is ignored
    // ("treedm" passes), but the whole name must match ("TreeDMX" fails).
    const std::vector<Owner> owners = {
        {u"CardsDM"_s, false, true},
        {u"CardAttrsDM"_s, false, true},
        {u"TreeDM"_s, true, true},
        {u"TreeDM"_s, false, false},
        {u"ObjDM"_s, true, false},
        {u"treedm"_s, true, true},
        {u"TreeDMX"_s, true, false},
    };
    for (const Owner &o : owners) {
        SCOPED_TRACE(o.name.toStdString() + (o.ownedByRoot ? " under a root" : ""));
        EXPECT_EQ(RebuildsWindow(o.name, o.ownedByRoot), o.rebuilds);
    }
}

// "IA" sits in the master row: the detail has none, so the chain is walked up.
TEST_F(ObjRows, PermissionsAreFoundUpTheMasterChain)
{
    TMemDataSet *master = row({{u"IA"_s, false}, {u"DA"_s, true}});
    // "DA" is in both rows with opposite values, proving that the nearest one wins: false from the
    // detail, true from the master.
    TMemDataSet *detail = row({{u"DA"_s, false}, {u"NAME"_s, u"x"_s}});
    detail->SetMasterSource(sourceOf(master));
    struct Case
    {
        const char *name;
        TDataSet *from;
        // Null when no data set in the chain has the column, as for "EA".
        TDataSet *foundIn;
        bool allows;
    };
    const std::vector<Case> cases = {
        {"DA", detail, detail, false},
        {"IA", detail, master, false},
        {"EA", detail, nullptr, true},
        {"DA", master, master, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.from == master ? " of the master" : ""));
        TField *field = FindPermissionField(c.from, QString::fromLatin1(c.name));
        EXPECT_EQ(field ? field->DataSet() : nullptr, c.foundIn);
        // The field may be null here, and a missing permission column allows the action.
        EXPECT_EQ(PermissionAllows(field), c.allows);
    }
}

} // namespace kiv::objdm_test
