// The toolbox's forms: modal showing that gives the caller back its state, forms kept in
// variables, the file choices, tree paths and the progress in the application's title.
#include "foundation/forms/kivlibforms.h"

#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/weakref.h"
#include "platform/core/floattext.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/twincontrol.h"

#include <optional>

namespace kiv {

namespace kivlibforms {

// The caller's form and control, remembered by their registrations: the modal loop may free
// either, and a newer object at a freed one's address must not be taken for it.
class CallerState
{
public:
    explicit CallerState(TCustomForm *shown)
    {
        TCustomForm *active = Screen() ? Screen()->ActiveForm() : nullptr;
        m_form = aliveSerial(active);
        if (!active || active == shown)
            return;
        m_disabled = true;
        m_control = aliveSerial(active->ActiveControl());
        active->SetEnabled(false);
    }

    void restore() const
    {
        auto *form = static_cast<TCustomForm *>(aliveObjectBySerial(m_form));
        if (!m_disabled || !form)
            return;
        form->SetEnabled(true);
        auto *control = static_cast<TWinControl *>(aliveObjectBySerial(m_control));
        // A control hidden, disabled or moved meanwhile cannot be the active one any more.
        if (control && (control->GetParentForm() != form || !control->CanFocus()))
            control = nullptr;
        form->SetActiveControl(control);
        if (control && form->Visible() && form->Enabled()) {
            form->FocusControl(control);
            control->SetFocus();
        }
    }

private:
    std::uint64_t m_form = 0;
    std::uint64_t m_control = 0;
    bool m_disabled = false;
};

using ShowProc = int (*)(TCustomForm *form);

int plainShow(TCustomForm *form)
{
    return form->ShowModal();
}

// The form in the variable (created by the application when there is none), shown. A temporary
// form created here stays in the variable while it shows, and goes afterwards whatever the
// showing did; the loop may have freed it already, or put another form into the variable.
int execute(const ClassInfo *cls, TCustomForm *&form, ShowProc show, bool temporary)
{
    if (form)
        return show(form);
    TComponent *created = nullptr;
    CheckNil(Application())->CreateForm(cls, created);
    form = static_cast<TCustomForm *>(created);
    if (!temporary)
        return show(form);
    TCustomForm *const made = form;
    const WeakRef<TCustomForm> alive(made);
    const auto drop = [&] {
        if (form == made)
            form = nullptr;
        if (alive)
            alive->Free();
    };
    int result = mrNone;
    try {
        result = show(made);
    } catch (...) {
        drop();
        throw;
    }
    drop();
    return result;
}

QString selectFiles(const QString &filter, TOpenOptions options)
{
    OwnedPtr<TOpenDialog> dialog(TOpenDialog::Create(nullptr));
    dialog->SetFilter(filter);
    dialog->SetOptions(options);
    if (!dialog->Execute())
        return {};
    return dialog->Files()->Count() > 1 ? dialog->Files()->Text() : dialog->FileName();
}

} // namespace kivlibforms

int ShowModalForm(TCustomForm *form)
{
    CheckNil(form);
    const kivlibforms::CallerState caller(form);
    int result = mrNone;
    try {
        result = form->ShowModal();
    } catch (...) {
        caller.restore();
        throw;
    }
    caller.restore();
    return result;
}

int ExecuteForm(const ClassInfo *cls, TCustomForm *&form)
{
    return kivlibforms::execute(cls, form, ShowModalForm, false);
}

int ExecuteTempForm(const ClassInfo *cls, TCustomForm *&form)
{
    return kivlibforms::execute(cls, form, ShowModalForm, true);
}

int ExecuteFormPlain(const ClassInfo *cls, TCustomForm *&form)
{
    return kivlibforms::execute(cls, form, kivlibforms::plainShow, false);
}

int ExecuteTempFormPlain(const ClassInfo *cls, TCustomForm *&form)
{
    return kivlibforms::execute(cls, form, kivlibforms::plainShow, true);
}

QString SelectFileName(const QString &filter)
{
    return kivlibforms::selectFiles(filter, {ofHideReadOnly, ofEnableSizing});
}

QString SelectFileNames(const QString &filter)
{
    return kivlibforms::selectFiles(filter, {ofAllowMultiSelect});
}

namespace {

struct TitleProgress
{
    std::optional<QString> baseTitle; // set while progress is shown
    int step = 0;
};

TitleProgress &titleProgress()
{
    static TitleProgress progress;
    return progress;
}

} // namespace

QString TreeNodePath(TTreeNode *node, const QString &separator)
{
    QString path;
    for (; node; node = node->Parent())
        path.prepend(node->Text() + separator);
    return path;
}

void ShowTitleProgress(double percent)
{
    static constexpr char16_t kSpinner[] = u"|/-\\";
    TApplication *application = Application();
    if (!application)
        return;
    TitleProgress &progress = titleProgress();
    if (!progress.baseTitle)
        progress.baseTitle = application->Title();
    QString title {QChar(kSpinner[progress.step])};
    progress.step = (progress.step + 1) % 4;
    title += u' ' + FormatFloat(QStringLiteral("0.0"), percent) + QStringLiteral("% ");
    application->SetTitle(title + *progress.baseTitle);
}

void EndTitleProgress()
{
    TitleProgress &progress = titleProgress();
    if (progress.baseTitle && Application())
        Application()->SetTitle(*progress.baseTitle);
    progress = TitleProgress();
}

} // namespace kiv
