/*
 * Stores the custom line sizes in a treap whose nodes sit in one vector and link to each other by
 * index; freed slots are reused through a list. Changes cut the tree with split, alter a piece and
 * join the pieces with merge. Queries walk down from the root without changing anything, adding up
 * the pending key shifts on the way. Lines of default size are never looked up: their number is
 * the line number less the stored lines before it. Line numbers are not checked, so they must
 * already be in range.
 */
#include "platform/grids/tlinesizes.h"

#include <algorithm>

namespace kiv {

void TLineSizes::SetCount(int count)
{
    // Growing needs no work on the tree, since a line without a node already reads as the default
    // size.
    if (count < m_count) {
        int kept = -1;
        int dropped = -1;
        split(m_root, count, kept, dropped);
        freeTree(dropped);
        m_root = kept;
    }
    m_count = count;
}

void TLineSizes::SetDefaultSize(int size)
{
    m_defaultSize = size;
    // Dropping all nodes makes every index invalid, so the free list and the root must be reset
    // with them.
    m_nodes.clear();
    m_free.clear();
    m_root = -1;
}

int TLineSizes::Size(int line) const
{
    const int node = findNode(line);
    return node < 0 ? m_defaultSize : m_nodes[std::size_t(node)].size;
}

void TLineSizes::SetSize(int line, int size)
{
    if (size < 0)
        size = kHidden;
    int before = -1;
    int rest = -1;
    int at = -1;
    int after = -1;
    split(m_root, line, before, rest);
    // `rest` holds the keys from `line` on, so cutting it at line + 1 leaves in `at` the one node
    // of this line, or nothing.
    split(rest, line + 1, at, after);
    if (size == m_defaultSize) {
        freeTree(at);
        at = -1;
    } else if (at >= 0) {
        m_nodes[std::size_t(at)].size = size;
        // The node's sums must follow its new size before merge adds them into its parents.
        update(at);
    } else {
        at = newNode(line, size);
    }
    m_root = merge(before, merge(at, after));
}

int TLineSizes::CellSize(int line) const
{
    return std::max(Size(line), 0);
}

int TLineSizes::Extent(int line) const
{
    return extentOfSize(Size(line));
}

qint64 TLineSizes::extentOf(const Before &stored, int lines) const
{
    return qint64(lines - stored.count) * defaultExtent() + stored.shownSizes
        + qint64(stored.shown) * m_lineWidth;
}

qint64 TLineSizes::ExtentBefore(int line) const
{
    return extentOf(storedBefore(line), line);
}

qint64 TLineSizes::SizeBefore(int line) const
{
    const Before stored = storedBefore(line);
    return qint64(line - stored.count) * std::max(m_defaultSize, 0) + stored.shownSizes;
}

int TLineSizes::LineAt(qint64 offset) const
{
    if (offset < 0)
        return -1;
    if (offset >= TotalExtent())
        return m_count;
    Before passed;
    int upper = m_count;
    int shift = 0;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[std::size_t(node)];
        const int key = n.key + shift;
        // What is stored before this node: everything passed on the way down plus its left
        // subtree.
        Before atKey = passed;
        if (n.left >= 0) {
            const Node &l = m_nodes[std::size_t(n.left)];
            atKey.count += l.count;
            atKey.shown += l.shown;
            atKey.shownSizes += l.shownSizes;
        }
        const qint64 start = extentOf(atKey, key);
        // Added only after `key` is worked out, because the pending shift concerns the children
        // and not the node itself.
        shift += n.pendingShift;
        if (offset < start) {
            upper = key;
            node = n.left;
            continue;
        }
        if (offset < start + extentOfSize(n.size))
            return key;
        passed = atKey;
        passed.count += 1;
        passed.shown += n.size > 0 ? 1 : 0;
        passed.shownSizes += std::max(n.size, 0);
        node = n.right;
    }
    // In the run of default lines that ends before `upper`.
    const int step = defaultExtent();
    // Also keeps the division below from dividing by 0 when default lines take no room.
    if (step <= 0)
        return upper;
    const qint64 start = extentOf(passed, passed.count);
    const qint64 line = passed.count + (offset - start) / step;
    return int(std::min<qint64>(line, upper - 1));
}

void TLineSizes::MoveLine(int from, int to)
{
    if (from == to)
        return;
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    int before = -1;
    int rest = -1;
    int middle = -1;
    int after = -1;
    int moved = -1;
    split(m_root, low, before, rest);
    if (from < to) {
        split(rest, from + 1, moved, rest);
        split(rest, high + 1, middle, after);
    } else {
        split(rest, from, middle, rest);
        split(rest, from + 1, moved, after);
    }
    shiftTree(middle, from < to ? -1 : 1);
    // `moved` is a single node without children, so changing its own key is enough; it is -1 when
    // the line has the default size.
    if (moved >= 0)
        m_nodes[std::size_t(moved)].key = to;
    // merge needs all keys on its left below those on its right, so the direction decides whether
    // the middle or the moved line comes first.
    m_root = from < to ? merge(merge(before, middle), merge(moved, after))
                       : merge(merge(before, moved), merge(middle, after));
}

TLineSizes::Before TLineSizes::storedBefore(int line) const
{
    Before result;
    int shift = 0;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[std::size_t(node)];
        const int key = n.key + shift;
        shift += n.pendingShift;
        // This node and its right subtree are not before `line`, so only the left side can still
        // count.
        if (key >= line) {
            node = n.left;
            continue;
        }
        if (n.left >= 0) {
            const Node &l = m_nodes[std::size_t(n.left)];
            result.count += l.count;
            result.shown += l.shown;
            result.shownSizes += l.shownSizes;
        }
        result.count += 1;
        result.shown += n.size > 0 ? 1 : 0;
        result.shownSizes += std::max(n.size, 0);
        node = n.right;
    }
    return result;
}

int TLineSizes::findNode(int line) const
{
    int shift = 0;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[std::size_t(node)];
        const int key = n.key + shift;
        if (key == line)
            return node;
        shift += n.pendingShift;
        node = line < key ? n.left : n.right;
    }
    return -1;
}

int TLineSizes::newNode(int key, int size)
{
    Node node;
    node.key = key;
    node.size = size;
    node.priority = nextPriority();
    int index;
    if (m_free.empty()) {
        index = int(m_nodes.size());
        m_nodes.push_back(node);
    } else {
        index = m_free.back();
        m_free.pop_back();
        m_nodes[std::size_t(index)] = node;
    }
    update(index);
    return index;
}

void TLineSizes::freeTree(int node)
{
    std::vector<int> pending;
    if (node >= 0)
        pending.push_back(node);
    while (!pending.empty()) {
        // The reference stays valid because only m_free and `pending` grow here; the slot keeps
        // its old links until newNode overwrites it.
        const Node &n = m_nodes[std::size_t(pending.back())];
        m_free.push_back(pending.back());
        pending.pop_back();
        if (n.left >= 0)
            pending.push_back(n.left);
        if (n.right >= 0)
            pending.push_back(n.right);
    }
}

void TLineSizes::shiftTree(int node, int shift)
{
    if (node < 0)
        return;
    // Moves a whole subtree in constant time: the root's key changes now, those below when
    // pushDown reaches them.
    m_nodes[std::size_t(node)].key += shift;
    m_nodes[std::size_t(node)].pendingShift += shift;
}

void TLineSizes::pushDown(int node)
{
    Node &n = m_nodes[std::size_t(node)];
    if (n.pendingShift == 0)
        return;
    shiftTree(n.left, n.pendingShift);
    shiftTree(n.right, n.pendingShift);
    n.pendingShift = 0;
}

void TLineSizes::update(int node)
{
    // Relies on the children's sums being right already, so after a change nodes are updated from
    // the bottom up.
    Node &n = m_nodes[std::size_t(node)];
    n.count = 1;
    n.shown = n.size > 0 ? 1 : 0;
    n.shownSizes = std::max(n.size, 0);
    for (const int child : {n.left, n.right}) {
        if (child < 0)
            continue;
        const Node &c = m_nodes[std::size_t(child)];
        n.count += c.count;
        n.shown += c.shown;
        n.shownSizes += c.shownSizes;
    }
}

void TLineSizes::split(int node, int key, int &left, int &right)
{
    if (node < 0) {
        left = right = -1;
        return;
    }
    // The children's keys must be current before the node's links are cut, or a detached child
    // would lose its shift.
    pushDown(node);
    Node &n = m_nodes[std::size_t(node)];
    if (n.key < key) {
        // The result is written straight into the node's own link. That works because split never
        // adds nodes, so the vector does not move.
        split(n.right, key, m_nodes[std::size_t(node)].right, right);
        left = node;
    } else {
        split(n.left, key, left, m_nodes[std::size_t(node)].left);
        right = node;
    }
    update(node);
}

int TLineSizes::merge(int left, int right)
{
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    // The higher priority becomes the root; random priorities keep the tree shallow even when keys
    // arrive in order.
    if (m_nodes[std::size_t(left)].priority > m_nodes[std::size_t(right)].priority) {
        pushDown(left);
        const int merged = merge(m_nodes[std::size_t(left)].right, right);
        m_nodes[std::size_t(left)].right = merged;
        update(left);
        return left;
    }
    pushDown(right);
    const int merged = merge(left, m_nodes[std::size_t(right)].left);
    m_nodes[std::size_t(right)].left = merged;
    update(right);
    return right;
}

// The seed starts non-zero and stays so; from 0 xorshift would return 0 forever.
std::uint32_t TLineSizes::nextPriority()
{
    // xorshift32: deterministic, so the tree's shape repeats from run to run.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
}

} // namespace kiv
