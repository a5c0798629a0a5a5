#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivcbfr.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivwizf.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace kiv::shelltest {
using namespace Qt::StringLiterals;

// Drives a running scenario in the program's own modal loops: each posted look finds the shown
// step, notes its caption and whether "Назад" is on, makes the next move and posts itself again
// until the run is over. With no move left the step is aborted. A step's script events let the
// loop run while the step is still showing: with `ready` given, a step waits until it holds.
struct TStepDriver : std::enable_shared_from_this<TStepDriver>
{
    using Move = std::function<void(TWizForm *)>;

    WeakRef<TWiz> wiz;
    std::deque<Move> moves;
    std::function<bool(TWizForm *)> ready;
    QStringList seen;
    bool over = false;
    QString folder;
    QString picturePrefix = u"wizard-step"_s;
    QStringList pictured;

    void post()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this()] { self->look(); },
            Qt::QueuedConnection);
    }
    void look()
    {
        if (over || !wiz)
            return;
        TWizForm *shown = nullptr;
        for (int i = 0; i < wiz->FormCount(); ++i) {
            auto *form = dynamic_cast<TWizForm *>(wiz->FormAt(i));
            if (form && form->Modal() && form->Visible() && form->ModalResult() == mrNone)
                shown = form;
        }
        if (shown && ready && !ready(shown))
            shown = nullptr;
        if (shown) {
            // Each step once as a picture, to be looked at.
            if (!folder.isEmpty() && !pictured.contains(shown->Name())) {
                pictured.append(shown->Name());
                shown->Handle()->grab().save(
                    folder + u"/%1-%2.png"_s.arg(picturePrefix).arg(pictured.size()));
            }
            seen.append(
                shown->Caption() + (shown->WizBackAction->Enabled() ? u" +назад"_s : u""_s));
            if (moves.empty()) {
                seen.append(u"прервано"_s);
                shown->SetModalResult(mrAbort);
            } else {
                const Move move = moves.front();
                moves.pop_front();
                move(shown);
            }
        }
        post();
    }
};

// The object area of the work window's folder `node`, chosen in its tree; nil without one.
inline TWinControl *folderPanel(int node)
{
    TKIVApp *app = KIVAppIfAny();
    TKIVRoot *root = app ? app->LastRoot() : nullptr;
    auto *tree = root ? dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s)) : nullptr;
    if (!tree)
        return nullptr;
    tree->GotoNode(node, false);
    QCoreApplication::processEvents();
    return tree->ContentPanel();
}

// The item under the main tool menu's `menu` that runs the scenario; nil when it offers none.
inline TMenuItem *scenarioMenuItem(TWiz *wiz, const QString &menu)
{
    IXKIVActionBar *bar = nullptr;
    if (!wiz || !wiz->Action() || !FindOwnerInterface(wiz, bar))
        return nullptr;
    auto *frame = dynamic_cast<TCustomBrowFrame *>(bar);
    TMenuItem *items = frame ? frame->MainToolMenu->Items() : nullptr;
    for (int i = 0; items && i < items->Count(); ++i)
        for (int j = 0; items->Items(i)->Caption() == menu && j < items->Items(i)->Count(); ++j)
            if (items->Items(i)->Items(j)->Action() == wiz->Action())
                return items->Items(i)->Items(j);
    return nullptr;
}

} // namespace kiv::shelltest
