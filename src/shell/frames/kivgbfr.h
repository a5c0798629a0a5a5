#pragma once

#include "platform/classes/weakref.h"
#include "shell/frames/kivafr.h"

namespace kiv {

class TAction;
class TDataSource;
class TKIVFilterGroupBox;
class TTabSheet;
class TWinControl;

// The data sets under a control, for showing and hiding a frame's content. Closing walks the
// window controls deepest first and last to first (tree views keep theirs); opening walks them
// first to last, parents first, a tree view by its own data source, and applies the access rights
// to the system's grids after opening.
void CloseControlDataSets(TWinControl *control);
void OpenControlDataSets(TWinControl *control);

// A frame whose content sits in a filter group box; it may live on a page of a page control (a
// page of its own is made when it is placed on the page control or a tab frame), and shows its
// content's data sets when it is shown.
class TGroupBoxFrame : public TActionFrame
{
    KIV_CLASS(TGroupBoxFrame, TActionFrame)

public:
    static void describe(ClassBuilder<TGroupBoxFrame> &c);

    QString Caption() const;
    virtual void SetCaption(const QString &caption);
    int ImageIndex() const;
    void SetImageIndex(int index);
    QString ShortCut() const;
    void SetShortCut(const QString &text);
    bool OpenDataSets() const { return m_openDataSets; }
    void SetOpenDataSets(bool on) { m_openDataSets = on; }
    bool CloseDataSets() const { return m_closeDataSets; }
    void SetCloseDataSets(bool on) { m_closeDataSets = on; }
    const QString &VisField() const { return m_visField; }
    void SetVisField(const QString &field) { m_visField = field; }
    TDataSource *VisDataSource() const { return m_visDataSource.get(); }
    void SetVisDataSource(TDataSource *source);

    // The page the frame lives on; nil off a page.
    TTabSheet *TabSheet() const { return m_sheet.get(); }

    virtual void ViewFrame();
    virtual void ViewFrameActionExecute(TObject *sender);
    void SetParent(TWinControl *parent) override;
    void SetVisible(bool visible) override;

    void CloseFrameDataSets();
    void OpenFrameDataSets();

    TKIVFilterGroupBox *GroupBox = nullptr;
    TAction *ViewFrameAction = nullptr;

protected:
    using TActionFrame::TActionFrame;

    void Init() override;
    void BeforeDestruction() override;
    // Off a page, the frame's first showing opens its data sets (OpenDataSets); on a page the
    // page's showing does.
    void FirstShow() override;

private:
    void SheetShow(TObject *sender);

    WeakRef<TTabSheet> m_sheet;
    WeakRef<TDataSource> m_visDataSource;
    QString m_visField;
    bool m_openDataSets = true;
    bool m_closeDataSets = false;
};

} // namespace kiv
