#pragma once

#include "platform/core/codepage.h"
#include "shell/frames/kivgbfr.h"

namespace kiv {

class TAction;
class TDataSet;
class TDataSource;
class TKIVDBMemo;

// The frame of an object window whose object is a job: the job's key text in a memo, saved or
// cancelled there, and run as a report with the run's messages in the frame's status line.
class TJobFrame : public TGroupBoxFrame
{
    KIV_CLASS(TJobFrame, TGroupBoxFrame)

public:
    static void describe(ClassBuilder<TJobFrame> &c);

    // The data set the memo edits: the list "поле_текст" under the object, or the object's own.
    TDataSet *JobText() const;

    // Asks first; runs the memo's text as it stands (saved or not).
    void RunOneJobActionExecute(TObject *sender);
    void PostJobActionExecute(TObject *sender);
    void CanceJobActionExecute(TObject *sender);
    // The run's message callback: the message becomes the status text.
    void OnVornMessage(const AnsiString &text);

    TKIVDBMemo *JobDBMemo = nullptr;
    TDataSource *JobTextDS = nullptr;
    TAction *RunOneJobAction = nullptr;
    TAction *PostJobAction = nullptr;
    TAction *CanceJobAction = nullptr;

protected:
    using TGroupBoxFrame::TGroupBoxFrame;

    void Init() override;
    // The text is the current job's: the jobs open with the frame's first showing when nothing
    // shown over them has opened them (the jobs' panel holds no list of them).
    void FirstShow() override;

private:
    // The job's name as the question and the status show it: ` "Name"`, or empty without the
    // field.
    QString namePart() const;

    TDataSource *m_objects = nullptr;
};

// The start-up step that registers the frame's class and its stored form.
void RegisterJobFrameClass();
void UnregisterJobFrameClass();
// Names the frame to scripts and stored forms; nothing without a script host.
void RegisterJobFrameScriptClass();

} // namespace kiv
