#pragma once

#include "platform/forms/kernel/tcustomform.h"
#include "reports/language/kivvornmain.h"

namespace kiv {

class TRichEdit;

// The report run window "RF": the log of a run's messages, hidden until the first message that
// shows it. A key press tells the run; the first close during a run only asks it to stop.
class TRunForm : public TForm
{
    KIV_CLASS(TRunForm, TForm)

public:
    static void describe(ClassBuilder<TRunForm> &c);
    // The window of the run with its log, hidden.
    static TRunForm *CreateFor(TRF &run);

    TRichEdit *reMes = nullptr;
    TRF *Run = nullptr;

    void reMesChange(TObject *sender);
    void FormKeyPress(TObject *sender, QChar &key);
    void FormClose(TObject *sender, TCloseAction &action);

protected:
    using TForm::TForm;
};

// The run's view over its window; the window goes with the view.
class TRunFormView : public IRunView
{
public:
    explicit TRunFormView(TRF &run);
    ~TRunFormView() override;
    TRunFormView(const TRunFormView &) = delete;
    TRunFormView &operator=(const TRunFormView &) = delete;

    void SetCaption(const QString &caption) override;
    void AddLine(const QString &text) override;
    void AppendToLast(const QString &text) override;
    void Clear() override;
    int LineCount() const override;
    void ShowLog() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void ShowModal() override;
    void Close() override;
    void ProcessEvents(int maxWaitMs) override;

    TRunForm *Form() const { return m_form; }

private:
    TRunForm *m_form;
};

// The program's start-up step: runs show their messages in the run window; removed, they use the
// batch view again.
void InstallRunWindow();
void RemoveRunWindow();

} // namespace kiv
