/*
 * Sets up what a virtual row needs before cells can be added: the markup writers are installed,
 * the mask gets one column per width, and the row is built on pointers to the fixture's own
 * styles, mask, colours and fonts. Cells then go in through Add, which keeps each text and
 * property block in the fixture, because the row is handed addresses.
 */
#pragma once

// A markup row over a page of the given column widths, for the row writers' tests; each cell
// has properties of its own.

#include "reports/build/kivvorn_virrow.h"
#include "reports/output/kivvornrepclasses.h"

#include <memory>
#include <vector>

namespace kivtest {

struct MarkupRowFixture
{
    MarkupRowFixture(int reportType, const std::vector<int> &widths)
        : Styles(reportType)
    {
        kiv::InstallMarkupRowWriters();
        for (int w : widths)
            Mask.AddCol(w, true, 0);
        Row = std::make_unique<kiv::TVirRow>(
            reportType, &Styles, &Mask, "", "", true, &Colors, &Fonts);
    }

    // Text and properties are allocated one by one, so their addresses hold when the vectors grow.
    // With rowSpan 0 the argument before the span is -1, otherwise 0.
    kiv::TVirCell *Add(int firstCol, int lastCol, int firstLevel, int lastLevel,
        kiv::TCellHeightType kind, const kiv::AnsiString &text, int rowSpan = 0, int rightInset = 0,
        const kiv::TCellProp &prop = {})
    {
        Texts.push_back(std::make_unique<kiv::AnsiString>(text));
        Storage.push_back(std::make_unique<kiv::TCellProp>(prop));
        Props.push_back(std::make_unique<kiv::TCellProp *>(Storage.back().get()));
        return Row->AddCell(firstCol, lastCol, firstLevel, lastLevel, rowSpan ? 0 : -1, rowSpan,
            kind, nullptr, Props.back().get(), false, kiv::TTextRef {Texts.back().get(), nullptr},
            0, rightInset, "", "", "", "", -1, -1, "", "", -1, "", "");
    }

    kiv::TMaskSubCols Mask;
    kiv::TRepStyles Styles;
    kiv::TRepColors Colors;
    kiv::TFixedTextMeasurer Measurer;
    // Takes the measurer's address, so Measurer has to be declared before it.
    kiv::TTextSizes Fonts {&Measurer};
    std::unique_ptr<kiv::TVirRow> Row;
    std::vector<std::unique_ptr<kiv::AnsiString>> Texts;
    std::vector<std::unique_ptr<kiv::TCellProp>> Storage;
    std::vector<std::unique_ptr<kiv::TCellProp *>> Props;
};

} // namespace kivtest
