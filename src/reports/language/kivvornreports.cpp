/*
 * Keeps the list of reports a run produced and deletes their files on request. A report starts
 * with one file; later calls extend the last one added, so a report must be added before its
 * folder or extra files are set. The free functions accept an absent list, and adding creates it.
 */
#include "reports/language/kivvornreports.h"

#include "platform/core/fileutils.h"

namespace kiv {

bool TReport::DeleteFiles()
{
    // With no files the folder is left alone too, and ExistState keeps its value.
    if (Files.empty())
        return true;
    bool all = true;
    for (const AnsiString &file : Files) {
        // A failure doesn't stop the loop; the remaining files are still tried.
        if (!DeleteFile(fromAnsi(file)))
            all = false;
    }
    // The folder goes last, once its files have been tried.
    if (!Folder.empty() && !RemoveDir(fromAnsi(Folder)))
        all = false;
    ExistState = all ? retDel : retTryDel;
    return all;
}

TReports::TReports(const TReports &other)
    : CurrentIndex(other.CurrentIndex)
{
    m_items.reserve(other.m_items.size());
    // Each report is cloned, so the two lists share none.
    for (const auto &item : other.m_items)
        m_items.push_back(std::make_unique<TReport>(*item));
}

TReports &TReports::operator=(const TReports &other)
{
    // The copy is complete before this list changes.
    if (this != &other)
        *this = TReports(other);
    return *this;
}

TReport &TReports::Add(const AnsiString &fileName, const AnsiString &folder,
    const AnsiString &caption, bool visible, TRepType repType)
{
    auto report = std::make_unique<TReport>();
    report->Files.push_back(fileName);
    report->Folder = folder;
    report->Caption = caption;
    report->Visible = visible;
    report->RepType = repType;
    m_items.push_back(std::move(report));
    // The report lives on the heap, so this reference survives later additions.
    return *m_items.back();
}

TReport *TReports::Last()
{
    return m_items.empty() ? nullptr : m_items.back().get();
}

void TReports::SetLastFolder(const AnsiString &folder)
{
    if (TReport *last = Last())
        last->Folder = folder;
}

void TReports::AddToLast(const AnsiString &fileName)
{
    // On an empty list the name is dropped silently.
    if (TReport *last = Last())
        last->Files.push_back(fileName);
}

TReport &AddReport(std::unique_ptr<TReports> &list, const AnsiString &fileName,
    const AnsiString &folder, const AnsiString &caption, bool visible, TRepType repType)
{
    if (!list)
        list = std::make_unique<TReports>();
    return list->Add(fileName, folder, caption, visible, repType);
}

int NextNumber(const TReports *list)
{
    // Three reports give 4; an absent list counts as empty and gives 1.
    return list ? list->Count() + 1 : 1;
}

TReport *Last(TReports *list)
{
    return list ? list->Last() : nullptr;
}

TInputParam &TInputParams::Add(const AnsiString &name, const AnsiString &value)
{
    // A repeated name becomes another entry; nothing is replaced.
    m_items.push_back({name, value});
    return m_items.back();
}

} // namespace kiv
