#include "platform/db/recordlayout.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace kiv {

std::uint32_t storeKindWidth(TStoreKind kind)
{
    switch (kind) {
    case TStoreKind::Bool:
        return 1;
    case TStoreKind::Int16:
    case TStoreKind::UInt16:
        return 2;
    case TStoreKind::Int32:
    case TStoreKind::Variant:
        return 4;
    case TStoreKind::Int64:
    case TStoreKind::Double:
    case TStoreKind::Currency:
    case TStoreKind::DateTime:
    case TStoreKind::Text:
    case TStoreKind::Bytes:
        return 8;
    }
    return 8;
}

bool storeKindOf(TFieldType type, TStoreKind &kind)
{
    switch (type) {
    case ftBoolean:
        kind = TStoreKind::Bool;
        return true;
    case ftSmallint:
        kind = TStoreKind::Int16;
        return true;
    case ftWord:
        kind = TStoreKind::UInt16;
        return true;
    case ftInteger:
    case ftAutoInc:
        kind = TStoreKind::Int32;
        return true;
    case ftLargeint:
        kind = TStoreKind::Int64;
        return true;
    case ftFloat:
        kind = TStoreKind::Double;
        return true;
    case ftCurrency:
    case ftBCD:
        kind = TStoreKind::Currency;
        return true;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        kind = TStoreKind::DateTime;
        return true;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftGuid:
    case ftFMTBcd: // the server's exact text
        kind = TStoreKind::Text;
        return true;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        kind = TStoreKind::Bytes;
        return true;
    case ftVariant:
        kind = TStoreKind::Variant;
        return true;
    default:
        return false;
    }
}

bool isVariableKind(TStoreKind kind)
{
    return kind == TStoreKind::Text || kind == TStoreKind::Bytes || kind == TStoreKind::Variant;
}

TRecordLayout::TRecordLayout(std::vector<TStoreKind> kinds)
    : m_kinds(std::move(kinds))
    , m_offsets(m_kinds.size())
{
    const std::uint32_t nullBytes = std::uint32_t(m_kinds.size() + 7) / 8;
    std::vector<std::size_t> order(m_kinds.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return storeKindWidth(m_kinds[a]) > storeKindWidth(m_kinds[b]);
    });
    std::uint32_t at = 1 + nullBytes;
    for (std::size_t column : order) {
        m_offsets[column] = at;
        at += storeKindWidth(m_kinds[column]);
        m_variableColumns = m_variableColumns || isVariableKind(m_kinds[column]);
    }
    m_rowSize = at;
}

void TRecordLayout::initRow(std::byte *row) const
{
    std::memset(row, 0, m_rowSize);
    const std::size_t columns = m_kinds.size();
    for (std::size_t byte = 0; byte < (columns + 7) / 8; ++byte) {
        const std::size_t bits = std::min<std::size_t>(8, columns - byte * 8);
        row[1 + byte] = std::byte((1u << bits) - 1);
    }
}

} // namespace kiv
