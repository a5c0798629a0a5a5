/*
 * Checks the filter box caption, the splitter panel with its splitter, the database navigator and
 * the registration of these classes. The fixture shows a 400 by 300 form that owns most of what
 * the tests create, and cities() gives them an open data set in memory. Two helper classes add the
 * interfaces the controls look for: search text on a data set, and permissions on a data source.
 * Most tests walk a table of cases, and in some of them each case starts from the state the
 * previous one left.
 */
#include "controls/controlsstartup.h"
#include "controls/kivctrls.h"
#include "controls/kivdbnavigator.h"
#include "controls/kivmemo.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiv::kivctrls_test {
using namespace Qt::StringLiterals;

// A memory data set with a current search filter.
class TSearchMemDataSet : public TMemDataSet, public ISearchDataSet
{
    KIV_CLASS(TSearchMemDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TSearchMemDataSet> &c) { c.implements<ISearchDataSet>(); }
    QString GetSearchText() override { return search; }
    void SetSearchText(const QString &text) override { search = text; }
    // A plain field: assigning it notifies nobody, so a test sets it before the data set is
    // attached to a control.
    QString search;

protected:
    using TMemDataSet::TMemDataSet;
};

// A data source that forbids what the test says.
class TRefusingSource : public TDataSource, public IDataActions
{
    KIV_CLASS(TRefusingSource, TDataSource)

public:
    static void describe(ClassBuilder<TRefusingSource> &c) { c.implements<IDataActions>(); }
    bool CanDelete() override { return canDelete; }
    bool CanEdit() override { return canEdit; }
    bool CanInsert() override { return canInsert; }
    // Everything is allowed at first. The flags are read at each question, so a change takes
    // effect with the next click.
    bool canDelete = true;
    bool canEdit = true;
    bool canInsert = true;

protected:
    using TDataSource::TDataSource;
};

class SmallControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    void TearDown() override
    {
        // The form takes the controls and data sets it owns with it, and this happens while their
        // classes are still registered.
        form.reset();
        UnregisterControlsClasses();
    }
    // Returns an open data set whose ID field runs from 1 to count. The form owns it, so callers
    // must not free it. The field has to be defined before Open(), and each record is posted,
    // which leaves the data set in browse state.
    TSearchMemDataSet *cities(int count)
    {
        auto *dataSet = TSearchMemDataSet::Create(form.get());
        dataSet->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
        dataSet->Open();
        for (int id = 1; id <= count; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->Post();
        }
        return dataSet;
    }
    OwnedPtr<TForm> form;
};

TEST_F(SmallControls, TheFilterBoxCaptionShowsTheCountAndTheSearch)
{
    struct Case
    {
        const char *name;
        QString base;
        bool active;
        bool count;
        bool filter;
        bool hasSearch;
        QString expected;
    };
    const QString search = u"(Город = 'Тула')"_s;
    // The count comes in brackets after the base, and the search follows after two spaces. An
    // inactive data set shows the bare base whatever the flags say, and a base of "&" gives an
    // empty caption even with a count and a search.
    const Case cases[] {
        {"both", u"Счета"_s, true, true, true, true, u"Счета [7]  (Город = 'Тула')"_s},
        {"no count", u"Счета"_s, true, false, true, true, u"Счета  (Город = 'Тула')"_s},
        {"no filter", u"Счета"_s, true, true, false, true, u"Счета [7]"_s},
        {"no search interface", u"Счета"_s, true, true, true, false, u"Счета [7]"_s},
        {"inactive", u"Счета"_s, false, true, true, true, u"Счета"_s},
        {"ampersand", u"&"_s, true, true, true, true, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record count is 7 in each case. A null last argument stands for a data set that has
        // no search interface.
        EXPECT_EQ(FilterBoxCaption(
                      {}, c.base, c.active, 7, c.count, c.filter, c.hasSearch ? &search : nullptr),
            c.expected);
    }
    EXPECT_EQ(FilterBoxCaption(u"&"_s, u"Счета"_s, true, 7, true, true, &search), QString())
        << "an \"&\" shown also empties it";
    // The box reads an "&" as the mark of its key: a searched "Рога & Копыта" showed as
    // "Рога _Копыта".
    const QString typed = u"(Наименование = 'Рога & Копыта' или Наименование = 'A&&B')"_s;
    // Only the search text gets its marks doubled, so "A&&B" becomes "A&&&&B". The single "&" in
    // the base "&Счета" is kept, because there it really does mark the key.
    EXPECT_EQ(FilterBoxCaption({}, u"&Счета"_s, true, 7, true, true, &typed),
        u"&Счета [7]  (Наименование = 'Рога && Копыта' или Наименование = 'A&&&&B')"_s);
}

TEST_F(SmallControls, AFilterBoxFollowsItsDataSet)
{
    TSearchMemDataSet *dataSet = cities(7);
    dataSet->search = u"(Город = 'Тула')"_s;
    auto *source = TDataSource::Create(form.get());
    source->SetDataSet(dataSet);
    auto *box = TKIVFilterGroupBox::Create(form.get());
    box->SetParent(form.get());
    box->SetCaption(u"Счета"_s);
    EXPECT_EQ(box->Caption(), u"Счета"_s);
    // Attaching the source is enough to rebuild the caption; no call to RefreshCaption() is needed
    // here or after the changes below.
    box->SetDataSource(source);
    EXPECT_EQ(box->Caption(), u"Счета [7]  (Город = 'Тула')"_s);
    box->SetRecCountVisible(false);
    EXPECT_EQ(box->Caption(), u"Счета  (Город = 'Тула')"_s);
    box->SetRecCountVisible(true);
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(8);
    // The posted record has to reach the box through the data source, taking the count from 7 to
    // 8.
    dataSet->Post();
    EXPECT_EQ(box->Caption(), u"Счета [8]  (Город = 'Тула')"_s);
    dataSet->Close();
    EXPECT_EQ(box->Caption(), u"Счета"_s);
    // The text that was set is kept apart from the text shown. Otherwise each refresh would add
    // another count to the previous one.
    EXPECT_EQ(box->BaseCaption(), u"Счета"_s);
    source->Free();
    EXPECT_EQ(box->DataSource(), nullptr) << "the freed source leaves the box";
    // Must also work when no source is left.
    box->RefreshCaption();
    EXPECT_EQ(box->BorderWidth(), 1);
}

TEST_F(SmallControls, AHiddenSplitterPanelShrinksAndComesBack)
{
    struct Case
    {
        const char *name;
        TAlign align;
        int size;
    };
    const Case cases[] {{"top", alTop, 120}, {"left", alLeft, 200}, {"bottom", alBottom, 80},
        {"right", alRight, 90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is freed at the end of each pass, so the next case is laid out without it.
        OwnedPtr<TSplitterPanel> panel(TSplitterPanel::Create(form.get()));
        EXPECT_EQ(panel->Parent(), form.get()) << "adopted by its owner";
        // Panels at the left or right give way in width, those at the top or bottom in height;
        // sizeOf measures the dimension that matters for the case.
        const bool across = c.align == alLeft || c.align == alRight;
        auto sizeOf
            = [across](TControl *control) { return across ? control->Width() : control->Height(); };
        // The size is given before the alignment, so the panel already has its final thickness
        // when it is docked.
        if (across)
            panel->SetWidth(c.size);
        else
            panel->SetHeight(c.size);
        panel->SetAlign(c.align);
        TKIVSplitter *splitter = panel->Splitter();
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->Owner(), form.get());
        EXPECT_EQ(splitter->Align(), c.align);
        EXPECT_EQ(sizeOf(splitter), 4);
        EXPECT_TRUE(splitter->Visible());
        // The splitter lies on the side of the panel that faces the middle of the form: below a
        // top panel, but above a bottom one, where its own 4 pixels come before the panel's edge.
        switch (c.align) {
        case alTop:
            EXPECT_EQ(splitter->Top(), panel->Top() + panel->Height());
            break;
        case alBottom:
            EXPECT_EQ(splitter->Top() + 4, panel->Top());
            break;
        case alLeft:
            EXPECT_EQ(splitter->Left(), panel->Left() + panel->Width());
            break;
        default:
            EXPECT_EQ(splitter->Left() + 4, panel->Left());
            break;
        }
        panel->SetVisible(false);
        // A hidden panel shrinks to one pixel, not to zero, and remembers its size: the top case
        // goes 120, 1, 120.
        EXPECT_EQ(sizeOf(panel.get()), 1);
        EXPECT_FALSE(splitter->Visible());
        panel->SetVisible(true);
        EXPECT_EQ(sizeOf(panel.get()), c.size);
        EXPECT_TRUE(splitter->Visible());
        // The splitter's owner is the form, not the panel, so it can be freed on its own while the
        // panel lives on. The panel must then drop its pointer.
        splitter->Free();
        EXPECT_EQ(panel->Splitter(), nullptr) << "a freed splitter is forgotten";
    }
}

TEST_F(SmallControls, APanelWithoutAnOwnerKeepsItsSplitter)
{
    OwnedPtr<TSplitterPanel> panel(TSplitterPanel::Create(nullptr));
    panel->SetParent(form.get());
    panel->SetWidth(150);
    panel->SetAlign(alLeft);
    ASSERT_NE(panel->Splitter(), nullptr);
    // With no owner to hand the splitter to, the panel owns it itself. The parent is still the
    // form, since the two have to be laid out side by side.
    EXPECT_EQ(panel->Splitter()->Owner(), panel.get());
    EXPECT_EQ(panel->Splitter()->Parent(), form.get());
}

TEST_F(SmallControls, AClickNearAnEndOfTheSplitterCollapsesOrRestores)
{
    auto *top = TPanel::Create(form.get());
    top->SetParent(form.get());
    top->SetHeight(100);
    top->SetAlign(alTop);
    auto *splitter = TKIVSplitter::Create(form.get());
    splitter->SetParent(form.get());
    splitter->SetAlign(alTop);
    splitter->SetHeight(4);
    splitter->SetTop(100);
    // The steps below rely on this start: the bar lies right under the 100-pixel panel and resizes
    // it.
    ASSERT_EQ(splitter->Position(), 100);
    ASSERT_EQ(splitter->ResizedControl(), top);
    const int length = splitter->Width();
    // Leaves room for the bar's own 4 pixels, so that it stays wholly in view at the far edge.
    const int far = splitter->FarEdge() - 4;
    struct Step
    {
        const char *name;
        int along;
        int height;
        // Zero means that no place is kept.
        int saved;
    };
    // Each step starts where the previous one ended, so the order is part of the test. The place
    // is kept when the bar first leaves 100 and is not overwritten while it jumps between the
    // ends: after going to the far edge and then to the start, 102 is still kept, and the last
    // step brings the panel back to 100. Only the click in the middle clears it.
    const Step steps[] {
        {"near the start: collapsed, the place kept", 5, 0, 102},
        {"near the start again: back", 5, 100, 102},
        {"in the middle: restored and forgotten", length / 2, 100, 0},
        {"near the end: to the far edge", length - 5, far, 102},
        {"near the start: collapsed", 5, 0, 102},
        {"near the end while collapsed: the far edge", length - 5, far, 102},
        {"near the end: the kept place", length - 5, 100, 102},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        splitter->Snap(s.along);
        EXPECT_EQ(top->Height(), s.height);
        // The panel begins at the top of the form, so its height and the bar's position are the
        // same number.
        EXPECT_EQ(splitter->Position(), s.height);
        EXPECT_EQ(splitter->SavedPosition(), s.saved);
    }
}

TEST_F(SmallControls, TheSplittersTrianglesTakeTheColourXor55)
{
    auto *splitter = TKIVSplitter::Create(form.get());
    splitter->SetParent(form.get());
    splitter->SetAlign(alTop);
    splitter->SetHeight(8);
    // TColor holds blue, green and red from high to low, so this is red 0x99, green 0x66 and blue
    // 0x33. With each byte xor 0x55 they become 0xCC, 0x33 and 0x66, which is written 0x006633CC.
    splitter->SetColor(TColor(0x00336699));
    EXPECT_EQ(splitter->TriangleColor(), TColor(0x006633CC));
    QImage image(form->Handle()->size(), QImage::Format_RGB32);
    // Magenta is neither of the expected colours, so a spot that was not painted cannot pass for
    // the bar or a triangle.
    image.fill(Qt::magenta);
    form->Handle()->render(&image);
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    // Saved before the pixels are compared, so the picture is there to look at when a probe fails.
    image.save(folder + u"/splitter.png"_s);
    const int top = splitter->Top();
    const int length = splitter->Width();
    // R 0x99 ^ 0x55, G 0x66 ^ 0x55, B 0x33 ^ 0x55.
    const QRgb triangle = qRgb(0xCC, 0x33, 0x66);
    // QRgb puts red first, the reverse of TColor, hence the turned order of the same bytes.
    const QRgb bar = qRgb(0x99, 0x66, 0x33);
    struct Probe
    {
        const char *name;
        QPoint point;
        QRgb colour;
    };
    // The points are relative to the bar's top and length, so they hold wherever the layout puts
    // it. The last one lies next to the narrow tip of the first triangle, where a plain rectangle
    // would already show the triangle's colour.
    const Probe probes[] {{"inside the first", {15, top + 5}, triangle},
        {"inside the second", {length - 16, top + 2}, triangle},
        {"between them", {length / 2, top + 4}, bar}, {"beside the first apex", {9, top + 1}, bar}};
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.name);
        // The mask leaves the alpha byte out, so only the colour is compared.
        EXPECT_EQ(image.pixel(p.point) & 0xFFFFFF, p.colour & 0xFFFFFF);
    }
}

TEST_F(SmallControls, TheNavigatorObeysItsDataSource)
{
    TSearchMemDataSet *dataSet = cities(3);
    auto *source = TRefusingSource::Create(form.get());
    source->SetDataSet(dataSet);
    auto *navigator = TKIVDBNavigator::Create(form.get());
    navigator->SetParent(form.get());
    // Without this the allowed deletion would wait for someone to answer a question.
    navigator->SetConfirmDelete(false);
    navigator->SetDataSource(source);
    struct Case
    {
        const char *name;
        bool canDelete;
        bool canInsert;
        bool canEdit;
        TNavigateBtn button;
        int records;
        TDataSetState state;
    };
    // The cases share one data set, so the expected counts build on each other: refused clicks
    // leave 3 records, the allowed deletion makes it 2, and it stays 2. The allowed edit comes
    // last because it leaves the data set in edit state, while the cases before it expect browse
    // state.
    const Case cases[] {
        {"delete refused", false, true, true, nbDelete, 3, dsBrowse},
        {"insert refused", true, false, true, nbInsert, 3, dsBrowse},
        {"edit refused", true, true, false, nbEdit, 3, dsBrowse},
        {"delete allowed", true, true, true, nbDelete, 2, dsBrowse},
        {"edit allowed", true, true, true, nbEdit, 2, dsEdit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source->canDelete = c.canDelete;
        source->canInsert = c.canInsert;
        source->canEdit = c.canEdit;
        EXPECT_EQ(navigator->CanDelete(), c.canDelete);
        // A refused button must do nothing even when the click is made in code, so the record
        // count and the state are checked, not just the permission.
        navigator->BtnClick(c.button);
        EXPECT_EQ(dataSet->RecordCount(), c.records);
        EXPECT_EQ(dataSet->State(), c.state);
    }
    // Ends the edit left open by the last case before the source is taken away.
    dataSet->Cancel();
    navigator->SetDataSource(nullptr);
    EXPECT_FALSE(navigator->CanDelete()) << "no source: nothing allowed";
}

TEST_F(SmallControls, TheControlsAreRegisteredForStoredForms)
{
    // A stored form names its controls by class, so each name must be found in the registry;
    // GetClass() returns null for one that is not there.
    for (const char *name : {"TKIVGroupBox", "TKIVFilterGroupBox", "TSplitterPanel", "TKIVSplitter",
             "TKIVDBNavigator", "TKIVDBMemo", "TSynDBMemo"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(GetClass(QString::fromLatin1(name)), nullptr);
    }
}

} // namespace kiv::kivctrls_test
