/*
 * Supplies the type descriptions and cursor tables that formstypes.h declares. Each description is
 * a function-local static built on first use, so repeated calls give the same pointer, which can
 * serve as the type's identity. Cursors have two separate tables: one from number to Qt shape, for
 * display, and one from name to number, for stored forms and scripts.
 */
#include "platform/forms/kernel/formstypes.h"

namespace kiv {

const TypeInfo *ValueTraits<TRect>::type()
{
    static const TypeInfo info = TypeInfo::string(QStringLiteral("TRect"), tkRecord);
    return &info;
}

const TypeInfo *TypeInfoOfModalResult()
{
    // The position in this list becomes the value when the names are registered: mrNone is 0,
    // mrCancel 2, mrAll 8. The order must therefore match the mr constants.
    static const TypeInfo info = TypeInfo::enumeration(QStringLiteral("TModalResult"),
        QStringLiteral("mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrAll"));
    return &info;
}

const TypeInfo *TypeInfoOfCursor()
{
    // The range is that of std::int16_t, the type behind TCursor.
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("TCursor"), tkInteger, TOrdType::otSWord, -32768, 32767);
    return &info;
}

namespace {

struct CursorShapeEntry
{
    TCursor cursor;
    Qt::CursorShape shape;
};
// Several cursors may share a shape, as crHourglass and crSQLWait do. crSize needs no row, since
// it equals crSizeAll (-22) and matches that one.
constexpr CursorShapeEntry kCursorShapes[] = {
    {crNone, Qt::BlankCursor},
    {crArrow, Qt::ArrowCursor},
    {crCross, Qt::CrossCursor},
    {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor},
    {crSizeNS, Qt::SizeVerCursor},
    {crSizeNWSE, Qt::SizeFDiagCursor},
    {crSizeWE, Qt::SizeHorCursor},
    {crUpArrow, Qt::UpArrowCursor},
    {crHourglass, Qt::WaitCursor},
    {crDrag, Qt::DragMoveCursor},
    {crNoDrop, Qt::ForbiddenCursor},
    {crHSplit, Qt::SplitHCursor},
    {crVSplit, Qt::SplitVCursor},
    {crMultiDrag, Qt::DragCopyCursor},
    {crSQLWait, Qt::WaitCursor},
    {crNo, Qt::ForbiddenCursor},
    {crAppStart, Qt::BusyCursor},
    {crHelp, Qt::WhatsThisCursor},
    {crHandPoint, Qt::PointingHandCursor},
    {crSizeAll, Qt::SizeAllCursor},
};

} // namespace

bool CursorShapeOf(TCursor cursor, Qt::CursorShape &shape)
{
    for (const CursorShapeEntry &entry : kCursorShapes) {
        if (entry.cursor == cursor) {
            shape = entry.shape;
            return true;
        }
    }
    // The caller's shape is left untouched here, so the result must be checked before it is used.
    return false;
}

std::span<const TIdentMapEntry> CursorIdents()
{
    // Unlike the shape table, this one lists crDefault, and gives both names of -22, so either
    // spelling can be read.
    static constexpr TIdentMapEntry kCursors[] = {{u"crDefault", crDefault}, {u"crNone", crNone},
        {u"crArrow", crArrow}, {u"crCross", crCross}, {u"crIBeam", crIBeam},
        {u"crSizeNESW", crSizeNESW}, {u"crSizeNS", crSizeNS}, {u"crSizeNWSE", crSizeNWSE},
        {u"crSizeWE", crSizeWE}, {u"crUpArrow", crUpArrow}, {u"crHourglass", crHourglass},
        {u"crDrag", crDrag}, {u"crNoDrop", crNoDrop}, {u"crHSplit", crHSplit},
        {u"crVSplit", crVSplit}, {u"crMultiDrag", crMultiDrag}, {u"crSQLWait", crSQLWait},
        {u"crNo", crNo}, {u"crAppStart", crAppStart}, {u"crHelp", crHelp},
        {u"crHandPoint", crHandPoint}, {u"crSize", crSize}, {u"crSizeAll", crSizeAll}};
    return kCursors;
}

} // namespace kiv
