/*
 * Supplies the nodes of a database tree, the objects that hold their keys, and helpers that read
 * columns, fill query parameters and check typed text. A node and its object point at each other:
 * the node holds the object, the object lists its nodes, and it is freed when its last node lets
 * go. The tree view's list of marked nodes must agree with the flag in each node, so both change
 * together. ParamsByKey writes a key into a query's trailing parameters, and the text helpers
 * report bad input to the user themselves.
 */
#include "controls/kivdbnodeobject.h"

#include "controls/controlsmessages.h"
#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_NODE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature. The test sits in a nested #if because a
// preprocessor without that macro could not parse the call.
#define KIV_NODE_POOL_ASAN 1
#endif
#endif
#ifdef KIV_NODE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace kiv {

// ---- TDBNodeObject ----------------------------------------------------------------------------

namespace {

// A tree's load makes a node and a node object per row: they come from slots of one size carved
// from blocks of many rather than from one heap request each. A block that empties goes back to
// the heap unless it is the only one with room. Nodes and their objects live on the GUI thread.
//
// Under the address sanitizer a freed slot stays poisoned and is not handed out again (its block
// goes back to the heap once every slot was used and freed), so a use of a freed object is still
// reported rather than hidden by the slot's next tenant.
template<class T> class SlotPool
{
public:
    static constexpr std::size_t kObjectSize = sizeof(T);

    // Reuses the latest freed slot of the first block with room, or else carves the next unused
    // one. The slot's first word then names its block, so release finds it without a search. A
    // block that fills up leaves the list.
    void *allocate()
    {
        if (!m_room)
            linkRoom(newBlock());
        Block *block = m_room;
        std::byte *slot = nullptr;
        if (block->free) {
            slot = std::exchange(block->free, *reinterpret_cast<std::byte **>(block->free));
        } else {
            // In the ordinary build an empty free list means that used equals live, so a block
            // with room still has an uncarved slot. Under the sanitizer hasRoom tests used
            // directly.
            slot = block->firstSlot() + block->used * kSlotSize;
            ++block->used;
        }
        ++block->live;
        if (!block->hasRoom())
            unlinkRoom(block);
        *reinterpret_cast<Block **>(slot) = block;
        std::byte *object = slot + kHeader;
#ifdef KIV_NODE_POOL_ASAN
        ASAN_UNPOISON_MEMORY_REGION(object, kObjectSize);
#endif
        return object;
    }

    void release(void *memory) noexcept
    {
        std::byte *slot = static_cast<std::byte *>(memory) - kHeader;
        Block *block = *reinterpret_cast<Block **>(slot);
        // Must be read before live drops: a full block is in no list, and only this tells that it
        // has to be linked again.
        const bool hadRoom = block->hasRoom();
        --block->live;
#ifdef KIV_NODE_POOL_ASAN
        ASAN_POISON_MEMORY_REGION(memory, kObjectSize);
#else
        *reinterpret_cast<std::byte **>(slot) = block->free;
        block->free = slot;
#endif
        if (!hadRoom && block->hasRoom())
            linkRoom(block);
        const bool onlyRoom = block->hasRoom() && m_room == block && !block->next;
        if (block->live == 0 && !onlyRoom) {
            // A block without room already left the list in allocate. Unlinking it again, with
            // both its pointers null, would set m_room to null and lose the other blocks.
            if (block->hasRoom())
                unlinkRoom(block);
            ::operator delete(block);
        }
    }

private:
    static constexpr std::size_t kAlign = std::max(alignof(T), alignof(void *));
    // Each slot starts with its block (a freed one with the next freed slot).
    static constexpr std::size_t kHeader = kAlign;
    // Rounds header plus object up to a multiple of kAlign, so that every slot starts aligned.
    // With kAlign 8, a 20-byte object takes (8 + 20 + 7) / 8 * 8 = 32 bytes.
    static constexpr std::size_t kSlotSize = (kHeader + kObjectSize + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kSlots = 256;

    struct alignas(std::max_align_t) Block
    {
        Block *prev = nullptr;
        Block *next = nullptr;
        // Freed slots, each holding the next in its first word.
        std::byte *free = nullptr;
        std::size_t used = 0;
        std::size_t live = 0;

        std::byte *firstSlot() { return reinterpret_cast<std::byte *>(this + 1); }
#ifdef KIV_NODE_POOL_ASAN
        bool hasRoom() const
        {
            return used < kSlots;
        }
#else
        bool hasRoom() const
        {
            return live < kSlots;
        }
#endif
    };

    static Block *newBlock()
    {
        return new (::operator new(sizeof(Block) + kSlots * kSlotSize)) Block;
    }

    void linkRoom(Block *block)
    {
        block->prev = nullptr;
        block->next = m_room;
        if (m_room)
            m_room->prev = block;
        m_room = block;
    }
    void unlinkRoom(Block *block)
    {
        (block->prev ? block->prev->next : m_room) = block->next;
        if (block->next)
            block->next->prev = block->prev;
        block->prev = block->next = nullptr;
    }

    // The blocks with a slot to hand out.
    Block *m_room = nullptr;
};

template<class T> SlotPool<T> &slotPool()
{
    // Never destroyed: objects may be freed by other static objects' destructors.
    static SlotPool<T> *pool = new SlotPool<T>;
    return *pool;
}

template<class T> void *allocateSlot(std::size_t size)
{
    // A derived class of another size goes to the ordinary heap, since the slots fit only T.
    // releaseSlot repeats the same size test, and the two must stay in step or memory would return
    // to the wrong owner.
    return size == SlotPool<T>::kObjectSize ? slotPool<T>().allocate() : ::operator new(size);
}

template<class T> void releaseSlot(void *memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (size == SlotPool<T>::kObjectSize)
        slotPool<T>().release(memory);
    else
        ::operator delete(memory);
}

} // namespace

void *TDBNodeObject::operator new(std::size_t size)
{
    return allocateSlot<TDBNodeObject>(size);
}

void TDBNodeObject::operator delete(void *memory, std::size_t size) noexcept
{
    releaseSlot<TDBNodeObject>(memory, size);
}

TDBNodeObject::TDBNodeObject()
    : Key(Null())
{ }

TDBNodeObject::TDBNodeObject(const Variant &key)
    : Key(key)
{ }

// Copies the values but not the links: the new object belongs to no node until SetNodeObject
// attaches it. A null source gives an object with a Null key.
TDBNodeObject::TDBNodeObject(const TDBNodeObject *source)
    : Key(Null())
{
    if (source) {
        Key = source->Key;
        Enabled = source->Enabled;
        Tag = source->Tag;
        Loaded = source->Loaded;
        Root = source->Root;
        TextStyle = source->TextStyle;
        TypeID = source->TypeID;
    }
}

bool TDBNodeObject::IsLinked(const TDBTreeNode *node) const
{
    return std::find(m_links.begin(), m_links.end(), node) != m_links.end();
}

void TDBNodeObject::AddLink(TDBTreeNode *node)
{
    if (!IsLinked(node))
        m_links.append(node);
}

void TDBNodeObject::RemoveLink(TDBTreeNode *node)
{
    m_links.removeAll(node);
}

// The links stay as they are, because they say which nodes hold this object and not what it
// contains. TypeID is also left alone, unlike in the copying constructor.
void TDBNodeObject::Assign(TPersistent *source)
{
    if (auto *other = dynamic_cast<TDBNodeObject *>(source)) {
        Key = other->Key;
        Enabled = other->Enabled;
        Loaded = other->Loaded;
        Root = other->Root;
        Tag = other->Tag;
        TextStyle = other->TextStyle;
        return;
    }
    inherited::Assign(source);
}

// Refuses while a node still holds the object. The nodes therefore remove their link first and
// call this only when the count has reached zero.
void TDBNodeObject::Free()
{
    if (LinkCount() > 0)
        throw Exception(QString::fromUtf16(controlsmsg::kNodeObjectLinked));
    TObject::Free();
}

void TDBNodeObject::runDestruction()
{
    // Freed through a plain pointer while still linked: the nodes forget it rather than dangle.
    for (TDBTreeNode *node : m_links)
        node->m_object = nullptr;
    m_links.clear();
    inherited::runDestruction();
}

// ---- TDBTreeNode ------------------------------------------------------------------------------

void *TDBTreeNode::operator new(std::size_t size)
{
    return allocateSlot<TDBTreeNode>(size);
}

void TDBTreeNode::operator delete(void *memory, std::size_t size) noexcept
{
    releaseSlot<TDBTreeNode>(memory, size);
}

TDBTreeNode::TDBTreeNode(TTreeNodes *owner)
    : TCoTreeNode(owner)
{
    SetNodeObject(TDBNodeObject::Create());
}

TDBTreeNode::TDBTreeNode(TTreeNodes *owner, TDBNodeObject *object, const QString &text)
    : TCoTreeNode(owner)
{
    if (!text.isEmpty())
        SetText(text);
    SetNodeObject(object);
}

void TDBTreeNode::SetNodeObject(TDBNodeObject *object)
{
    // Without this return, setting the same object again would drop its last link and free it just
    // before it was attached anew.
    if (object == m_object)
        return;
    if (TDBNodeObject *previous = m_object) {
        if (previous->LinkCount() == 0)
            throw Exception(QString::fromUtf16(controlsmsg::kUnusedTreeItem));
        previous->RemoveLink(this);
        m_object = nullptr;
        // The node that lets go last frees the object. Of two nodes sharing one, the first to
        // leave takes the count from 2 to 1 and the object lives on; the second takes it to 0.
        if (previous->LinkCount() == 0)
            previous->Free();
    }
    m_object = object;
    if (object)
        object->AddLink(this);
}

void TDBTreeNode::Assign(TPersistent *source)
{
    inherited::Assign(source);
    auto *other = dynamic_cast<TDBTreeNode *>(source);
    // Copies the contents into this node's own object instead of sharing the other's, so later
    // changes to one node do not show in the other.
    if (other && !Deleting() && m_object && other->m_object)
        m_object->Assign(other->m_object);
}

void TDBTreeNode::SetMarked(bool marked)
{
    // Keeps the node from entering the tree's list twice when it is marked again.
    if (marked == m_marked)
        return;
    m_marked = marked;
    if (auto *tree = dynamic_cast<TCustomDBTreeView *>(TreeView())) {
        if (marked)
            tree->m_marked.push_back(this);
        else
            std::erase(tree->m_marked, this);
    }
}

// Clears the marks of the whole tree, then sets value on the node and its ancestors, stopping at
// the first that is not a TDBTreeNode. With value false nothing stays marked.
void TDBTreeNode::MarkPath(TTreeNode *node, bool value)
{
    if (!node)
        return;
    // The flags are reset directly because SetMarked(false) would erase from the list while the
    // loop walks it.
    if (auto *tree = dynamic_cast<TCustomDBTreeView *>(node->TreeView())) {
        // Only the nodes the tree knows as marked carry the flag.
        for (TDBTreeNode *marked : tree->m_marked)
            marked->m_marked = false;
        tree->m_marked.clear();
    } else {
        for (TTreeNode *each = node->Owner()->GetFirstNode(); each; each = each->GetNext()) {
            if (auto *dbNode = dynamic_cast<TDBTreeNode *>(each))
                dbNode->m_marked = false;
        }
    }
    for (TTreeNode *each = node; each; each = each->Parent()) {
        auto *dbNode = dynamic_cast<TDBTreeNode *>(each);
        if (!dbNode)
            break;
        dbNode->SetMarked(value);
    }
}

// Opens the ancestors from the outermost inward, so each one is already visible when it expands.
// The node itself is left as it was.
void TDBTreeNode::ExpandParents(TTreeNode *node)
{
    if (!node)
        return;
    std::vector<TTreeNode *> parents;
    for (TTreeNode *each = node->Parent(); each; each = each->Parent())
        parents.push_back(each);
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        (*it)->SetExpanded(true);
}

void TDBTreeNode::runDestruction()
{
    if (auto *tree = dynamic_cast<TCustomDBTreeView *>(TreeView())) {
        // The mark goes first, or the tree's list would keep a pointer to a dead node that
        // MarkPath later writes through. NodeRemoved still sees the node with its object attached.
        tree->forgetNode(this);
        tree->NodeRemoved(this);
    }
    if (TDBNodeObject *object = m_object) {
        object->RemoveLink(this);
        m_object = nullptr;
        if (object->LinkCount() == 0)
            object->Free();
    }
    inherited::runDestruction();
}

// ---- TCustomDBTreeView ------------------------------------------------------------------------

void TCustomDBTreeView::NodeRemoved(TTreeNode *) { }

void TCustomDBTreeView::forgetNode(TDBTreeNode *node)
{
    if (node->Marked())
        std::erase(m_marked, node);
}

TTreeNode *TCustomDBTreeView::CreateNode()
{
    // The prepared object serves one node only. It is cleared as it is taken, so the next node
    // creates its own object rather than sharing this one.
    if (TDBNodeObject *object = std::exchange(m_nextObject, nullptr))
        return TDBTreeNode::Create(Items(), object, QString());
    return TDBTreeNode::Create(Items());
}

// ---- Keys -------------------------------------------------------------------------------------

Variant NodeObjectKey(const TDBNodeObject *object)
{
    // Unassigned means that there is no object at all, as distinct from Null, the key of an object
    // created without one.
    return object ? object->Key : Unassigned();
}

// A TDBTreeNode answers from its linked object; another kind of node may carry a TDBNodeObject in
// Data. DBTreeNodeKey leaves out that second way.
Variant TreeNodeKey(const TTreeNode *node)
{
    if (!node)
        return Unassigned();
    if (auto *dbNode = dynamic_cast<const TDBTreeNode *>(node))
        return NodeObjectKey(dbNode->NodeObject());
    return NodeObjectKey(dynamic_cast<const TDBNodeObject *>(node->Data()));
}

Variant DBTreeNodeKey(const TTreeNode *node)
{
    auto *dbNode = dynamic_cast<const TDBTreeNode *>(node);
    return dbNode ? NodeObjectKey(dbNode->NodeObject()) : Unassigned();
}

// ---- Columns and parameters -------------------------------------------------------------------

bool IsIntegerValue(const Variant &value)
{
    const TVarType type = VarType(value);
    return VarIsOrdinal(value) && type != varBoolean && type != varQWord;
}

// Doubles are accepted only on Oracle, where whole numbers can arrive in that type. Null, text and
// booleans give the default.
int IntColumnValue(const Variant &value, int defaultValue)
{
    if (IsIntegerValue(value) || (VarType(value) == varDouble && IsOracle()))
        return value.toInt();
    return defaultValue;
}

// Any nonzero number counts as true: an integer 2 gives true, a double 0.0 false. Types not
// listed, Null among them, give the default.
bool BoolColumnValue(const Variant &value, bool defaultValue)
{
    switch (VarType(value)) {
    case varBoolean:
        return value.toBool();
    case varSmallint:
    case varInteger:
        return value.toInt() != 0;
    case varDouble:
        return value.toDouble() != 0.0;
    default:
        return defaultValue;
    }
}

int ReadIntColumn(TDataSet *dataSet, const QString &name, int defaultValue)
{
    // An empty name stands for a column that is not in use, and the data set is not touched.
    if (name.isEmpty())
        return defaultValue;
    return IntColumnValue(dataSet->FieldByName(name)->Value(), defaultValue);
}

bool ReadBoolColumn(TDataSet *dataSet, const QString &name, bool defaultValue)
{
    if (name.isEmpty())
        return defaultValue;
    return BoolColumnValue(dataSet->FieldByName(name)->Value(), defaultValue);
}

namespace {

void writeKeyParam(TDataSet *query, int index, Variant value)
{
    // Negative when the key has more parts than the query has parameters; the surplus leading
    // parts are dropped.
    if (index < 0)
        return;
    if (VarIsStr(value))
        value = Variant(value.toString());
    // An unchanged value leaves the query open, so moving to the same key again costs no new run.
    // A changed one closes the query, and reopening is up to the caller.
    if (VarValuesEqual(GetParamValueByIndex(query, index), value))
        return;
    query->Close();
    SetParamValueByIndex(query, index, value, ftUnknown);
}

} // namespace

void ParamsByKey(TDataSet *query, const Variant &key)
{
    if (!query)
        return;
    const int count = ParamCountOf(query);
    if (VarIsArray(key)) {
        const int low = VarArrayLowBound(key, 1);
        const int high = VarArrayHighBound(key, 1);
        const int m = high - low + 1;
        // Aligns the key with the end of the parameter list. With 5 parameters and a key of 2
        // parts, the parts go to indexes 3 and 4, and the first three parameters keep their
        // values.
        for (int i = 0; i < m; ++i)
            writeKeyParam(query, count - m + i, VarArrayGet(key, low + i));
    } else {
        writeKeyParam(query, count - 1, key);
    }
}

// ---- Value texts ------------------------------------------------------------------------------

namespace {

QString badDate(const QString &text)
{
    return QStringLiteral("Неверное значение даты \"%1\"").arg(text);
}

bool hasBlankInside(const QString &trimmed)
{
    // The text is already trimmed, so a blank can only separate two parts, which the callers take
    // as a date followed by a time.
    return trimmed.contains(QLatin1Char(' '));
}

} // namespace

bool IsDateText(const QString &text)
{
    TDateTime value;
    if (TryStrToDate(text, value))
        return true;
    ShowAttention(badDate(text));
    return false;
}

bool IsDateTimeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!hasBlankInside(trimmed))
        return IsDateText(trimmed);
    TDateTime value;
    if (TryStrToDateTime(trimmed, value))
        return true;
    ShowAttention(QStringLiteral("Неверное значение даты/времени \"%1\"").arg(trimmed));
    return false;
}

bool IsNumberText(const QString &text)
{
    double value = 0;
    if (TryStrToFloat(text, value))
        return true;
    // Tries the other decimal separator once, so both "1,5" and "1.5" pass whichever the settings
    // expect. Only the first comma, or failing that the first point, is swapped.
    QString retry = text;
    if (const qsizetype comma = retry.indexOf(QLatin1Char(',')); comma >= 0)
        retry[comma] = QLatin1Char('.');
    else if (const qsizetype point = retry.indexOf(QLatin1Char('.')); point >= 0)
        retry[point] = QLatin1Char(',');
    if (retry != text && TryStrToFloat(retry, value))
        return true;
    ShowAttention(QStringLiteral("Неверное числовое значение \"%1\"").arg(text));
    return false;
}

// Gives the date in year-month-day order however it was typed. Text that is no date is reported
// and comes back unchanged and unquoted, so the caller cannot tell failure from the result's type.
QString DateLiteral(const QString &text, bool quoted)
{
    TDateTime value;
    if (!TryStrToDate(text, value)) {
        ShowAttention(badDate(text));
        return text;
    }
    const QString literal = FormatDateTime(QStringLiteral("yyyy-mm-dd"), value);
    return quoted ? QuoteWith(literal, QLatin1Char('\''), false) : literal;
}

QString DateTimeLiteral(const QString &text, bool quoted)
{
    const QString trimmed = text.trimmed();
    if (!hasBlankInside(trimmed))
        return DateLiteral(trimmed, true);
    TDateTime value;
    if (!TryStrToDateTime(trimmed, value)) {
        ShowAttention(badDate(trimmed));
        return trimmed;
    }
    const QString literal = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), value);
    return quoted ? QuoteWith(literal, QLatin1Char('\''), false) : literal;
}

QString QuoteWith(const QString &text, QChar quote, bool backquotes)
{
    QString inner = text;
    // Comes before the doubling so that apostrophes made here are doubled too. With an apostrophe
    // as the quote, a`b becomes a'b, then a''b, and finally 'a''b'.
    if (backquotes)
        inner.replace(QLatin1Char('`'), QLatin1Char('\''));
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

} // namespace kiv
