/*
 * Checks the text grid's model without looking at pixels: its seven formats, its vectors with
 * their titles, and what reaches a form text or a stream. A probe grid writes its layout and width
 * notifications to a log, so most tests clear the log, make one change and compare the entries. A
 * vector belongs to the grid's vector collection and its title to the grid's title collection; the
 * title keeps its assigned marks in the vector. The last tests cover streams, files, assignment
 * between vectors and the mapping from columns and rows to vectors and records when the grid is
 * flipped.
 */
#include "controls/text/ttextformats.h"
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvector.h"
#include "controls/text/ttextvectors.h"
#include "controlstesting.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"

#include <QTemporaryDir>

namespace kiv::textgrid_test {
using namespace Qt::StringLiterals;

// A vector as a data-aware grid makes it by itself.
class TAutomaticVector : public TTextVector
{
    KIV_CLASS(TAutomaticVector, TTextVector)

protected:
    using TTextVector::TTextVector;
    // Puts the title into the grid's title collection, or into none when the vector has no grid,
    // and makes the vector itself the title's parent format. The title's class is what marks the
    // vector as made automatically; HasCustomVectors relies on it.
    TTextTitle *CreateTitle() override
    {
        TTextGrid *grid = GetGrid();
        return TPassthroughVectorTitle::Create(
            grid ? static_cast<TCollection *>(grid->Titles()) : nullptr,
            static_cast<TTextFormat *>(this));
    }
};

class TextGrid : public ControlsTest
{
protected:
    // The form comes first, as it is both owner and parent of the grids made in a test.
    void SetUp() override
    {
        ControlsTest::SetUp();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetName(u"GridForm"_s);
        grid = makeGrid(u"Grid"_s);
    }
    // Frees every grid made by makeGrid along with the form, so grid must not be used or freed
    // afterwards.
    void TearDown() override
    {
        form.reset();
        ControlsTest::TearDown();
    }
    TProbeTextGrid *makeGrid(const QString &name)
    {
        // The form owns the grid, so tests never free one themselves. Two grids on the form need
        // different names, as FindComponent looks them up by name.
        TProbeTextGrid *made = TProbeTextGrid::Create(static_cast<TComponent *>(form.get()));
        made->SetName(name);
        made->SetParent(form.get());
        return made;
    }
    TTextVector *addVector(TProbeTextGrid *to, const QString &caption)
    {
        auto *vector = static_cast<TTextVector *>(to->Vectors()->Add());
        // Setting the caption is itself a logged change. A test that counts notifications clears
        // the log after calling this.
        vector->Title()->SetCaption(caption);
        return vector;
    }

    OwnedPtr<TForm> form;
    TProbeTextGrid *grid = nullptr;
};

// The position of a name in this array is the index GetFormat takes, so the order matters as much
// as the names. A format that still equals its style is not stored, and an index outside 0 to 6
// answers null.
TEST_F(TextGrid, creationTakesTheSevenFormatsFromTheStyles)
{
    const char *names[] {"BaseFormat", "FixedFormat", "GroupFormat", "GroupFixedFormat",
        "SunkFormat", "SunkFixedFormat", "HighlightFormat"};
    ASSERT_EQ(grid->Formats()->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        TTextFormat *format = grid->GetFormat(i);
        EXPECT_EQ(format->GetName(), QString::fromLatin1(names[i]));
        EXPECT_TRUE(format->IsSameLook(style(names[i])));
        EXPECT_EQ(format->Bevel(), style(names[i])->Bevel());
        EXPECT_FALSE(grid->IsFormatStored(i));
    }
    EXPECT_EQ(grid->GetFormat(7), nullptr);
    EXPECT_EQ(grid->GetFormat(-1), nullptr);
    EXPECT_EQ(grid->Color(), 0xE1FFFF);
    EXPECT_EQ(grid->Font()->Color(), clBlack);
    // The grid brings its own colour and font, so it does not follow its parent in either.
    EXPECT_FALSE(grid->ParentColor());
    EXPECT_FALSE(grid->ParentFont());
    EXPECT_EQ(grid->DefaultRowHeight(), 13 + 5 + 1) << "Fj + 5 + the grid line of goHorzLine";
    EXPECT_EQ(grid->RowLines(), 1);
    EXPECT_EQ(grid->TitleLines(), 1);
    EXPECT_FALSE(grid->CustomVisibleUpdate());
    ASSERT_NE(grid->Glyphs(), nullptr);
    EXPECT_EQ(grid->Glyphs()->Count(), 10);
    EXPECT_EQ(grid->Glyphs()->Width(), 16);
    EXPECT_TRUE(grid->Vectors()->Grid() == grid);
}

TEST_F(TextGrid, lineHeightAddsTheGridLineOnlyWithHorizontalLines)
{
    grid->SetGridLineWidth(3);
    grid->SetOptions(grid->Options() + TGridOptions {goHorzLine});
    EXPECT_EQ(grid->LineHeightFor(grid->Format()), 13 + 5 + 3);
    grid->SetOptions(grid->Options() - TGridOptions {goHorzLine});
    EXPECT_EQ(grid->LineHeightFor(grid->Format()), 13 + 5);
}

// Two separate reasons make the grid read-only: missing goEditing, or the property. Turning
// editing on again therefore does not help once the property is set.
TEST_F(TextGrid, readOnlyWithoutEditingOrWhenSet)
{
    grid->SetOptions(grid->Options() - TGridOptions {goEditing});
    EXPECT_TRUE(grid->GetReadOnly());
    grid->SetOptions(grid->Options() + TGridOptions {goEditing});
    EXPECT_FALSE(grid->GetReadOnly());
    grid->SetReadOnly(true);
    EXPECT_TRUE(grid->GetReadOnly());
}

TEST_F(TextGrid, writingColourWritesTheFormatsColourAndLinesLayOut)
{
    grid->SetColor(clRed);
    EXPECT_EQ(grid->Format()->Color(), clRed);
    grid->log.clear();
    // Both counts are already 1, so these writes change nothing and must not cost a layout. The
    // next two do change something, and each lays out once.
    grid->SetRowLines(1);
    grid->SetTitleLines(1);
    EXPECT_TRUE(grid->log.isEmpty());
    grid->SetRowLines(2);
    grid->SetTitleLines(3);
    EXPECT_EQ(grid->log, (QStringList {u"layout"_s, u"layout"_s}));
}

// A font can change the row heights, so with a fixed row it causes a layout. The grid tells a font
// change from others by the sender, which is why the alignment, reported by the format itself,
// causes none.
TEST_F(TextGrid, fontChangesLayOutWithFixedRecordsAndAreIgnoredOtherwise)
{
    grid->log.clear();
    grid->Format()->Font()->SetSize(14);
    EXPECT_EQ(grid->log, QStringList {u"layout"_s}) << "one fixed row";
    grid->log.clear();
    grid->Format()->SetAlignment(taCenter);
    EXPECT_TRUE(grid->log.isEmpty()) << "the sender is the format, not a font";
    grid->SetFixedRows(0);
    // Changing the number of fixed rows may write to the log as well, so it is cleared again
    // before the font changes.
    grid->log.clear();
    grid->Format()->Font()->SetSize(10);
    EXPECT_TRUE(grid->log.isEmpty()) << "no fixed records: a repaint only";
}

TEST_F(TextGrid, vectorsAreMadeInsideTheLayoutBracketWithTheirTitles)
{
    grid->log.clear();
    TTextVector *vector = addVector(grid, u"Имя"_s);
    // Looks at the first two entries alone. They show that creation happens inside the bracket;
    // what follows depends on the caption that addVector sets.
    EXPECT_EQ(grid->log.mid(0, 2), (QStringList {u"begin"_s, u"apply"_s}));
    ASSERT_NE(vector->Title(), nullptr);
    EXPECT_EQ(vector->Title()->Vector(), vector);
    EXPECT_EQ(vector->Title()->Collection(), grid->Titles());
    // -1 stands for no glyph and no offset.
    EXPECT_EQ(vector->Title()->IndIndex(), -1);
    EXPECT_EQ(vector->Title()->IndOffset(), -1);
    EXPECT_EQ(vector->Title()->Alignment(), taCenter);
    // A title inherits from the fixed format and its vector from the data format, so changing one
    // of the two leaves the other's look alone.
    EXPECT_EQ(vector->Title()->GetBaseFormat(), grid->FixedFormat());
    EXPECT_EQ(vector->GetBaseFormat(), grid->Format());
    EXPECT_TRUE(vector->Visible());
    EXPECT_EQ(vector->Width(), grid->DefaultColWidth());
    EXPECT_EQ(grid->Vectors()->Items(1), nullptr);
    EXPECT_EQ(grid->Vectors()->Items(-1), nullptr);
}

// Width reports -1 for a hidden vector, while the width set earlier is kept apart and comes back
// when the vector is shown. In a flipped grid vectors are rows, and hiding does not change the
// reported width.
TEST_F(TextGrid, aHiddenVectorIsMinusOneWideOnlyInAnUnflippedGrid)
{
    TTextVector *vector = addVector(grid, u"a"_s);
    vector->SetWidth(80);
    vector->SetVisible(false);
    EXPECT_EQ(vector->Width(), -1);
    EXPECT_EQ(vector->StoredWidth(), 80);
    grid->SetFlippedForTest(true);
    EXPECT_EQ(vector->Width(), 80);
}

TEST_F(TextGrid, vectorSettersFollowTheirNotificationRules)
{
    TTextVector *vector = addVector(grid, u"a"_s);
    struct Case
    {
        const char *name;
        std::function<void(TTextVector *)> write;
        QStringList heard;
    };
    // The cases share one vector and run in order. Each "equal" case relies on the write before
    // it, and the caption case on the vector's having started with another caption.
    const Case cases[] {
        {"width at the default is not marked but notifies",
            [this](TTextVector *v) { v->SetWidth(grid->DefaultColWidth()); }, {u"width"_s}},
        {"read-only first write notifies", [](TTextVector *v) { v->SetReadOnly(false); },
            {u"width"_s}},
        {"equal read-only is silent", [](TTextVector *v) { v->SetReadOnly(false); }, {}},
        {"image display first write", [](TTextVector *v) { v->SetImageDisplay(true); },
            {u"width"_s}},
        {"equal image display is silent", [](TTextVector *v) { v->SetImageDisplay(true); }, {}},
        {"visible change lays out", [](TTextVector *v) { v->SetVisible(false); }, {u"layout"_s}},
        {"equal visible is silent", [](TTextVector *v) { v->SetVisible(false); }, {}},
        {"caption notifies", [](TTextVector *v) { v->Title()->SetCaption(u"b"_s); }, {u"width"_s}},
        {"equal caption is silent", [](TTextVector *v) { v->Title()->SetCaption(u"b"_s); }, {}},
        {"glyph index and offset repaint nothing",
            [](TTextVector *v) {
                v->Title()->SetIndIndex(8);
                v->Title()->SetIndOffset(1);
            },
            {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->log.clear();
        // Width, read-only, image display and caption all report through the same "width" entry.
        // Visibility reports "layout" instead.
        c.write(vector);
        EXPECT_EQ(grid->log, c.heard);
    }
    // The first case wrote the default width, which notified but left no mark, so the vector still
    // follows the grid's default.
    EXPECT_FALSE(vector->VectorValues().contains(vvWidth));
    // With this set, whoever changes the visibility also has to lay the grid out. The vector does
    // become visible, but the grid does nothing about it.
    grid->SetCustomVisibleUpdate(true);
    grid->log.clear();
    vector->SetVisible(true);
    EXPECT_TRUE(grid->log.isEmpty()) << "CustomVisibleUpdate keeps the grid out of it";
}

TEST_F(TextGrid, titleCaptionDefaultsAndResetClearsTheTitleBits)
{
    TTextVector *vector = addVector(grid, u"a"_s);
    TTextTitle *title = vector->Title();
    // The caption from addVector is assigned, so it has to be reset before the default can be
    // read.
    title->ResetValues();
    EXPECT_EQ(title->Caption(), u""_s) << "a plain vector's default caption";
    EXPECT_FALSE(title->IsCaptionStored());
    title->SetCaption(u"Сумма"_s);
    title->SetIndIndex(9);
    EXPECT_TRUE(title->IsCaptionStored());
    EXPECT_TRUE(title->IsIndIndexStored());
    EXPECT_TRUE(vector->VectorValues().contains(vvCaption));
    title->ResetValues();
    EXPECT_EQ(title->Caption(), u""_s);
    EXPECT_EQ(title->IndIndex(), -1);
    // The title's marks live in the vector's set next to marks such as vvWidth. The intersection
    // leaves those out and asks for the title's three alone.
    EXPECT_TRUE(
        (vector->VectorValues() * TVectorValues {vvCaption, vvIndIndex, vvIndOffset}).isEmpty());
}

TEST_F(TextGrid, freeingATitleDetachesItsChildren)
{
    TTextVector *a = addVector(grid, u"a"_s);
    TTextVector *b = addVector(grid, u"b"_s);
    TTextVector *c = addVector(grid, u"c"_s);
    b->Title()->SetParentTitle(a->Title());
    c->Title()->SetParentTitle(a->Title());
    EXPECT_EQ(a->Title()->ChildTitles().size(), 2u);
    // Clearing the parent must also take the child out of the parent's list, leaving b alone.
    // Otherwise the list would keep a pointer that outlives the link.
    c->Title()->SetParentTitle(nullptr);
    EXPECT_EQ(a->Title()->ChildTitles(), std::vector<TTextTitle *> {b->Title()});
    // Freeing the vector frees its title, and b's title must then have no parent. The link is not
    // owning: b itself stays.
    a->Free();
    EXPECT_EQ(b->Title()->ParentTitle(), nullptr);
}

// An empty collection has no custom vectors, and one plain vector is enough to have them.
// Switching them off empties the collection, so the vectors and their titles are lost.
TEST_F(TextGrid, customVectorsAreThoseWithoutPassThroughTitles)
{
    TTextVectors *vectors = grid->Vectors();
    EXPECT_FALSE(vectors->HasCustomVectors()) << "empty";
    addVector(grid, u"a"_s);
    EXPECT_TRUE(vectors->HasCustomVectors()) << "stored vectors";
    EXPECT_TRUE(grid->HasCustomVectors());
    vectors->SetCustomVectors(false);
    EXPECT_EQ(vectors->Count(), 0);

    // A second collection for the same grid, with a different vector class. Add makes vectors of
    // the class given here, and their pass-through titles keep the collection from counting as
    // custom.
    OwnedPtr<TTextVectors> automatic(
        TTextVectors::Create(static_cast<TTextGrid *>(grid), TAutomaticVector::classInfo()));
    automatic->Add();
    EXPECT_FALSE(automatic->HasCustomVectors()) << "automatically made vectors";
}

// Changes one format that is written to the form text and one that is not, then reads the text
// into a new form. The data format comes back as it was, and the fixed format comes back as its
// style has it.
TEST_F(TextGrid, formTextWritesOnlyFormatsThatDifferFromTheirStyles)
{
    grid->FixedFormat()->SetColor(clRed);
    grid->Format()->Font()->SetColor(clMaroon);
    EXPECT_TRUE(grid->IsFormatStored(TTextGrid::kFormat));
    EXPECT_TRUE(grid->IsFormatStored(TTextGrid::kFixedFormat)) << "it differs from its style";
    TStringStream output;
    {
        // The inner block ends the writer's life before the text is read from the stream, so
        // nothing it still holds can be missing.
        TWriter writer(&output, sofText);
        writer.WriteRootComponent(form.get());
    }
    const QString text = output.DataString();
    QStringList formatLines;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.contains(u"Format"_s) || trimmed.startsWith(u"FixedColor"_s)
            || trimmed.startsWith(u"TitleFont"_s))
            formatLines.append(trimmed);
    }
    // FixedFormat, FixedColor and TitleFont are never stored; the other formats look like their
    // styles. Format goes whole, as its own storage tests say.
    EXPECT_TRUE(formatLines.contains(u"Format.Font.Color = clMaroon"_s)) << text.toStdString();
    // Each line that passed the filter must belong to the data format. A line for another format,
    // or for one of the two other fixed names, fails here and shows itself.
    for (const QString &line : formatLines)
        EXPECT_TRUE(line.startsWith(u"Format."_s)) << line.toStdString();

    // The first form is kept under another owner, because the grid read back is compared with the
    // original further down.
    const OwnedPtr<TForm> written(form.release());
    // The reader creates components from the class names in the text, so the class has to be
    // registered before reading.
    RegisterClass(TProbeTextGrid::classInfo());
    struct Unregister
    {
        // A destructor does this because a failed ASSERT leaves the test at once, and the class
        // must not stay registered for the tests that follow.
        ~Unregister() { UnRegisterClass(TProbeTextGrid::classInfo()); }
    } unregister;
    // The old grid now belongs to the kept form. The fixture's pointer is cleared so that it is
    // not taken for the grid of the form about to be read.
    grid = nullptr;
    TStringStream input(text);
    TReader reader(&input);
    form.reset(static_cast<TForm *>(reader.ReadRootComponent(nullptr)));
    auto *read = static_cast<TProbeTextGrid *>(form->FindComponent(u"Grid"_s));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Format()->Font()->Color(), clMaroon);
    auto *original = static_cast<TProbeTextGrid *>(written->FindComponent(u"Grid"_s));
    EXPECT_TRUE(read->Format()->IsSameLook(original->Format()));
    EXPECT_TRUE(read->Format()->Font()->Equals(*original->Format()->Font()));
    EXPECT_EQ(read->FixedFormat()->Color(), clSkyBlue) << "the fixed colour was not stored";
    // Starts at 1 because format 0 carries the maroon font and is stored. The other six must equal
    // their styles again, the fixed one included.
    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE(read->IsFormatStored(i)) << i;
}

// A vector collection through a stream: equal vectors and titles, and a bad stream leaves the
// vectors alone.
TEST_F(TextGrid, vectorsGoThroughAStreamIntoAnotherGrid)
{
    TTextVector *a = addVector(grid, u"Код"_s);
    a->SetWidth(90);
    a->SetReadOnly(true);
    TTextVector *b = addVector(grid, u"Наименование"_s);
    // The second vector is hidden and has a glyph, the first has its own width and is read-only.
    // Between them they give each compared property a value other than the default.
    b->SetVisible(false);
    b->Title()->SetIndIndex(8);
    b->Title()->SetIndOffset(2);
    TMemoryStream stream;
    grid->Vectors()->SaveToStream(&stream);

    TProbeTextGrid *other = makeGrid(u"Other"_s);
    // Saving leaves the position at the end of the stream, so it has to go back to the start
    // before loading.
    stream.SetPosition(0);
    other->Vectors()->LoadFromStream(&stream);
    ASSERT_EQ(other->Vectors()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TTextVector *source = grid->Vectors()->Items(i);
        TTextVector *copy = other->Vectors()->Items(i);
        // Both widths are compared because the hidden vector reports -1 as its Width in either
        // grid, which alone would hide a lost stored width.
        EXPECT_EQ(copy->StoredWidth(), source->StoredWidth());
        EXPECT_EQ(copy->Width(), source->Width());
        EXPECT_EQ(copy->ReadOnly(), source->ReadOnly());
        EXPECT_EQ(copy->Visible(), source->Visible());
        EXPECT_EQ(copy->Title()->Caption(), source->Title()->Caption());
        EXPECT_EQ(copy->Title()->IndIndex(), source->Title()->IndIndex());
        EXPECT_EQ(copy->Title()->IndOffset(), source->Title()->IndOffset());
        // The copies must belong to the grid that loaded them. Nothing in them may still point to
        // the grid that was saved.
        EXPECT_EQ(copy->GetGrid(), other);
        EXPECT_EQ(copy->Title()->Collection(), other->Titles());
    }

    const QByteArray whole(static_cast<const char *>(stream.Memory()), qsizetype(stream.Size()));
    // Cuts the stream to nothing, to three bytes, to half and to one byte short of whole. The last
    // shows that even a single missing byte at the end is noticed.
    for (const qsizetype cut : {qsizetype(0), qsizetype(3), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        TMemoryStream shortStream;
        shortStream.Write(whole.constData(), cut);
        shortStream.SetPosition(0);
        EXPECT_THROW(other->Vectors()->LoadFromStream(&shortStream), Exception);
        // Loading must finish reading before it replaces anything. If it cleared the vectors
        // first, a cut stream would leave the grid empty or half filled.
        ASSERT_EQ(other->Vectors()->Count(), 2) << "the vectors stay as they were";
        EXPECT_EQ(other->Vectors()->Items(1)->Title()->Caption(), u"Наименование"_s);
    }
    TMemoryStream notVectors;
    // Begins with the signature of a binary component stream, so a check of the first four bytes
    // alone would let it pass. The 13 is the length without the closing zero.
    notVectors.Write("TPF0 nonsense", 13);
    notVectors.SetPosition(0);
    EXPECT_THROW(other->Vectors()->LoadFromStream(&notVectors), Exception);
    EXPECT_EQ(other->Vectors()->Count(), 2);
}

} // namespace kiv::textgrid_test

namespace kiv::textgrid_test {

TEST_F(TextGrid, vectorsGoThroughAFileToo)
{
    addVector(grid, u"Код"_s)->SetWidth(70);
    // The folder and the file in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"vectors.bin"_s);
    grid->Vectors()->SaveToFile(file);
    TProbeTextGrid *other = makeGrid(u"Other"_s);
    other->Vectors()->LoadFromFile(file);
    ASSERT_EQ(other->Vectors()->Count(), 1);
    EXPECT_EQ(other->Vectors()->Items(0)->Width(), 70);
    EXPECT_EQ(other->Vectors()->Items(0)->Title()->Caption(), u"Код"_s);
    // A missing file raises as well, and the vector loaded before stays in place.
    EXPECT_THROW(other->Vectors()->LoadFromFile(folder.filePath(u"missing.bin"_s)), Exception);
    EXPECT_EQ(other->Vectors()->Count(), 1);
}

// The failure must come before the list is changed. A half-added glyph would shift the index of
// every glyph added later.
TEST_F(TextGrid, aMissingGlyphResourceRaisesAndAddsNothing)
{
    EXPECT_THROW(grid->AddGlyph(u"KIVGNOSUCH"_s), Exception);
    EXPECT_EQ(grid->Glyphs()->Count(), 10);
}

TEST_F(TextGrid, aFreedImageListLeavesTheGrid)
{
    TImageList *images = TImageList::Create(static_cast<TComponent *>(nullptr));
    grid->SetImages(images);
    EXPECT_EQ(grid->Images(), images);
    // The grid does not own the list. It has to hear of the list's end and drop its pointer, or
    // the next paint would use freed memory.
    images->Free();
    EXPECT_EQ(grid->Images(), nullptr);
}

TEST_F(TextGrid, vectorAssignmentCopiesTheLayoutOnly)
{
    TTextVector *source = addVector(grid, u"Итог"_s);
    source->SetWidth(50);
    source->SetVisible(false);
    source->SetColor(clRed);
    TTextVector *target = addVector(grid, u"x"_s);
    // Set so that there is something to lose: assignment first resets the target, and a mark the
    // source lacks must not survive.
    target->SetReadOnly(true);
    grid->log.clear();
    // The target was added second, so its index is 1. Several properties change, but the bracket
    // around them joins the notifications into one layout.
    grid->Vectors()->AssignVector(1, source);
    EXPECT_EQ(target->StoredWidth(), 50);
    EXPECT_FALSE(target->Visible());
    EXPECT_FALSE(target->VectorValues().contains(vvReadOnly)) << "reset first";
    EXPECT_EQ(target->Title()->Caption(), u"Итог"_s);
    EXPECT_FALSE(target->IsAssigned(fvColor)) << "format values are not part of the layout";
    EXPECT_EQ(grid->log, QStringList {u"layout"_s}) << "one notification for the bracket";
    // There is no vector at index 5, and the call must return without raising.
    grid->Vectors()->AssignVector(5, source);
    grid->Vectors()->ResetAll();
    EXPECT_EQ(target->Title()->Caption(), u""_s);
}

} // namespace kiv::textgrid_test

namespace kiv::textgrid_test {

// The grid forwards its accessors to the axes over its own counts.
TEST_F(TextGrid, theGridsAccessorsFollowFlipped)
{
    grid->SetColCount(6);
    grid->SetRowCount(9);
    grid->SetFrozenVectors(1);
    int position = 0;
    int index = 0;
    // In the unflipped grid the column is the vector and the row is the record. The vector
    // position counts from the first column and stays 3, while the record index leaves out the one
    // fixed row: 5 - 1 = 4.
    grid->CellToVecRec(3, 5, position, index);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(grid->RecordCount(), 8);
    EXPECT_EQ(grid->VectorCount(), 6);
    // Records now run along the columns and vectors along the rows. The counts stay as they were
    // and the two answers trade places: 6 columns of records, 9 rows of vectors.
    grid->SetFlippedForTest(true);
    EXPECT_EQ(grid->RecLineCount(), 6);
    EXPECT_EQ(grid->VecLineCount(), 9);
    // Asks for no record lines at all and gets 2: one fixed column and one for data.
    grid->SetRecLineCount(0);
    EXPECT_EQ(grid->ColCount(), 2) << "never below the fixed lines + 1";
    // Three fixed columns do not fit into two, so the column count grows with them to 3 + 1 = 4.
    grid->SetFixedRecCount(3);
    EXPECT_EQ(grid->FixedCols(), 3);
    EXPECT_EQ(grid->ColCount(), 4);
    // Record 0 is the first one behind the fixed columns, so the current column becomes 0 + 3.
    grid->SetCurrentRecIndex(0);
    EXPECT_EQ(grid->Col(), 3);
}

} // namespace kiv::textgrid_test
