#pragma once

#include <QHash>
#include <QString>

namespace kiv {

class TObject;

// The texts and objects of a string grid's cells, apart from any painting: only cells that hold
// something take room, so a large grid with few filled cells stays small.
class TStringGridCells
{
public:
    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    TObject *Object(int col, int row) const;
    void SetObject(int col, int row, TObject *object);
    // Cells at or beyond the counts are dropped.
    void Trim(int colCount, int rowCount);
    // A line moves with its cells; the lines between shift by one.
    void MoveCol(int from, int to);
    void MoveRow(int from, int to);
    int StoredCount() const { return int(m_cells.size()); }
    void Clear() { m_cells.clear(); }

private:
    struct Cell
    {
        QString text;
        TObject *object = nullptr;
    };
    static quint64 key(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }
    static int colOf(quint64 key) { return int(key >> 32); }
    static int rowOf(quint64 key) { return int(key & 0xFFFFFFFFu); }
    void store(int col, int row, const Cell &cell);
    template<class Map> void remap(Map map);

    QHash<quint64, Cell> m_cells;
};

} // namespace kiv
