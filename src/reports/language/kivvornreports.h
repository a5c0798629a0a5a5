#pragma once

#include "platform/core/codepage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kiv {

// The output formats of a report document.
enum TRepType : std::int32_t {
    rtNone,
    rtExcel,
    rtVorn,
    rtText,
    rtHTML,
    rtRTF,
    rtHExcel,
    rtFlatODS
};

// Whether a report's files are still there: retExist until deletion was tried, then retDel when
// everything went, retTryDel otherwise.
enum TRepExistType : int { retExist, retTryDel, retDel };

// One report document a run made: its file first, then the further files written for it (the
// sheets of a workbook).
class TReport
{
public:
    std::vector<AnsiString> Files;
    AnsiString Folder; // the companion folder, or empty
    AnsiString Caption;
    bool Visible = true;
    TRepType RepType = rtNone;
    TRepExistType ExistState = retExist;
    bool Copied = false; // copied with the item, used by nothing

    // Every file, then the folder. A report without files is left as it is and counts as done.
    bool DeleteFiles();
};

// The documents of a run, handed to whoever started it. Copies are deep.
class TReports
{
public:
    TReports() = default;
    TReports(const TReports &other);
    TReports &operator=(const TReports &other);
    TReports(TReports &&) noexcept = default;
    TReports &operator=(TReports &&) noexcept = default;

    TReport &Add(const AnsiString &fileName, const AnsiString &folder, const AnsiString &caption,
        bool visible, TRepType repType);
    int Count() const { return static_cast<int>(m_items.size()); }
    TReport &Item(int index) { return *m_items.at(static_cast<std::size_t>(index)); }
    const TReport &Item(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    // None for an empty list.
    TReport *Last();
    void SetLastFolder(const AnsiString &folder);
    void AddToLast(const AnsiString &fileName);
    // The number the next report gets; NextNumber(nullptr) answers for an absent list.
    int NextNumber() const { return Count() + 1; }

    int CurrentIndex = 0;

private:
    std::vector<std::unique_ptr<TReport>> m_items;
};

// Creates the list when there is none yet, then adds the report.
TReport &AddReport(std::unique_ptr<TReports> &list, const AnsiString &fileName,
    const AnsiString &folder, const AnsiString &caption, bool visible, TRepType repType);
// The number the next report gets: the count plus one, 1 without a list.
int NextNumber(const TReports *list);
// None for an absent or empty list.
TReport *Last(TReports *list);

// An input parameter a key text declares for the shell.
struct TInputParam
{
    AnsiString Name;
    AnsiString Value;
};

class TInputParams
{
public:
    TInputParam &Add(const AnsiString &name, const AnsiString &value);
    int Count() const { return static_cast<int>(m_items.size()); }
    const TInputParam &Item(int index) const { return m_items.at(static_cast<std::size_t>(index)); }

private:
    std::vector<TInputParam> m_items;
};

} // namespace kiv
