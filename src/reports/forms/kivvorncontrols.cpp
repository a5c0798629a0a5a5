/*
 * Small helpers for the report dialogs: they load text into a memo line by line, measure texts and
 * list heights, and find an enclosing control of a given class, keeping no state between calls.
 */
#include "reports/forms/kivvorncontrols.h"

#include "env/scriptregistration.h"
#include "platform/classes/tstrings.h"
#include "platform/forms/controls/tcustomlistbox.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/trichedit.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

void LoadRichText(TCustomMemo *memo, const QString &text, bool bold)
{
    if (!memo)
        return;
    TStrings *lines = memo->Lines();
    lines->SetText(bold ? QStringLiteral("{\\rtf\\b}") : QStringLiteral("{\\rtf\\b0\\u0}"));
    lines->BeginUpdate();
    try {
        lines->Clear();
        // Read as a stream: each CR LF, LF or CR ends a line; text after the last one is a line.
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != u'\r' && c != u'\n')
                continue;
            lines->Add(text.mid(start, i - start));
            // CR LF counts as one line end: "a", CR LF, "b" gives two lines with no empty one
            // between them.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        // With "a", LF, "b" this adds "b"; with "a", LF the start already equals the size, so no
        // empty last line appears.
        if (start < text.size())
            lines->Add(text.mid(start));
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when adding a line throws.
        lines->EndUpdate();
        throw;
    }
    lines->EndUpdate();
}

void TextExtentWithFont(TCanvas *canvas, TFont *font, const QString &text, int &width, int &height)
{
    canvas->SetFont(font);
    const QSize extent = canvas->TextExtent(text);
    width = extent.width();
    height = extent.height();
}

int ListBoxItemsHeight(TCustomListBox *list)
{
    int total = list->BorderStyle() == bsSingle ? 2 : 0;
    const int count = list->Items()->Count();
    for (int i = 0; i < count; ++i) {
        // Reset for each row, so a height the handler gave one row does not carry over to the
        // next.
        int height = list->ItemHeight();
        list->OnMeasureItem(list, i, height);
        total += height;
    }
    return total;
}

TWinControl *FindParentControlOfClass(TControl *control, const ClassInfo *cls)
{
    for (TWinControl *parent = control ? control->Parent() : nullptr; parent;
         parent = parent->Parent()) {
        if (parent->InheritsFrom(cls))
            return parent;
    }
    return nullptr;
}

void RegisterVornControlClasses()
{
    RegisterScriptClasses<TRichEdit>();
}

} // namespace kiv
