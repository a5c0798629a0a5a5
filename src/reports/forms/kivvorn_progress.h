#pragma once

#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"
#include "reports/build/kivvorn_progressinfo.h"

namespace kiv {

class TLabel;
class TProgressBar;
class TButton;

// The controls of the build progress window.
class TVornProgressFrame : public TFrame
{
    KIV_CLASS(TVornProgressFrame, TFrame)

public:
    static void describe(ClassBuilder<TVornProgressFrame> &c);
    static TVornProgressFrame *CreateOn(TWinControl *parent);

    TLabel *lbProcCap = nullptr;
    TLabel *lbAlreadyCap = nullptr;
    TLabel *lbRestCap = nullptr;
    TLabel *lbProc = nullptr;
    TLabel *lbAlready = nullptr;
    TLabel *lbRest = nullptr;
    TLabel *lbState = nullptr;
    TProgressBar *prgVorn = nullptr;
    TButton *butBreak = nullptr;

    // Only tells that it was pressed: stopping a run goes through the run window.
    void butBreakClick(TObject *sender);

protected:
    using TFrame::TFrame;
};

// The floating window "Прогресс построения" with the frame, as the build's progress view.
class TVornProgressView : public IVornProgressView
{
public:
    TVornProgressView();
    ~TVornProgressView() override;
    TVornProgressView(const TVornProgressView &) = delete;
    TVornProgressView &operator=(const TVornProgressView &) = delete;

    void SetStateText(const QString &text) override;
    void SetFigures(int percent, const QString &elapsed, const QString &rest) override;
    bool IsVisible() const override;
    void ShowAndPaint() override;

    TForm *Form() const { return m_form; }
    TVornProgressFrame *Frame() const { return m_frame; }

private:
    TForm *m_form;
    TVornProgressFrame *m_frame = nullptr;
};

// The program's start-up step: builds show their progress window.
void InstallProgressWindow();
void RemoveProgressWindow();

} // namespace kiv
