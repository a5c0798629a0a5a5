// The data-aware grid's link and record lines over an in-memory data set, without a window.
#include "controls/grids/kivdbgridlink.h"
#include "dbgrid_testing.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tmemdataset.h"
#include "platform/grids/tdbrecordlines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// A memory data set with the cancel flags of ICanceledDataSet; it notes the flags its cancel saw.
class TCancelFlagsDataSet : public dbgrid_testing::TCanceledMemDataSet
{
    KIV_CLASS(TCancelFlagsDataSet, dbgrid_testing::TCanceledMemDataSet)

public:
    QStringList seenByCancel;

protected:
    using TCanceledMemDataSet::TCanceledMemDataSet;
    void InternalCancel() override
    {
        seenByCancel << u"%1 %2"_s.arg(canceled).arg(canceledInsert);
        TCanceledMemDataSet::InternalCancel();
    }
};

// The grid side of the link: notes each call and owns nothing.
class RecordingGrid : public TKIVGridLinkTarget
{
public:
    QStringList log;
    TComponent *component = nullptr;
    // What the link said while it asked for the editor's text.
    bool inUpdateDataSeen = false;
    // How many times the editor's text is refused still, as a field refuses a bad number.
    int refusals = 0;

    TComponent *LinkComponent() override { return component; }
    void LinkActiveChanged(bool active) override { log << u"active %1"_s.arg(active); }
    void LinkDataSetChanged() override { log << u"changed"_s; }
    void LinkDataSetScrolled(int distance) override { log << u"scrolled %1"_s.arg(distance); }
    void LinkEditingChanged() override { log << u"editing"_s; }
    void LinkRecordChanged(TField *field) override
    {
        log << u"record %1"_s.arg(field ? field->FieldName() : u"nil"_s);
    }
    void LinkLayoutChanged() override { log << u"layout"_s; }
    void LinkUpdateData() override
    {
        log << u"update"_s;
        inUpdateDataSeen = link->InUpdateData();
        if (refusals > 0) {
            --refusals;
            throw EDatabaseError(u"'1e99' не является допустимым значением поля 'Цена'"_s);
        }
    }
    TKIVGridDataLink *link = nullptr;
};

class DBGridLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDbClasses();
        dataSet = TCancelFlagsDataSet::Create(m_owner.get());
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger);
        dataSet->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        dataSet->FieldDefs()->Add(u"PRICE"_s, ftCurrency);
        source = TDataSource::Create(m_owner.get());
        source->SetDataSet(dataSet);
        grid.link = &link;
        link.SetDataSource(source);
    }
    void fill(int count)
    {
        dataSet->Open();
        dataSet->DisableControls();
        for (int id = 1; id <= count; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Запись %1"_s.arg(id));
            dataSet->Post();
        }
        dataSet->First();
        dataSet->EnableControls();
    }

    OwnedPtr<TComponent> m_owner {TComponent::Create(nullptr)};
    TCancelFlagsDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    RecordingGrid grid;
    TKIVGridDataLink link {&grid};
};

TEST_F(DBGridLink, MapsFieldsStrictlyOrTolerantly)
{
    fill(1);
    link.MapField(u"price"_s);
    link.MapField(u"ID"_s);
    EXPECT_THROW(link.MapField(u"MISSING"_s), Exception);
    EXPECT_EQ(link.FieldMapCount(), 2);
    EXPECT_TRUE(link.FieldMapIsDefault());

    link.SetColumnsDefined(true);
    link.MapField(u"MISSING"_s);
    link.MapField(u"NAME"_s);
    EXPECT_EQ(link.FieldMapCount(), 4);
    const int expected[] = {2, 0, -1, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(link.MappedFieldIndex(i), expected[i]) << i;
    EXPECT_EQ(link.MappedField(0), dataSet->FieldByName(u"PRICE"_s));
    EXPECT_EQ(link.MappedField(2), nullptr);
    EXPECT_EQ(link.MappedField(4), nullptr);
    EXPECT_EQ(link.MappedFieldIndex(-1), -1);
    // A stored name the data set lacks makes the map no longer the default one.
    EXPECT_FALSE(link.FieldMapIsDefault());

    link.SetTextColorField(dataSet->FieldByName(u"ID"_s));
    link.ClearFieldMap();
    EXPECT_EQ(link.FieldMapCount(), 0);
    EXPECT_EQ(link.FieldMapCapacity(), 0);
    EXPECT_EQ(link.TextColorField(), nullptr);
}

TEST_F(DBGridLink, MapGrowsFromEightByDoubling)
{
    fill(0);
    QList<int> capacities;
    for (int i = 0; i < 17; ++i) {
        link.AddToFieldMap(i % 2 ? nullptr : dataSet->Fields()->Fields(i % 3));
        capacities << link.FieldMapCapacity();
    }
    EXPECT_EQ(capacities.first(), 8);
    EXPECT_EQ(capacities.at(8), 16);
    EXPECT_EQ(capacities.last(), 32);
    EXPECT_EQ(link.MappedFieldIndex(1), -1);
    EXPECT_EQ(link.MappedFieldIndex(16), 1);
}

TEST_F(DBGridLink, NoLinkedDataSetMeansADefaultMap)
{
    TKIVGridDataLink unbound;
    EXPECT_TRUE(unbound.FieldMapIsDefault());
    EXPECT_EQ(unbound.MappedField(0), nullptr);
}

TEST_F(DBGridLink, ResetEditCancelsWithTheFlagsSetAroundTheCancel)
{
    fill(3);
    dataSet->Append();
    link.ResetEdit();
    dataSet->Edit();
    link.ResetEdit();
    EXPECT_EQ(dataSet->seenByCancel, (QStringList {u"1 1"_s, u"1 0"_s}));
    EXPECT_FALSE(dataSet->canceled);
    EXPECT_FALSE(dataSet->canceledInsert);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(dataSet->RecordCount(), 3);
}

TEST_F(DBGridLink, ResetEditWithAChangedEditorOnlyReloadsIt)
{
    fill(3);
    dataSet->Edit();
    link.MarkModified();
    grid.log.clear();
    link.ResetEdit();
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_TRUE(dataSet->seenByCancel.isEmpty());
    EXPECT_EQ(grid.log, (QStringList {u"record nil"_s}));
    EXPECT_FALSE(link.Modified());
}

TEST_F(DBGridLink, TellsTheGridOfTheDataSetsEvents)
{
    dataSet->Open();
    EXPECT_TRUE(grid.log.contains(u"active 1"_s));
    grid.log.clear();
    dataSet->Append();
    EXPECT_TRUE(grid.log.contains(u"editing"_s)) << grid.log.join(u", "_s).toStdString();

    // The editor's text is asked for only when it changed, inside the update bracket.
    grid.log.clear();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    dataSet->Post();
    EXPECT_FALSE(grid.log.contains(u"update"_s)) << grid.log.join(u", "_s).toStdString();
    dataSet->Edit();
    link.MarkModified();
    grid.log.clear();
    dataSet->Post();
    EXPECT_TRUE(grid.log.contains(u"update"_s)) << grid.log.join(u", "_s).toStdString();
    EXPECT_TRUE(grid.inUpdateDataSeen);
    EXPECT_FALSE(link.InUpdateData());
    EXPECT_FALSE(link.Modified());

    grid.log.clear();
    dataSet->Close();
    EXPECT_TRUE(grid.log.contains(u"active 0"_s));
}

// A refused editor text stays to be applied: the next post asks for it again instead of saving
// the record without it.
TEST_F(DBGridLink, ARefusedEditorTextIsAskedForAgainByTheNextPost)
{
    for (const int refusals : {1, 2}) {
        SCOPED_TRACE(refusals);
        fill(2);
        dataSet->Edit();
        link.MarkModified();
        grid.refusals = refusals;
        for (int i = 0; i < refusals; ++i) {
            grid.log.clear();
            EXPECT_THROW(dataSet->Post(), EDatabaseError);
            EXPECT_EQ(grid.log.count(u"update"_s), 1) << grid.log.join(u", "_s).toStdString();
            EXPECT_EQ(dataSet->State(), dsEdit);
            EXPECT_TRUE(link.Modified());
            EXPECT_FALSE(link.InUpdateData());
        }
        grid.log.clear();
        dataSet->Post();
        EXPECT_EQ(grid.log.count(u"update"_s), 1) << grid.log.join(u", "_s).toStdString();
        EXPECT_EQ(dataSet->State(), dsBrowse);
        EXPECT_FALSE(link.Modified());
        dataSet->Close();
    }
}

TEST_F(DBGridLink, AFieldChangeReachesTheGridAndClearsModified)
{
    fill(2);
    dataSet->Edit();
    link.MarkModified();
    grid.log.clear();
    dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Новое"_s);
    EXPECT_EQ(grid.log, (QStringList {u"record NAME"_s}));
    EXPECT_FALSE(link.Modified());
}

// Record lines: the link's window sized to the fully visible lines of a 400-pixel grid.
TEST_F(DBGridLink, RecordLinesFollowTheWindow)
{
    fill(10000);
    TDBRecordLines lines(&link);
    EXPECT_TRUE(lines.IsDataActive());
    // 400 pixels less a 20-pixel title line, 19-pixel lines: 20 fully visible.
    const int visible = (400 - 20) / 19;
    EXPECT_EQ(lines.UpdateRowCount(visible), 20);
    EXPECT_EQ(link.BufferCount(), 20);
    EXPECT_EQ(lines.CurrentRecord(), 0);
    EXPECT_EQ(lines.IndicatorKind(), 2);
    EXPECT_EQ(lines.RecordBar(), (TRecordBar {0, 9999, 0}));

    dataSet->MoveBy(25);
    EXPECT_EQ(lines.CurrentRecord(), 19);
    dataSet->Edit();
    EXPECT_EQ(lines.IndicatorKind(), 3);
    dataSet->Cancel();

    dataSet->Last();
    EXPECT_EQ(lines.CurrentRecord(), 19);
    EXPECT_EQ(lines.RecordBar().Position, lines.RecordBar().Max);
    dataSet->Insert();
    EXPECT_EQ(lines.IndicatorKind(), 4);
    dataSet->Cancel();

    // With the controls disabled the link's window stands still and the line is counted from it.
    dataSet->DisableControls();
    dataSet->MoveBy(-3);
    EXPECT_EQ(lines.CurrentRecord(), 16);
    dataSet->EnableControls();
    EXPECT_EQ(lines.CurrentRecord(), 16);
}

TEST_F(DBGridLink, RecordLinesWithoutActiveDataShowOneLine)
{
    TDBRecordLines lines(&link);
    EXPECT_FALSE(lines.IsDataActive());
    EXPECT_EQ(lines.UpdateRowCount(20), 1);
    EXPECT_EQ(lines.RecordBar(), TRecordBar {});
    TDBRecordLines none(nullptr);
    EXPECT_EQ(none.CurrentRecord(), -1);
    EXPECT_EQ(none.IndicatorKind(), 2);
}

// An open set without records keeps the grid's data active on its first, empty line (a search
// that finds nothing keeps the columns); closed, or with records, it reads as before.
TEST_F(DBGridLink, AnOpenEmptySetStandsOnTheFirstLine)
{
    TDBRecordLines lines(&link);
    const struct
    {
        const char *name;
        int rows;
        bool open;
        bool controlsDisabled;
        bool active;
        int current;
    } cases[] = {
        {"closed", 0, false, false, false, 0},
        {"open and empty", 0, true, false, true, 0},
        {"open and empty, controls held", 0, true, true, true, 0},
        {"open with rows", 3, true, false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dataSet->Close();
        if (c.open)
            fill(c.rows);
        if (c.controlsDisabled)
            dataSet->DisableControls();
        EXPECT_EQ(lines.IsDataActive(), c.active);
        EXPECT_EQ(lines.CurrentRecord(), c.current);
        EXPECT_EQ(lines.UpdateRowCount(20), std::max(1, c.rows));
        if (c.controlsDisabled)
            dataSet->EnableControls();
    }
}

} // namespace
} // namespace kiv
