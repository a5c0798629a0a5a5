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
#include <utility>

namespace kiv {

// ---- TDBNodeObject ----------------------------------------------------------------------------

TDBNodeObject::TDBNodeObject()
    : Key(Null())
{ }

TDBNodeObject::TDBNodeObject(const Variant &key)
    : Key(key)
{ }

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
    if (object == m_object)
        return;
    if (TDBNodeObject *previous = m_object) {
        if (previous->LinkCount() == 0)
            throw Exception(QString::fromUtf16(controlsmsg::kUnusedTreeItem));
        previous->RemoveLink(this);
        m_object = nullptr;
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
    if (other && !Deleting() && m_object && other->m_object)
        m_object->Assign(other->m_object);
}

void TDBTreeNode::SetMarked(bool marked)
{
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

void TDBTreeNode::MarkPath(TTreeNode *node, bool value)
{
    if (!node)
        return;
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
    if (TDBNodeObject *object = std::exchange(m_nextObject, nullptr))
        return TDBTreeNode::Create(Items(), object, QString());
    return TDBTreeNode::Create(Items());
}

// ---- Keys -------------------------------------------------------------------------------------

Variant NodeObjectKey(const TDBNodeObject *object)
{
    return object ? object->Key : Unassigned();
}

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

int IntColumnValue(const Variant &value, int defaultValue)
{
    if (IsIntegerValue(value) || (VarType(value) == varDouble && IsOracle()))
        return value.toInt();
    return defaultValue;
}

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
    if (index < 0)
        return;
    if (VarIsStr(value))
        value = Variant(value.toString());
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
    if (backquotes)
        inner.replace(QLatin1Char('`'), QLatin1Char('\''));
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

} // namespace kiv
