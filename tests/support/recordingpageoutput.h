#pragma once

// A page output for grouping tests: a small run over an in-memory record store that drives the
// breaks of both passes the way the build does, and a log of what the page output was asked to
// write ("HEAD level", "BODY", "TAIL level", empty rows, breaks), with the values it saw.

#include "reports/build/kivvorn_groups.h"
#include "reports/language/kivvornvalues.h"

#include <functional>
#include <string>
#include <vector>

namespace kivtest {

class RecordingPageOutput : public kiv::TGroupOutput
{
public:
    std::vector<std::string> Log;
    kiv::TGroupEnv *Env = nullptr;
    // The ROWSIF result per level while the level's totals are in the columns.
    std::function<bool(kiv::TGroupEnv &env, int level)> RowsIf;

    // The columns' values as the writers see them (ValueRef): "v1,v2,...".
    std::string Values() const
    {
        std::string text;
        for (int i = 0; i < Env->Cols.Count(); ++i) {
            if (i)
                text += ",";
            text
                += kiv::fromAnsi(kiv::VariantToText(*Env->Cols.GetItem(i)->ValueRef)).toStdString();
        }
        return text;
    }

    // With the level's total of the first totalled column.
    void WriteGroupTail(int level) override
    {
        std::string line = "TAIL " + std::to_string(level) + " " + Values();
        for (int i = 0; i < Env->Cols.Count(); ++i) {
            const kiv::TCol *column = Env->Cols.GetItem(i);
            if (column->TotalType == kiv::ttNone)
                continue;
            line += " ="
                + kiv::fromAnsi(kiv::VariantToText(kiv::Variant(column->LevelTotal(level, 0))))
                      .toStdString();
            break;
        }
        Log.push_back(line);
    }
    void AddEmptyRows(int count) override { Log.push_back("EMPTY " + std::to_string(count)); }
    void PreviewEmptyRows(int count) override
    {
        Log.push_back("PREVIEW EMPTY " + std::to_string(count));
    }
    void RunBreakProc(int proc, int level, bool end) override
    {
        Log.push_back(
            "BREAK " + std::to_string(proc) + " " + std::to_string(level) + (end ? " end" : ""));
    }
    void ComputeAutoWidths() override { Log.push_back("AUTOWIDTHS"); }
    void JoinPages() override { Log.push_back("JOIN"); }
    void RefreshPartDatasets(int level, int mode) override
    {
        Log.push_back("REFRESH " + std::to_string(level) + " " + std::to_string(mode));
    }
    kiv::TBreakProcInfo PageBreakProc(kiv::TBreakType kind, bool) override
    {
        return {int(kind) + 6, false, false};
    }
    bool EvalRowsIf(kiv::TGroupEnv &env, kiv::TCompileCode &) override
    {
        return RowsIf && RowsIf(env, env.RunState.CurrentLevel);
    }
};

// A part over a record store: its columns (alias A), its levels and both passes.
class GroupRun
{
public:
    GroupRun(const std::vector<std::pair<std::string, kiv::TTtlType>> &columns, int levels)
        : Cols(nullptr, levels)
        , Groups(nullptr)
        , Env {nullptr, Groups, Cols, Part, RunState, SavedTotals, SavedHeads, Out, nullptr}
    {
        kiv::InitGroupBys(Groups);
        for (int l = 1; l < levels; ++l)
            Groups.Add();
        for (const auto &[name, total] : columns) {
            kiv::TCol *column = Cols.Add();
            column->Alias = kiv::AnsiString("A"); // moved: GCC 12 -O3 misreads a literal here
            column->FieldName = name;
            column->TotalType = total;
        }
        Out.Env = &Env;
    }
    GroupRun(const GroupRun &) = delete;
    GroupRun &operator=(const GroupRun &) = delete;

    // Prepares the levels, then runs the preview pass (when asked) and the build pass.
    void Run(const std::vector<std::vector<kiv::Variant>> &records, bool preview = true)
    {
        kiv::PrepareLevels(Env);
        if (preview) {
            Pass(records, false);
            Out.Log.clear();
        }
        Pass(records, true);
    }

    // One pass: breaks before each record but the first, heads of the opening groups, the body
    // row counted and totalled; at the end the closing tails (build) or the last saved entry.
    void Pass(const std::vector<std::vector<kiv::Variant>> &records, bool build)
    {
        Part.BuildMode = build;
        Part.BreakCount = 0;
        Part.CurSavedHead = build && SavedHeads.Count() ? 0 : -1;
        for (auto &level : Groups.Items) {
            level->GroupNoAll = 1;
            level->GroupNoExist = level->GroupNoVisible = 0;
            level->RowNoAll = level->RowNoExist = level->RowNoVisible = 0;
            level->HadExist = level->HadVisible = false;
        }
        for (int i = 0; i < Cols.Count(); ++i) {
            Cols.GetItem(i)->ClearLevelTotals(0);
            Cols.GetItem(i)->Value = kiv::Variant();
        }
        if (!build) {
            SavedTotals.Clear();
            SavedHeads.Clear();
            kiv::OpenSavedHead(Env);
        }
        for (std::size_t r = 0; r < records.size(); ++r) {
            for (int i = 0; i < Cols.Count(); ++i) {
                kiv::TCol *column = Cols.GetItem(i);
                column->PrevValue = column->Value;
                column->Value = records[r][std::size_t(i)];
                column->ValueRef = &column->Value;
            }
            Part.RowVisibility = kiv::rhtNone;
            if (r == 0) {
                kiv::ApplyRowsIf(Env, 0);
                if (build)
                    WriteHeads(0);
            } else {
                kiv::BreakGroups(Env, true);
                if (build && Part.ChangedLevel >= 0)
                    WriteHeads(Part.ChangedLevel);
            }
            CountRow(build);
        }
        if (build) {
            for (int l = Groups.Count() - 1; l >= 0; --l)
                Out.WriteGroupTail(l);
        } else {
            Part.ChangedLevel = 1;
            if (Part.HasSavedRowSpans)
                kiv::SaveLevelTotals(Env);
        }
    }

    void WriteHeads(int from)
    {
        for (int l = from; l < Groups.Count(); ++l) {
            if (!Groups.GetItem(l)->ShowHead)
                continue;
            if (Part.HasSavedRowSpans && !kiv::HeadRowsLess(Env, l).Keep)
                continue;
            std::string line = "HEAD " + std::to_string(l) + " " + Out.Values();
            if (Groups.GetItem(l)->UseTotal) {
                kiv::TLevelTotalsScope totals(Env, l);
                line += " | " + Out.Values() + " rows " + std::to_string(Part.TotalsAllRows);
            }
            Out.Log.push_back(line);
        }
    }

    void CountRow(bool build)
    {
        const kiv::TRowHideType mode = Part.RowVisibility;
        const bool exists = mode != kiv::rhtDel && Part.ShowBody;
        const bool visible = exists && mode != kiv::rhtHide && !Part.BodyHidden;
        for (auto &level : Groups.Items) {
            level->RowNoAll++;
            level->RowNoExist += exists;
            level->RowNoVisible += visible;
            level->HadExist = level->HadExist || exists;
            level->HadVisible = level->HadVisible || visible;
        }
        for (int i = 0; i < Cols.Count(); ++i) {
            kiv::TCol *column = Cols.GetItem(i);
            if (column->TotalType == kiv::ttNone || !exists)
                continue;
            for (auto &total : column->LevelTotals) {
                total.Sum += column->Value.isNull() ? 0.0 : column->Value.toDouble();
                total.ExistCount++;
                total.NotNullCount += !column->Value.isNull();
                total.NotZeroCount += column->Value.toDouble() != 0.0;
            }
        }
        if (build)
            Out.Log.push_back(std::string(visible ? "BODY "
                                      : exists    ? "BODY hidden "
                                                  : "BODY del ")
                + Out.Values());
    }

    kiv::TCols Cols;
    kiv::TGroupBys Groups;
    kiv::TPartGroupState Part;
    kiv::TGroupRunState RunState;
    kiv::TSaveTtls SavedTotals;
    kiv::TSaveHeads SavedHeads;
    RecordingPageOutput Out;
    kiv::TGroupEnv Env;
};

} // namespace kivtest
