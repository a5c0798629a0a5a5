/*
 * Builds the table that turns constant names into numbers for scripts. RegisterFormsConsts walks
 * the enumeration list first and the cursor, colour and character set names after it, and passes
 * each name through add, which keeps the first entry for a name. Lookups then go through a
 * case-folded index into one vector, which also preserves registration order. The table is a
 * single static shared by the functions here, so it is empty until registration has run.
 */
#include "platform/forms/kernel/formsconsts.h"

#include "platform/classes/talignment.h"
#include "platform/forms/containers/ttabcontrol.h"
#include "platform/forms/controls/tlistview.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include <QHash>

namespace kiv {

namespace {

template<class E> const TypeInfo *enumType()
{
    return typeInfoOf(static_cast<const E *>(nullptr));
}

// The enumerations whose members scripts see as numbers, in registration order.
const TypeInfo *const *enumerations(std::size_t &count)
{
    // The order matters: when two enumerations share a member name, the one listed earlier owns it
    // in the table. Moving TFormBorderStyle above TBorderStyle would change the type reported for
    // bsSingle.
    static const TypeInfo *const kEnumerations[] = {
        enumType<TAlign>(),
        enumType<TAnchorKind>(),
        enumType<TAlignment>(),
        enumType<TEditCharCase>(),
        enumType<TScrollStyle>(),
        enumType<TComboBoxStyle>(),
        enumType<TCheckBoxState>(),
        enumType<TListBoxStyle>(),
        enumType<TShapeType>(),
        enumType<TBevelShape>(),
        enumType<TBevelStyle>(),
        enumType<TPanelBevel>(),
        enumType<TBorderStyle>(),
        enumType<TFormBorderStyle>(),
        enumType<TFormStyle>(),
        enumType<TWindowState>(),
        enumType<TCloseAction>(),
        TypeInfoOfModalResult(),
        enumType<TScrollBarKind>(),
        enumType<TMsgDlgType>(),
        enumType<TMsgDlgBtn>(),
        enumType<TMouseButton>(),
        enumType<TShiftStateEnum>(),
        enumType<TDragMode>(),
        enumType<TDragState>(),
        enumType<TFontStyle>(),
        enumType<TFontPitch>(),
        enumType<TPenStyle>(),
        enumType<TPenMode>(),
        enumType<TBrushStyle>(),
        enumType<TPosition>(),
        enumType<TBorderIcon>(),
        enumType<TShowInTaskbar>(),
        enumType<TTextLayout>(),
        enumType<TButtonLayout>(),
        enumType<TBitBtnKind>(),
        enumType<TResizeStyle>(),
        enumType<TPrintRange>(),
        enumType<TNavigateBtn>(),
        enumType<TTabStyle>(),
        enumType<TTabPosition>(),
        enumType<TCTabControlOption>(),
        enumType<TNodeAttachMode>(),
        enumType<TCustomDrawStateFlag>(),
        enumType<TViewStyle>(),
        enumType<TIconArrangement>(),
    };
    count = std::size(kEnumerations);
    return kEnumerations;
}

struct Table
{
    std::vector<TNamedConst> consts;
    // Holds positions in consts, not pointers, so the vector may reallocate while it grows without
    // spoiling the index.
    QHash<QString, qsizetype> byName; // case-folded
};

Table &table()
{
    static Table registered;
    return registered;
}

void add(const QString &name, std::int64_t value, const TypeInfo *type)
{
    Table &t = table();
    const QString key = name.toCaseFolded();
    // A name already taken is dropped silently, even if its value or type differs. After
    // TBorderStyle, bsSingle from TFormBorderStyle is skipped, while bsSizeable is new and goes in
    // with value 2.
    if (t.byName.contains(key))
        return;
    // The index is taken before push_back, when the size equals the position the new entry will
    // get.
    t.byName.insert(key, t.consts.size());
    t.consts.push_back({name, value, type});
}

void addIdents(const TypeInfo *type, std::span<const TIdentMapEntry> idents)
{
    // The integer constants get the full list, including names that add then skips because an
    // enumeration already holds them.
    RegisterIntegerConsts(type, idents);
    for (const auto &[name, value] : idents)
        add(QString::fromUtf16(name), value, type);
}

} // namespace

void RegisterFormsConsts()
{
    std::size_t count = 0;
    const TypeInfo *const *types = enumerations(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QStringList &names = types[i]->enumNames();
        // A member's value is its position in enumNames, so alTop, second in TAlign, is registered
        // as 1.
        for (qsizetype ordinal = 0; ordinal < names.size(); ++ordinal)
            add(names.at(ordinal), ordinal, types[i]);
    }
    addIdents(TypeInfoOfCursor(), CursorIdents());
    addIdents(TypeInfoOfColor(), ColorIdents());
    addIdents(TFont::charsetType(), TFont::charsetIdents());
}

void UnregisterFormsConsts()
{
    UnregisterIntegerConsts(TypeInfoOfCursor());
    UnregisterIntegerConsts(TypeInfoOfColor());
    UnregisterIntegerConsts(TFont::charsetType());
    // Drops names and index together. Pointers obtained from FindFormsConst dangle from here on.
    table() = Table();
}

const TNamedConst *FindFormsConst(const QString &name)
{
    const Table &t = table();
    const auto it = t.byName.constFind(name.toCaseFolded());
    // Points into the vector itself, so the result holds until the table is next added to or
    // cleared.
    return it == t.byName.cend() ? nullptr : &t.consts[size_t(*it)];
}

const std::vector<TNamedConst> &FormsConsts()
{
    return table().consts;
}

} // namespace kiv
