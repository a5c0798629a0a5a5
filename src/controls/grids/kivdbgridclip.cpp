/*
 * Turns a grid cell's painted text into clipboard text and cuts pasted text back into lines and
 * cells. The functions share no state; a paste strings them together: PasteKindOf picks the route,
 * SplitPastedLines gives the records, PastedCells their cells, and PastedNumber undoes the digit
 * grouping. None of them reports an error: input that fits no rule passes through unchanged, is
 * padded or is cut.
 */
#include "controls/grids/kivdbgridclip.h"

namespace kiv {

QString ClipNumericText(const QString &painted, QChar decimalSeparator)
{
    QString text = painted;
    text.remove(QChar(kGroupSpace));
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

QString ClipStringText(const QString &painted)
{
    if (painted.size() < 12)
        return painted;
    for (QChar c : painted)
        if (c < u'0' || c > u'9')
            return painted;
    return painted + QChar(kGroupSpace);
}

QString ClipTitleLine(const QString &line)
{
    QString text = line;
    // Goes before the lone breaks are removed, or the hyphen would stay behind: "Cus-\rtomer"
    // becomes "Customer".
    text.remove(QStringLiteral("-\r"));
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

TPasteKind PasteKindOf(TShiftState mode, const QString &text)
{
    const bool ctrl = mode.contains(ssCtrl);
    // Shift is tested before Alt, so Ctrl+Shift+Alt also means a single value.
    if (ctrl && mode.contains(ssShift))
        return TPasteKind::SingleValue;
    if (ctrl && mode.contains(ssAlt))
        return TPasteKind::Fill;
    return text.contains(u'\r') || text.contains(u'\n') ? TPasteKind::Append
                                                        : TPasteKind::SingleValue;
}

QStringList SplitPastedLines(const QString &text)
{
    const QString lineBreak
        = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(lineBreak);
    // Text the grid copied ends with a line break: no empty record after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList PastedCells(const QString &line, int count)
{
    QStringList cells = line.split(u'\t');
    if (count < 0)
        count = 0;
    while (cells.size() < count)
        cells.append(QString());
    // With a count of 2, "a\tb\t" splits into three cells and loses the empty one after its last
    // tab.
    cells.resize(count);
    return cells;
}

QString PastedNumber(const QString &cell)
{
    QString text = cell;
    text.remove(u' ');
    text.remove(QChar(kGroupSpace));
    return text;
}

bool IsPastedTitleLine(const QString &line, const QString &titleLine)
{
    if (line == titleLine)
        return true;
    return titleLine.endsWith(u'\t') && line == titleLine.chopped(1);
}

} // namespace kiv
