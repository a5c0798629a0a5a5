#pragma once

#include "platform/ui/trect.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kiv {

class ClassInfo;
class TBitmap;
class TCanvas;
class TControl;
class TCustomAction;
class TCustomForm;
class TObject;
class TTreeNode;

// The toolbox's part that needs forms, actions and a canvas: modal forms that give the caller
// back its state, forms kept in variables, file choices, action tests, messages whose object
// arguments are checked on arrival, text in grid cells, a shared scratch bitmap, tree paths and
// progress in the application's title. Main thread only.

// Shows the form modally and answers its modal result. The screen's active form (when it is not
// this form) is disabled for the loop; afterwards, also when the showing raises, it is enabled
// again and its active control given back, as long as each still lives: the loop may free them.
// A remembered control that can no longer take the focus is not given back (the form keeps no
// active control). A nil form raises TKIVError.
int ShowModalForm(TCustomForm *form);

// The form held in `form`, created through the application's CreateForm when the variable is
// nil, shown with ShowModalForm (the Plain variants: with the form's own ShowModal) and kept.
// The Temp variants free a form they created and clear the variable afterwards, also when the
// showing raises; a form that was there before stays. All answer the modal result.
int ExecuteForm(const ClassInfo *cls, TCustomForm *&form);
int ExecuteTempForm(const ClassInfo *cls, TCustomForm *&form);
int ExecuteFormPlain(const ClassInfo *cls, TCustomForm *&form);
int ExecuteTempFormPlain(const ClassInfo *cls, TCustomForm *&form);

// The open-file dialog with the filter ("text|mask|…"): SelectFileName with ofHideReadOnly and
// ofEnableSizing answers the chosen name; SelectFileNames with ofAllowMultiSelect alone answers
// one chosen name as it is and several as lines of one text. Cancelled: "".
QString SelectFileName(const QString &filter);
QString SelectFileNames(const QString &filter);

// The action updates itself first; then whether it is enabled and visible (ActionAvailable) or
// visible (ActionVisible). True for nil.
bool ActionAvailable(TCustomAction *action);
bool ActionVisible(TCustomAction *action);

// The message sent to the control at once (Perform); its handler's result. A nil control
// raises TKIVError.
std::intptr_t ControlPerform(
    TControl *control, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
// ControlPerform with objects for arguments, each registered in the live-object registry first,
// so that the handler can check it (aliveObjectAt) before use: PerformWithAlive the second
// argument, PerformWithAliveFirst the first, PerformWithAliveBoth both.
std::intptr_t PerformWithAlive(
    TControl *control, std::uint32_t message, std::intptr_t wParam, TObject *lParam);
std::intptr_t PerformWithAliveFirst(
    TControl *control, std::uint32_t message, TObject *wParam, std::intptr_t lParam);
std::intptr_t PerformWithAliveBoth(
    TControl *control, std::uint32_t message, TObject *wParam, TObject *lParam);

// The grid cell padding the cell text keeps from the cell's edges.
inline constexpr int kCellTextMargin = 3;

// The text's lines: CR, LF and CR LF each break it.
QStringList CellTextLines(const QString &text);

// Draws the text in the cell, clipped, line under line: horizontal 0 left, 1 right, any other
// centred; vertical 0 top, 2 with the bottom margin only, any other centred. Nothing for an empty
// text or a cell that leaves no room once the margins are taken.
void DrawCellText(
    TCanvas *canvas, const TRect &rect, const QString &text, int horizontal, int vertical);

// One scratch bitmap for everybody: the first acquire makes it, each acquire counts, and the
// release that brings the count back to 0 frees it. A release without an acquire does nothing.
TBitmap *AcquireSharedBitmap();
void ReleaseSharedBitmap();

// The texts of the node and of its parents, root first, each followed by the separator ("Root/
// Child/" for "/"); "" for nil.
QString TreeNodePath(TTreeNode *node, const QString &separator);

// A long task's progress in the application's title: a spinner ("|", "/", "-", "\") that turns
// one step a call, a blank, the percentage as "0.0" and "% ", then the title the application had
// when the progress began ("/ 12.5% KIV"). EndTitleProgress gives that title back; a call without
// progress shown does nothing. Nothing without an application.
void ShowTitleProgress(double percent);
void EndTitleProgress();

} // namespace kiv
