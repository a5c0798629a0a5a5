#pragma once

#include "controls/grids/kivsimplegrid.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kiv {

class TKIVCustomGrid;
struct TMessage;

KIV_ENUM(TKIVDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize,
    dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete,
    dgCancelOnExit, dgMultiSelect, dgTabOnReturn)
KIV_SET(TKIVDBGridOptions, TKIVDBGridOption)

// The message a data grid posts to itself to finish a layout later.
inline constexpr std::uint32_t KIV_LAYOUT_MESSAGE = 0x464;

// Raises EFirstInvalidGridOperation with the message.
[[noreturn]] void RaiseGridError(const QString &message);

// A vector of the system's grids: the data type of what it shows and two questions the
// data-aware vector answers.
class TKIVVector : public TGridVector
{
    KIV_CLASS(TKIVVector, TGridVector)

public:
    virtual TFieldType GetDataType();
    virtual bool IsFieldEditable() = 0;
    virtual Variant GetValue() = 0;

protected:
    explicit TKIVVector(TCollection *collection);
};

class TKIVGridVectors : public TGridVectors
{
    KIV_CLASS(TKIVGridVectors, TGridVectors)

public:
    TKIVCustomGrid *Grid() const;
    // Nil out of range or for a vector of another class.
    TKIVVector *Items(int index) const;
    // Copies the object into the item at the index.
    void SetItem(int index, TPersistent *source);

protected:
    TKIVGridVectors(TTextGrid *grid, const ClassInfo *itemClass);
};

// The option set of a data grid over the base grid's options, and the layout bracket with which
// a series of vector changes rebuilds the vectors once. While UpdateLock is above 0 the cell
// cursor is hidden and no new bracket opens.
class TKIVCustomGrid : public TSimpleGrid
{
    KIV_CLASS(TKIVCustomGrid, TSimpleGrid)

public:
    static void describe(ClassBuilder<TKIVCustomGrid> &c);

    static constexpr std::uint32_t kDefaultOptions = 0xC7D;
    static constexpr std::uint32_t kDefaultBaseOptions = 0x68F;
    // The options whose change lays the grid out again.
    static constexpr std::uint32_t kLayoutOptionsMask = 0x36F;

    int LayoutCount() const { return m_layoutCount; }
    TKIVDBGridOptions Options() const { return m_options; }
    void SetOptions(TKIVDBGridOptions options);
    TGridOptions BaseOptions() const { return TSimpleGrid::Options(); }
    void SetBaseOptions(TGridOptions options);
    bool TabOnReturn() const { return m_tabOnReturn; }
    void SetTabOnReturn(bool on) { m_tabOnReturn = on; }
    int UpdateLock() const { return m_updateLock; }

    void BeginLayout() override;
    void ApplyLayout() override;
    void EndLayout();
    bool TryBeginLayout();
    // A rebuild unless a bracket is open or the grid is locked; the base grid's own handling of
    // a changed layout always follows under the lock.
    void LayoutChanged() override;
    void LayoutMessage(TMessage &message);
    void LockUpdate();
    void UnlockUpdate();
    bool CellCursorVisible() override;
    void SetVectors(TTextVectors *vectors);
    // The whole grid again (the selection's repaint).
    virtual void RepaintGrid();

    virtual void ClearSelection() = 0;
    virtual void BuildVectors() = 0;
    virtual void KeyLocate(Word key);
    virtual void PostEdits();
    virtual void CancelEdits();

protected:
    explicit TKIVCustomGrid(TComponent *owner);
    ~TKIVCustomGrid() override;

    void Init() override;
    TTextVectors *CreateVectors() override;

private:
    short m_layoutCount = 0;
    TKIVDBGridOptions m_options;
    bool m_tabOnReturn = false;
    std::uint8_t m_updateLock = 0;
};

// The selected records of a multi-select grid: bookmark strings kept sorted by the data set's
// comparison, found by binary search with a one-entry cache that any change of the list clears.
class TKIVBookmarkList : public TObject
{
    KIV_CLASS(TKIVBookmarkList, TObject)

public:
    TKIVCustomGrid *Grid() const { return m_grid; }
    bool LinkActive() const { return m_linkActive; }

    virtual bool BookmarkValid(const QString &bookmark) = 0;
    virtual void EnableControls();
    virtual void UpdateCursorPos();
    virtual void DisableControls();
    virtual void CheckBrowseMode();
    virtual void DeleteAtBookmark(const QString &bookmark) = 0;
    virtual int CompareBookmarks(const QString &a, const QString &b) = 0;
    // Raises "No bookmark (data set closed)" while the link is inactive.
    virtual QString CurrentBookmark();

    // Found or not, index is where the bookmark is or would be inserted.
    bool FindBookmark(const QString &bookmark, int &index);
    int IndexOfBookmark(const QString &bookmark);
    bool CurrentRowSelected();
    void SetCurrentRowSelected(bool selected);
    bool ClearBookmarks();
    void SetLinkActive(bool active);
    int BookmarkCount() const { return int(m_list.size()); }
    QString BookmarkItem(int index) const;
    void DeleteSelected();
    bool RefreshBookmarks();
    // After the data set changed its rows' order or which rows it shows (a sort, a filter, a
    // re-read): bookmarks no longer valid go, the rest take the new order. Answers whether the
    // list changed.
    bool FollowOrder();
    void ResetCache();

protected:
    explicit TKIVBookmarkList(TKIVCustomGrid *grid);
    ~TKIVBookmarkList() override;

    void runDestruction() override;

private:
    bool cachedFind(const QString &bookmark, int &index) const;
    bool search(const QString &bookmark, int &index);
    void remember(const QString &bookmark, int index, bool found);
    void removeAt(int index);

    QString m_cacheBookmark;
    bool m_cacheFound = false;
    int m_cacheIndex = -1;
    TKIVCustomGrid *m_grid;
    bool m_linkActive = false;
    QStringList m_list;
};

} // namespace kiv
