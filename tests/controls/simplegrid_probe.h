/*
 * Lets a test drive a simple grid without a data set: the grid answers its data questions from
 * public fields, its vectors take their text from a list with one entry per record, and a separate
 * component logs the events it is handed. The parts share activeRecord, which SetActiveRecord
 * stores and both GetEditText and IsRecordSelected read, so it must be set before either is asked.
 * CreateVectors hands over TProbeVector's class, and the unchecked casts between grid and vectors
 * rest on that pairing.
 */
#pragma once

#include "controls/grids/kivgrid.h"
#include "controls/grids/kivsimplegrid.h"
#include "controls/text/ttexttitle.h"
#include "controlstesting.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <map>

namespace kiv {

// A vector holding one text per record (the text the cell draws) and, when set, a different
// text for the editor.
class TProbeVector : public TGridVector
{
    KIV_CLASS(TProbeVector, TGridVector)

public:
    QStringList cells;
    QString displayText;
    bool ownDisplayText = false;
    QChar password;
    QString rejected;

    QString GetEditText() override;
    QString GetDisplayText() override
    {
        // The flag decides, not the text, so a test can also have the cell draw an empty
        // displayText.
        return ownDisplayText ? displayText : TGridVector::GetDisplayText();
    }
    QChar GetPasswordChar() override { return password; }
    // While rejected is empty it contains no character, so each key is accepted by default.
    bool IsValidChar(QChar key) override { return !rejected.contains(key); }
    // State 2 (the current record of a flipped grid) in a look of its own, so that it shows.
    TTextFormat *GetStateFormat(int kind) override
    {
        if (kind == 2) {
            TTextStyle *group = TextStyles()->FindStyle(QStringLiteral("GroupFormat"));
            // Without that style the answer is null, not the format the base class would give.
            return group ? group->Format() : nullptr;
        }
        return TGridVector::GetStateFormat(kind);
    }

protected:
    using TGridVector::TGridVector;
};

// A simple grid answering the data questions from a small table.
class TProbeSimpleGrid : public TSimpleGrid
{
    KIV_CLASS(TProbeSimpleGrid, TSimpleGrid)

public:
    bool active = true;
    int currentRecord = 0;
    int activeRecord = 0;
    int indicatorKind = 2;
    QSet<int> selected;
    QSet<int> buttons;
    QSet<int> combos;
    // Drawing raises once activeRecord equals this; the default -2 lies below the indexes into
    // cells, so drawing goes through until a test picks a record.
    int throwOnDrawRecord = -2;
    QStringList log;

    bool IsDataActive() override { return active; }
    int GetCurrentRecord() override { return currentRecord; }
    int GetIndicatorKind() override { return indicatorKind; }
    // Answers for the active record, not the current one, so the result can change with each
    // SetActiveRecord.
    bool IsRecordSelected() override { return selected.contains(activeRecord); }
    void SetActiveRecord(int index) override { activeRecord = index; }
    bool VectorHasButton(int position) override { return buttons.contains(position); }
    bool VectorHasComboButton(int position) override { return combos.contains(position); }
    int GetEditState() override { return 0; }
    void SetFlippedForTest(bool flipped) { SetFlipped(flipped); }
    TProbeVector *Probe(int index) const
    {
        return static_cast<TProbeVector *>(Vectors()->Items(index));
    }
    void DoDrawColumnCell(
        const TRect &rect, int position, TGridVector *vector, TGridDrawState state) override
    {
        // Raised ahead of the inherited call, so the base class draws nothing of this cell.
        if (activeRecord == throwOnDrawRecord)
            throw Exception(QStringLiteral("сбой рисования"));
        TSimpleGrid::DoDrawColumnCell(rect, position, vector, state);
    }
    using TSimpleGrid::EditButtonRect;

protected:
    explicit TProbeSimpleGrid(TComponent *owner)
        : TSimpleGrid(owner)
    { }
    TTextVectors *CreateVectors() override
    {
        return TGridVectors::Create(static_cast<TTextGrid *>(this), TProbeVector::classInfo());
    }
};

inline QString TProbeVector::GetEditText()
{
    auto *grid = static_cast<TProbeSimpleGrid *>(GetGrid());
    const int record = grid ? grid->activeRecord : -1;
    // With two cells, record 1 gives cells[1]; record 2, a negative one or a vector without a grid
    // (record -1) gives an empty string.
    return record >= 0 && record < cells.size() ? cells[record] : QString();
}

// The handlers of the grid's events, logging what they were given.
class TSimpleGridHandlers : public TComponent
{
    KIV_CLASS(TSimpleGridHandlers, TComponent)

public:
    QStringList log;
    static QString nameOf(TGridVector *vector)
    {
        // A call without a vector still leaves a log entry, distinct from one for vector 0.
        return vector ? QString::number(vector->Index()) : QStringLiteral("nil");
    }
    void CellClick(TGridVector *vector) { log.append(QStringLiteral("cell ") + nameOf(vector)); }
    void TitleClick(TGridVector *vector) { log.append(QStringLiteral("title ") + nameOf(vector)); }
    void EditButton(TObject *) { log.append(QStringLiteral("button")); }
    void Ellipsis(TObject *) { log.append(QStringLiteral("ellipsis")); }
    void VectorMoved(TObject *, int from, int to)
    {
        log.append(QStringLiteral("moved %1 %2").arg(from).arg(to));
    }
    struct Indicator
    {
        TRect rect;
        bool current;
    };
    std::vector<Indicator> indicators;
    QStringList columnCells;
    void DrawIndicator(TObject *, const TRect &rect, bool current, int)
    {
        indicators.push_back({rect, current});
    }
    void DrawColumn(TObject *, const TRect &, int position, TGridVector *, TGridDrawState)
    {
        columnCells.append(QString::number(position));
    }
    void connect(TSimpleGrid *grid)
    {
        // Only the click and move events are tied here; a test that wants indicators or
        // columnCells filled assigns DrawIndicator or DrawColumn itself.
        grid->OnCellClick = MakeMethod<&TSimpleGridHandlers::CellClick>(this);
        grid->OnTitleClick = MakeMethod<&TSimpleGridHandlers::TitleClick>(this);
        grid->OnEditButtonClick = MakeMethod<&TSimpleGridHandlers::EditButton>(this);
        grid->OnEllipsisClick = MakeMethod<&TSimpleGridHandlers::Ellipsis>(this);
        grid->OnVectorMoved = MakeMethod<&TSimpleGridHandlers::VectorMoved>(this);
    }

protected:
    using TComponent::TComponent;
};

} // namespace kiv
