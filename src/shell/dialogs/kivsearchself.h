#pragma once

#include "platform/grids/tcustomgrid.h"
#include "shell/dialogs/kivresf.h"

#include <QStringList>

namespace kiv {

class TImageList;
class TKIVFilterGroupBox;
class TStringGrid;

// Posted by the selection dialog to itself when the current row moves: old and new row.
inline constexpr std::uint32_t AMSearchRowChanged = 0x2B60;

// Keys typed further apart than this start a new incremental search.
inline constexpr quint64 kSearchKeyPause = 2000;
// The longest text the incremental search collects.
inline constexpr int kSearchTextLimit = 32;

// The selection dialog "Выбор значения": a list of values in a grid; typing selects the first
// value that begins with what was typed, a double click or OK confirms the current one.
class TSearchSelectForm : public TResultForm
{
    KIV_CLASS(TSearchSelectForm, TResultForm)

public:
    static void describe(ClassBuilder<TSearchSelectForm> &c);

    // Row 0 (the title) takes the list's first line, the values the rest.
    void SetItems(const QStringList &items);
    QString SelectedText() const;
    // The first row with exactly the text becomes current and scrolls to the top.
    void FindRow(const QString &text);

    void OkBtnClick(TObject *sender) override;
    void WizCancelMIClick(TObject *sender);
    void SearchGridDblClick(TObject *sender);
    void SearchGridDrawCell(TObject *sender, int col, int row, TRect rect, TGridDrawState state);
    void SearchGridKeyPress(TObject *sender, QChar &key);
    void SearchGridSelectCell(TObject *sender, int col, int row, bool &canSelect);

    const QString &SearchText() const { return m_searchText; }
    int SearchStartRow() const { return m_searchStartRow; }
    TImageList *Arrows() const { return m_arrows; }

    TKIVFilterGroupBox *DBGroupBox = nullptr;
    TStringGrid *SearchGrid = nullptr;

protected:
    using TResultForm::TResultForm;

    void Loaded() override;
    void AMSearchRowChangedMessage(TMessage &message);

private:
    void showRow(int row);
    void resetSearch();

    TImageList *m_arrows = nullptr;
    QString m_searchText;
    int m_searchStartRow = 1;
};

} // namespace kiv
