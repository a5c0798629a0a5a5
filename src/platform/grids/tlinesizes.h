#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace kiv {

// The sizes of the lines (columns or rows) of one grid axis, and the pixel sums over them.
//
// Only lines whose size differs from the default are stored, in a treap keyed by line number
// whose nodes also sum their subtree; a line of default size costs nothing. So every query and
// every change of one size takes time logarithmic in the number of such lines, whatever the
// number of lines. A line's extent is its size plus the grid line drawn after it; a line of size
// 0 or a hidden line (size -1) takes no room at all, grid line included.
class TLineSizes
{
public:
    static constexpr int kHidden = -1;

    int Count() const { return m_count; }
    // Lines at and beyond the new count forget their sizes; new lines have the default size.
    void SetCount(int count);
    int DefaultSize() const { return m_defaultSize; }
    // Every line takes the new default (hidden lines become visible again).
    void SetDefaultSize(int size);
    int LineWidth() const { return m_lineWidth; }
    void SetLineWidth(int width) { m_lineWidth = width; }

    // The size as set: the default, a custom size, or kHidden.
    int Size(int line) const;
    // Any negative size hides the line; the default size is not stored.
    void SetSize(int line, int size);
    // The pixels of the cell: 0 for a hidden line.
    int CellSize(int line) const;
    // The cell and the grid line after it: 0 for a hidden or empty line.
    int Extent(int line) const;

    // The extents of the lines before `line` (0 <= line <= Count()).
    qint64 ExtentBefore(int line) const;
    // The cell sizes, without grid lines, of the lines before `line`.
    qint64 SizeBefore(int line) const;
    qint64 TotalExtent() const { return ExtentBefore(m_count); }
    // The line whose extent holds the pixel `offset` counted from the start of line 0; Count()
    // past the last line, -1 before line 0. Empty lines hold no pixel.
    int LineAt(qint64 offset) const;

    // The size moves with the line; the lines between shift by one.
    void MoveLine(int from, int to);
    // The lines whose size is stored (not the default).
    int StoredCount() const { return m_root < 0 ? 0 : m_nodes[std::size_t(m_root)].count; }

private:
    struct Node
    {
        int key = 0;
        int size = 0;
        std::uint32_t priority = 0;
        int left = -1;
        int right = -1;
        // Added to the keys of both subtrees, not to this node's own key.
        int pendingShift = 0;
        // Over the subtree: stored lines, those of them with a positive size, and their sizes.
        int count = 0;
        int shown = 0;
        qint64 shownSizes = 0;
    };
    // Stored lines before some point, and what they add up to.
    struct Before
    {
        int count = 0;
        int shown = 0;
        qint64 shownSizes = 0;
    };

    int defaultExtent() const { return m_defaultSize > 0 ? m_defaultSize + m_lineWidth : 0; }
    int extentOfSize(int size) const { return size > 0 ? size + m_lineWidth : 0; }
    qint64 extentOf(const Before &stored, int lines) const;
    Before storedBefore(int line) const;
    int findNode(int line) const;

    int newNode(int key, int size);
    void freeTree(int node);
    void pushDown(int node);
    void shiftTree(int node, int shift);
    void update(int node);
    // Keys below `key` go left, the rest right.
    void split(int node, int key, int &left, int &right);
    int merge(int left, int right);
    std::uint32_t nextPriority();

    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    int m_root = -1;
    int m_count = 0;
    int m_defaultSize = 0;
    int m_lineWidth = 0;
    std::uint32_t m_seed = 0x9E3779B9u;
};

} // namespace kiv
