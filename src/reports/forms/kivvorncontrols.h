#pragma once

#include "platform/classes/classinfo.h"

#include <QString>

namespace kiv {

class TCanvas;
class TControl;
class TCustomListBox;
class TCustomMemo;
class TFont;
class TWinControl;

// Small routines of the report dialogs' controls.

// The memo's lines become the lines of the text (ended by CR LF, LF or CR). The memo first gets
// a rich-text header by the bold flag, which the lines then replace: a plain memo keeps only them.
void LoadRichText(TCustomMemo *memo, const QString &text, bool bold);
// The size of the text drawn with the font, which the canvas takes.
void TextExtentWithFont(TCanvas *canvas, TFont *font, const QString &text, int &width, int &height);
// The height the items need: 2 for a single-line border, plus what the list's item-measuring
// handler gives for each item (its item height when none is assigned).
int ListBoxItemsHeight(TCustomListBox *list);
// The nearest enclosing control (not the control itself) of the class or a descendant; nil when
// there is none.
TWinControl *FindParentControlOfClass(TControl *control, const ClassInfo *cls);

// The start-up step that names the dialogs' memo class (TRichEdit) to scripts and stored forms;
// nothing without a script host.
void RegisterVornControlClasses();

} // namespace kiv
