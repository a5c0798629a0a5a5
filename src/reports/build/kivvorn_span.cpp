#include "reports/build/kivvorn_span.h"

#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornlib.h"
#include "reports/output/kivvornformatstring.h"

#include <iterator>
#include <memory>
#include <utility>

namespace kiv {

namespace {

bool numbered(const TUnionColData &u)
{
    return u.FromNum >= 0 || u.ToNum >= 0;
}

bool hasHotRef(const TUnionColData &u)
{
    return u.FromHotRef || u.ToHotRef;
}

bool sameField(const TCol &column, std::string_view ref)
{
    AnsiString table, field;
    SplitTableField(TrimText(ref), table, field);
    return SameTextNoCase(column.Alias, table) && SameTextNoCase(column.FieldName, field);
}

} // namespace

void ClassifyUnions(TUnionCols &unions, const TCrossTables *crosses)
{
    for (TUnionColData &u : unions.Items) {
        u.FromCol = u.ToCol = nullptr;
        u.Kind = ucSimple;
        u.CrossIndex = -1;
        u.Valid = true;
        if (hasHotRef(u) || numbered(u) || !crosses)
            continue;
        if (IsCrossHeadField(*crosses, u.FromRef) || IsCrossHeadField(*crosses, u.ToRef)) {
            u.Kind = ucCrossHead;
            continue;
        }
        const int from = CrossIndexOfBodyField(*crosses, u.FromRef);
        if (from >= 0 && from == CrossIndexOfBodyField(*crosses, u.ToRef)) {
            u.CrossIndex = from;
            u.Valid = false;
        }
    }
}

void ResolveUnionCols(TUnionCols &unions, TCols &cols, const TCrossTables *crosses)
{
    for (TUnionColData &u : unions.Items) {
        if (hasHotRef(u) || numbered(u) || u.CrossIndex != -1)
            continue;
        if (u.FromCol && u.ToCol && u.Kind != ucCrossHead)
            continue;
        u.FromCol = u.ToCol = nullptr;
        // A head field of a cross table spans the table's body columns.
        if (crosses) {
            for (int k = 0; k < crosses->Count(); ++k) {
                THors &table = *crosses->GetItem(k);
                for (const AnsiString *bound : {&u.FromRef, &u.ToRef}) {
                    if (FieldListNames(table.HeadText, *bound)) {
                        for (int i = 0; i < cols.Count(); ++i) {
                            TCol *column = cols.GetItem(i);
                            if (column->CrossRole != htHorBody || !column->CrossCase
                                || column->CrossCase->Owner != &table)
                                continue;
                            if (bound == &u.FromRef && !u.FromCol)
                                u.FromCol = column;
                            if (bound == &u.ToRef)
                                u.ToCol = column;
                        }
                    }
                }
            }
        }
        for (int i = 0; i < cols.Count(); ++i) {
            TCol *column = cols.GetItem(i);
            if (!u.FromCol && sameField(*column, u.FromRef))
                u.FromCol = column;
            if (!u.ToCol && sameField(*column, u.ToRef))
                u.ToCol = column;
        }
        if ((!u.FromCol || !u.ToCol) && cols.Count() > 0)
            u.FromCol = u.ToCol = cols.GetItem(0);
        u.Valid = u.FromCol != nullptr;
    }
}

void AddCrossUnionCols(TRF *run, TUnionCols &unions, int k, THor &entry)
{
    for (std::size_t i = 0; i < unions.Items.size(); ++i) {
        if (unions.Items[i].CrossIndex != k)
            continue;
        std::size_t target = i;
        if (unions.Items[i].FromCol) {
            TUnionColData copy = unions.Items[i];
            copy.FromCol = copy.ToCol = nullptr;
            if (copy.CaptionFormat) {
                auto format = std::make_shared<TFormatCommands>(run);
                format->Assign(*copy.CaptionFormat);
                copy.CaptionFormat = std::move(format);
            }
            unions.Items[i].CrossIndex = -2;
            unions.Items.insert(unions.Items.begin() + std::ptrdiff_t(i) + 1, std::move(copy));
            target = i + 1;
        }
        TUnionColData &u = unions.Items[target];
        for (TCol *column : entry.BodyCols) {
            if (!u.FromCol && sameField(*column, u.FromRef))
                u.FromCol = column;
            if (!u.ToCol && sameField(*column, u.ToRef))
                u.ToCol = column;
        }
        if (u.FromCol && u.ToCol) {
            const TCols *cols = u.FromCol->Owner;
            if (cols && cols->IndexOf(u.FromCol) > cols->IndexOf(u.ToCol))
                std::swap(u.FromCol, u.ToCol);
            u.Valid = true;
        }
        i = target;
    }
}

void PrepareUnionCols(TRF &, TReportPart &part)
{
    TUnionCols *unions = part.List<TUnionCols>(TPartList::UnionCols);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!unions || !cols)
        return;
    const TCrossTables *crosses = part.Cross ? PartCrosses(part) : nullptr;
    ClassifyUnions(*unions, crosses);
    ResolveUnionCols(*unions, *cols, crosses);
}

} // namespace kiv
