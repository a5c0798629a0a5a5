#pragma once

// What the cross-table tests print of a part's columns.

#include "reports/build/kivvorn_cols.h"

#include <functional>
#include <string>

namespace kiv::reporttest {

// The cross body columns in column order, each as described, separated by blanks.
inline std::string DescribeBodyColumns(
    const TCols &cols, const std::function<std::string(const TCol &)> &describe)
{
    std::string text;
    for (int i = 0; i < cols.Count(); ++i) {
        const TCol &column = *cols.GetItem(i);
        if (column.CrossRole != htHorBody)
            continue;
        if (!text.empty())
            text.push_back(' ');
        text.append(describe(column));
    }
    return text;
}

} // namespace kiv::reporttest
