#pragma once

// A hand-built report part for the layout and the page output: columns, levels, the pages,
// the grouping state and the output state, wired as the build wires them.

#include "reports/build/kivvorn_groups.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorn_pageoutput.h"

#include <memory>
#include <string>
#include <vector>

namespace kivtest {

struct PagesFixture
{
    explicit PagesFixture(int levels = 1, int reportType = kiv::rtText)
        : Cols(nullptr, levels)
        , Groups(nullptr)
        , Page {nullptr, Pages, Cols, Groups, &Unions, Layout, RunOut}
        , Group {nullptr, Groups, Cols, Part, RunState, SavedTotals, SavedHeads, Out, nullptr}
        , Output {Page, Group, OutPart, OutRun}
    {
        kiv::InitGroupBys(Groups);
        for (int l = 1; l < levels; ++l)
            Groups.Add();
        Pages.Parts.push_back(&Layout);
        RunOut.ReportType = reportType;
        RunState.ReportType = reportType;
        Part.MarkupOutput = reportType >= kiv::rtHTML && reportType <= kiv::rtFlatODS;
        Out.Env = &Output;
    }
    PagesFixture(const PagesFixture &) = delete;
    PagesFixture &operator=(const PagesFixture &) = delete;

    // A column of that text width with one-character separators "|" on both sides (text
    // output: the separators are the borders).
    kiv::TCol *AddCol(const std::string &name, int width, const std::string &sepLeft = "|",
        const std::string &sepRight = "")
    {
        kiv::TCol *col = Cols.Add();
        col->Alias = kiv::AnsiString("A");
        col->FieldName = name;
        col->Caption = name;
        col->Width = width;
        col->SepLeft = sepLeft;
        col->SepRight = sepRight;
        col->MaxLeftBorder = int(sepLeft.size());
        col->MaxRightBorder = int(sepRight.size());
        return col;
    }
    // Full widths without separators.
    kiv::TCol *AddBare(const std::string &name, int fullWidth)
    {
        return AddCol(name, fullWidth, "", "");
    }

    // The page index of each column, -1 for columns not shown.
    std::vector<int> PagesOfColumns() const
    {
        std::vector<int> pages;
        for (int i = 0; i < Cols.Count(); ++i) {
            const kiv::TCol *col = Cols.GetItem(i);
            pages.push_back(col->Shown ? (col->OnEveryPage ? -2 : col->PageIndex) : -1);
        }
        return pages;
    }

    kiv::TPartPage &PartPage(int page) { return *Layout.PageInfo.at(std::size_t(page)); }

    kiv::TCols Cols;
    kiv::TGroupBys Groups;
    kiv::TUnionCols Unions;
    kiv::THVornPages Pages;
    kiv::TPageLayoutPart Layout;
    kiv::TPageRun RunOut;
    kiv::TPageEnv Page;
    kiv::TPartGroupState Part;
    kiv::TGroupRunState RunState;
    kiv::TSaveTtls SavedTotals;
    kiv::TSaveHeads SavedHeads;
    kiv::TPageGroupOutput Out; // breaks write their tails on the pages
    kiv::TGroupEnv Group;
    kiv::TPageOutPart OutPart;
    kiv::TPageOutRun OutRun;
    kiv::TOutputEnv Output;
};

} // namespace kivtest
