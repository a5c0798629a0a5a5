#pragma once

#include "controls/grids/kivdbgridlink.h"
#include "controls/grids/kivgrid.h"
#include "controls/text/ttexttitle.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"
#include "platform/grids/tdbrecordlines.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QTimer;

namespace kiv {

class TDataSet;
class TDataSource;
class TField;
class TGridSetup;
class TKIVCustomDBGrid;
class TViewedListDesc;

// Supplies the hint for a point of the grid instead of the built-in one.
KIV_EVENT(THintRequest, void(int, int, QString &), "X", "Y", "HintText")

// A vector bound to one field of the grid's data set, found by its name (FieldName) on first use.
class TKIVDBVector : public TKIVVector
{
    KIV_CLASS(TKIVDBVector, TKIVVector)

public:
    TKIVCustomDBGrid *DBGrid() const;
    const QString &FieldName() const { return GetName(); }
    // Binds by name while the grid's data is active; nil for a name the data set lacks.
    TField *GetField();
    virtual void SetField(TField *field);
    // The field whose value names the field shown; usually the field itself.
    TField *DisplayField() const { return m_displayField; }
    virtual void SetDisplayField(TField *field);

    TFieldType GetDataType() override;
    bool IsFieldEditable() override;
    Variant GetValue() override;
    int GetMaxLength() override;
    // The field's Text; "(пусто)" when the field cannot be read.
    QString GetDisplayText() override;
    // The field's DisplayText; "(пусто)" when the field cannot be read.
    QString GetEditText() override;
    QChar GetPasswordChar() override;
    void SetEditText(const QString &text) override;
    bool GetReadOnly() const override;
    QString GetDefaultCaption() const override;
    // The field's cell descriptor may name a text style per drawing kind; asked once per kind.
    TTextFormat *GetStateFormat(int kind) override;
    bool CanEdit() override;
    TAlignment GetDefaultAlignment() const override;
    bool GetDefaultImageDisplay() const override;
    // From the field's DisplayWidth in characters of the grid's font, or the caption's length
    // when longer; with titles at least the caption's width in the title font.
    int GetDefaultWidth() const override;
    int GetCellFlags() override;
    QString GetEditMask() override;
    bool IsValidChar(QChar key) override;

protected:
    explicit TKIVDBVector(TCollection *collection);
    // The other vector's layout and its field name.
    void AssignLayout(TTextVector *source) override;

private:
    friend class TKIVCustomDBGrid;
    bool fieldReadOnly(TField *field) const;
    // The column's total over a sum row: the data set's field FieldName + "_".
    QString sumCaption(TField *field, TKIVCustomDBGrid *grid) const;

    friend class TKIVDBPassthroughVector;
    TField *m_field = nullptr;
    TField *m_displayField = nullptr;
    // The style name per drawing kind, asked of the field once; the style itself is looked up
    // on use, so that styles made anew are never held stale.
    static constexpr int kStateKinds = 5;
    std::array<std::optional<QString>, kStateKinds> m_styleNames;
};

// The title of a vector the grid made itself: it marks the collection as automatic.
class TKIVDBPassthroughColumnTitle : public TPassthroughVectorTitle
{
    KIV_CLASS(TKIVDBPassthroughColumnTitle, TPassthroughVectorTitle)

public:
    // While the grid's data is active the caption is the field's DisplayLabel.
    void SetCaption(const QString &caption) override;

protected:
    using TPassthroughVectorTitle::TPassthroughVectorTitle;
};

// The vector the grid creates for a field while Columns is automatic.
class TKIVDBPassthroughVector : public TKIVDBVector
{
    KIV_CLASS(TKIVDBPassthroughVector, TKIVDBVector)

public:
    // Moving it also moves its field: in the set-up's view when the field has a descriptor,
    // else by the field's Index.
    void SetIndex(int index) override;
    // While the grid's data is active these pass through to the field.
    void SetAlignment(TAlignment alignment) override;
    void SetReadOnly(bool on) override;
    // Unbound, it loses its name too.
    void SetField(TField *field) override;
    // The field the settings pass to: only while the grid's data is active.
    TField *PassthroughField();

protected:
    using TKIVDBVector::TKIVDBVector;
    TTextTitle *CreateTitle() override;

private:
    void moveField(TKIVCustomDBGrid *grid, TField *field, int index);
};

// The field-bound vectors and the four field lists (";"-separated names, any case).
class TKIVDBGridVectors : public TKIVGridVectors
{
    KIV_CLASS(TKIVDBGridVectors, TKIVGridVectors)

public:
    TKIVCustomDBGrid *DBGrid() const;
    const QString &Hidden() const { return m_hidden; }
    void SetHidden(const QString &text);
    const QString &Visible() const { return m_visible; }
    void SetVisible(const QString &text);
    const QString &ReadOnly() const { return m_readOnly; }
    void SetReadOnly(const QString &text);
    const QString &ImageListFields() const { return m_imageListFields; }
    void SetImageListFields(const QString &text);
    bool IsFieldShown(TField *field);
    TKIVDBVector *GetVector(int index) const;
    // Restoring the defaults: one vector per field of the data set, or per field view of the
    // grid's set-up, each named after its field; cleared without a grid or data set.
    void CreateDefaultVectors() override;

protected:
    TKIVDBGridVectors(TTextGrid *grid, const ClassInfo *itemClass);

private:
    friend class TKIVCustomDBGrid;
    void listChanged(QString &list, const QString &text, bool clear);
    void fillDefaults(TKIVCustomDBGrid *grid, TDataSet *dataSet);

    QString m_hidden;
    QString m_visible;
    QString m_readOnly;
    QString m_imageListFields;
};

// The selected records of a grid, as bookmarks of its data set.
class TKIVDBBookmarkList : public TKIVBookmarkList
{
    KIV_CLASS(TKIVDBBookmarkList, TKIVBookmarkList)

public:
    bool BookmarkValid(const QString &bookmark) override;
    void EnableControls() override;
    void UpdateCursorPos() override;
    void DisableControls() override;
    void CheckBrowseMode() override;
    void DeleteAtBookmark(const QString &bookmark) override;
    int CompareBookmarks(const QString &a, const QString &b) override;
    QString CurrentBookmark() override;

protected:
    explicit TKIVDBBookmarkList(TKIVCustomGrid *grid);

private:
    TDataSet *dataSet() const;
};

// The system's grid bound to a data source: a vector per field, a record line per buffered record
// of the link's window, editing through the data set.
class TKIVCustomDBGrid : public TKIVCustomGrid,
                         public TKIVGridLinkTarget,
                         public IDataActions,
                         public IrMultiSelect,
                         public IAccessControl
{
    KIV_CLASS(TKIVCustomDBGrid, TKIVCustomGrid)

public:
    static void describe(ClassBuilder<TKIVCustomDBGrid> &c);

    // The access codes of the rights service.
    static constexpr int kViewCode = -9997521;
    static constexpr int kEditCode = -9997526;
    static constexpr int kDeleteCode = -9997527;
    static constexpr int kAccessKind = -300200;

    TKIVGridDataLink *DataLink() { return &m_dataLink; }
    TDataSource *GetDataSource() const { return m_dataLink.DataSource(); }
    void SetDataSource(TDataSource *source);
    TKIVDBGridVectors *Columns() const;
    // Assigning Columns does nothing: the grid keeps its own collection.
    void SetColumns(TKIVDBGridVectors *) { }
    TKIVDBBookmarkList *SelectedRows() const { return m_selectedRows.get(); }
    TGridSetup *GridSetup() const { return m_gridSetup.get(); }
    void SetGridSetup(TGridSetup *setup);
    // With the registry's set-ups on, the stored set-up that fits this grid becomes GridSetup.
    // The user's own set-up, when the grid has one, goes before them all.
    void ApplyGridSetup();
    // The set-up the user kept for this grid; nil gives the grid back what it shows without one.
    TGridSetup *OwnGridSetup() const { return m_ownGridSetup.get(); }
    void SetOwnGridSetup(TGridSetup *setup);
    // A new own set-up holding the list's own view, for a column the user moves or sizes on this
    // grid alone: no other grid's choice takes it and the defaults drop it. Nil without views.
    TGridSetup *MakeUserGridSetup(TViewedListDesc *list);
    QString HiddenFields() const;
    void SetHiddenFields(const QString &text);
    QString VisibleFields() const;
    void SetVisibleFields(const QString &text);
    QString ReadOnlyFields() const;
    void SetReadOnlyFields(const QString &text);
    QString ImageListFields() const;
    void SetImageListFields(const QString &text);
    const QString &HintFieldName() const { return m_hintFieldName; }
    void SetHintFieldName(const QString &name) { m_hintFieldName = name; }
    bool NotKeyLocate() const { return m_notKeyLocate; }
    void SetNotKeyLocate(bool on) { m_notKeyLocate = on; }
    const QString &AccessIdent() const { return m_accessIdent; }
    // Applies the rights the first time a non-empty identifier is given; later ones are ignored.
    void SetAccessIdent(const QString &ident);
    THintRequest HintRequest;

    // IDataActions
    bool CanDelete() override;
    bool CanEdit() override;
    bool CanInsert() override;
    // IrMultiSelect: the grid hands out no selection text.
    QString GetSelectionText() override { return {}; }
    void MultiSelectHook() override { }
    // IAccessControl
    void ApplyAccessRights() override;
    int GetAccessKind() override { return kAccessKind; }

    // Does nothing: forms call it for every data grid before a wizard step closes.
    void ApplyEditor(bool) { }
    void PressKey(Word key, TShiftState shift) { KeyDown(key, shift); }
    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(Word &key, TShiftState shift) override;

    // Row movements of the keys: with select and Shift held the selection follows the anchor.
    void PriorRecord(bool select);
    void NextRecord(bool select);
    void MoveWithSelection(bool select, int distance);
    void NextVector(bool forward);
    void ClearGridSelection();
    // Every record from the first one gets selected, inverted or deselected; back on First.
    void SelectAllRows();
    void InvertSelection();
    void DeselectAllRows();
    bool ConfirmDeletion();
    // The incremental search of a string lookup column: true when the character found a record.
    bool LookupLocate(QChar key);
    // Alt+Down and a lookup cell's drop-down button: the pick list of the lookup list's result
    // texts under the cell, read for the row (each parameter of the list naming a field of the
    // row takes its value for the read); a chosen entry's lookup keys go into the key fields.
    bool EditorDropDown() override;
    // The open pick list; nil while none shows.
    QListWidget *PickList() const;
    void ClosePickList();
    const QString &LocateText() const { return m_locateText; }
    bool SelectAnchorSet() const { return m_selectAnchorSet; }
    // F9: the data set refreshed through IPrimaryKeyControl, the record kept by its key.
    void RefreshKeepingRecord();
    // One cell, or every (selected) record with or without the title line, as tab-separated text.
    void CopyToClipboard(bool all, bool withTitles, QChar decimalSeparator, bool onlySelected);
    // The mode is a shift state: Shift+Ctrl one value, Alt+Ctrl a fill, else lines appended.
    void PasteFromClipboard(TShiftState mode);
    // Whether cells may be edited and rows pasted: the grid and its data set take changes and
    // the rights allow them.
    bool CanChange();
    // Raises why the grid takes no change: the data set's read-only text (the grid's own
    // read-only setting too), or the rights'. Nothing when it takes changes.
    void CheckCanChange();
    bool FieldVisible(TField *field) { return GetFieldVisible(field); }
    TKIVDBVector *CurrentDBVector();
    virtual bool SideKeysEnabled() { return true; }
    QString GetHintAt(int x, int y) override;
    bool SummaRedColor() const { return m_summaRedColor; }
    void SetSummaRedColor(bool on) { m_summaRedColor = on; }
    const QString &TextColorFieldName() const { return m_textColorFieldName; }
    int ScrollDisableInterval() const { return m_scrollDisableInterval; }
    // Through the program's "FASTSCROLL" setting, read once per process.
    void SetScrollDisableInterval(int value);

    virtual bool GetFieldVisible(TField *field);
    virtual QString GetFieldCaption(TField *field);
    virtual void UpdateRowCount();

    bool IsDataActive() override;
    int GetCurrentRecord() override;
    int GetIndicatorKind() override;
    void SetActiveRecord(int index) override;
    int GetEditState() override;
    bool IsRecordSelected() override;
    bool CanEditVector(int position) override;
    bool VectorHasButton(int position) override;
    bool VectorHasComboButton(int position) override;
    TColor GetCellTextColor(TGridVector *vector) override;
    // The selected records go (dgMultiSelect switched off).
    void ClearSelection() override;
    // Nothing while the data set's controls are held: the whole grid follows when they return.
    void InvalidateCurrentVecLine() override;
    void BuildVectors() override;
    // Puts the data set into edit through the link; the editor's text goes back at update-data.
    // The editor calls it at its first change, not when it is shown.
    bool CanEditCurrent() override;
    bool EditorIsReadOnly() override;
    void SetEditText(int col, int row, const QString &value) override;
    void PostEdits() override;
    // Writes the editor back, fixes the frozen vectors, then moves with OnColExit before
    // OnColEnter; abandoned when OnColExit moved the current vector itself.
    void GotoVector(int position) override;
    bool InColExit() const { return m_inColExit; }
    bool InBuildVectors() const { return m_inBuildVectors; }
    // Every move by records the grid makes itself. With fast scrolling the data set's controls
    // stay disabled while steps keep coming: only this grid's link follows each step, and the
    // others are told once when ScrollDisableInterval milliseconds pass without a step.
    void ScrollRecords(int distance);
    // Puts the active record back on the screen line EditRow remembered, after the data set
    // changed under an edit or a deletion; EditRow is cleared in every case.
    void KeepRecordRow();
    int EditRow() const { return m_editRow; }
    void SetEditRow(int line) { m_editRow = line; }
    bool ScrollHeld() const { return m_heldDataSet != nullptr; }
    // Ends a fast scroll at once (the timer's step); nothing without one.
    void ReleaseScroll();

    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    // Told as the set-up choice begins (ApplyGridSetup), before the grid's own set-up is asked:
    // a work window's node change reaches the grid so.
    TNotifyEvent OnGridSetupChoice;

    // The data link's calls.
    TComponent *LinkComponent() override { return this; }
    void LinkActiveChanged(bool active) override;
    void LinkDataSetChanged() override;
    void LinkDataSetScrolled(int distance) override;
    void LinkEditingChanged() override;
    void LinkRecordChanged(TField *field) override;
    void LinkLayoutChanged() override;
    void LinkUpdateData() override;

protected:
    explicit TKIVCustomDBGrid(TComponent *owner);
    ~TKIVCustomDBGrid() override;

    TTextVectors *CreateVectors() override;
    void Notification(TComponent *component, TOperation operation) override;
    virtual void DataSetScrolled(int distance) = 0;
    virtual void ApplyVectorWidths() = 0;
    void BuildFieldMap();
    void VectorWidthChanged(TTextVector *vector) override;
    virtual void DoColEnter();
    virtual void DoColExit();
    // One record down or up while the link is active.
    bool DoMouseWheelDown(TShiftState shift, TPoint point) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint point) override;
    // A new size or showing recounts the record lines and refreshes the layout.
    void BoundsChanged() override;
    void ShowingChanged(bool showing) override;
    // A left click on a data cell moves to its record (ScrollRecords) and vector (GotoVector);
    // only a click on the cell already current opens its editor.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // The drop-down button of a lookup cell drops its pick list.
    void DoEditButtonClick() override;
    // Leaving the grid: an untouched insert is cancelled with dgCancelOnExit, else the editor
    // goes back; an error there brings the focus back and passes on.
    void DoExit() override;
    void Loaded() override;
    // The class library's column widths are not the grid's to store.
    void DefineProperties(TFiler *filer) override;
    // A re-read makes new bookmarks: the keys of the chosen rows are taken before it (none
    // without a multi-row selection), and those rows the new read still holds are chosen again.
    QStringList SelectedKeyTexts(IPrimaryKeyControl *keys);
    void SelectByKeyTexts(IPrimaryKeyControl *keys, const QStringList &texts);

private:
    void clearHintCache();
    enum class RowWalk { Select, Invert, Deselect };
    void walkSelection(RowWalk walk);
    bool keyDownPlain(Word key, TShiftState shift);
    bool keyDownCtrl(Word key);
    bool currentVectorReadOnly();
    // CanEditCurrent without putting the data set into edit.
    bool editorTakesTyping();
    [[noreturn]] void refuseEditor();
    void choosePick(int entry);
    void deleteRecords();
    // The copy's whole-grid text; the caller holds the clipboard open.
    QString copyText(bool withTitles, QChar decimalSeparator, bool onlySelected);
    void pasteLines(TDataSet *dataSet, const QString &text);
    void fillColumn(TDataSet *dataSet, const QString &text);
    void checkPastedLength(const QLineEdit *editor, const QString &text);
    // The vector position and record line of the data cell at a point; false elsewhere.
    bool dataCellAt(int x, int y, int &position, int &record);
    int indicatorCount() const;
    void buildAutomaticVectors(TKIVDBGridVectors *columns);
    // The access registry allows the code for this grid (always without a registry).
    bool allowedByRights(int code);
    IAccessObjects *accessObjects() const;
    // The base grid paints by its own line sizes: a vector's width becomes its column's.
    void sizeVectorLine(int index);

    TKIVGridDataLink m_dataLink {this};
    OwnedPtr<TKIVDBBookmarkList> m_selectedRows;
    QString m_hintFieldName;
    QString m_accessIdent;
    bool m_notKeyLocate = false;
    bool m_inAccessRights = false;
    // A collection item, not a component: held weakly instead of by free notification.
    WeakRef<TGridSetup> m_gridSetup;
    WeakRef<TGridSetup> m_ownGridSetup;
    // What the stored set-ups' choice gave last, under the user's own.
    WeakRef<TGridSetup> m_chosenGridSetup;
    QString m_locateText;
    QString m_selectAnchor;
    bool m_selectAnchorSet = false;
    // The shift state of the key being handled (MoveWithSelection and F9 ask it).
    TShiftState m_keyShift;
    int m_hintVector = -1;
    int m_hintRecord = -1;
    QString m_hintText;

    TDBRecordLines m_lines {&m_dataLink};
    QString m_textColorFieldName;
    bool m_summaRedColor = true;
    int m_scrollDisableInterval = 0;
    bool m_inColExit = false;
    bool m_inBuildVectors = false;
    bool m_inRowRestore = false;
    int m_editRow = 0;
    bool m_beginningChange = false;
    TDataSet *m_heldDataSet = nullptr;
    std::unique_ptr<QTimer> m_scrollTimer;
    QPointer<QListWidget> m_pickList;
    // The lookup keys of each pick-list entry, in the order of the key fields.
    std::vector<std::vector<Variant>> m_pickKeys;
};

// Every grid the component owns shows the fields of the list (Columns.Visible).
void SetDBGridsVisibleFields(TComponent *owner, const QString &fields);

} // namespace kiv
