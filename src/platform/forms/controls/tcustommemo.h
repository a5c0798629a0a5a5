#pragma once

#include "platform/classes/talignment.h"
#include "platform/forms/controls/tcustomedit.h"

#include <memory>

class QPlainTextEdit;

namespace kiv {

class TStringList;
class TStrings;

// A text of several lines; Lines is its text as a string list, always in step with the widget.
// WantReturns keeps Enter in the memo (otherwise it goes to the form's Default button and never
// breaks a line); WantTabs likewise for Tab.
class TCustomMemo : public TCustomEdit
{
    KIV_CLASS(TCustomMemo, TCustomEdit)

public:
    static void describe(ClassBuilder<TCustomMemo> &c);

    TStrings *Lines() const;
    void SetLines(TStrings *lines);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool want) { m_wantReturns = want; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool want);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; }

    QString GetText() const override;
    void SetText(const QString &text) override;
    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;

protected:
    explicit TCustomMemo(TComponent *owner);
    ~TCustomMemo() override;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void AdjustSize() override { }
    // The widget's plain text, for memos over other text widgets.
    virtual QString widgetText() const;
    virtual void setWidgetText(const QString &text);

private:
    void linesChanged(TObject *sender);
    void applyTextOptions();

    std::unique_ptr<TStringList> m_lines;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
    TAlignment m_alignment = taLeftJustify;
    bool m_syncing = false;
};

class TMemo : public TCustomMemo
{
    KIV_CLASS(TMemo, TCustomMemo)

protected:
    using TCustomMemo::TCustomMemo;
};

} // namespace kiv
