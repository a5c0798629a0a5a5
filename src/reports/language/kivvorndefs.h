#pragma once

#include "platform/core/codepage.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kiv {

// The run variables of a report run: named texts that "%NAME" and "[%NAME]" in key text read.

enum TVarKind : std::int32_t { vkSystem = 0, vkUser = 1, vkSynonym = 2 };

struct TDef
{
    AnsiString Name; // as first given; its case is kept
    AnsiString Value;
    TVarKind VarKind = vkUser; // how it was made; lookups never consult it
    // The TYPE code of the dialog item that wrote the value (3 Integer, 6 Float, 9 Date, 10 Time,
    // 11 DateTime ...), so that a query binds it typed; 0 once anything else writes it.
    int DlgValueType = 0;
    // Written by a dialog's file item (OPENFILE): a file the user chose, which may be absolute
    // where it opens a file name; false once anything else writes it.
    bool FromFileItem = false;
};

// Kept sorted longest name first, then by the upper-cased bytes of the name (Latin folded);
// names are unique ignoring case. Items stay at their addresses while they live.
class TDefs
{
public:
    TDefs();
    TDefs(const TDefs &) = delete;
    TDefs &operator=(const TDefs &) = delete;

    // The item of that name (ignoring case), made when missing. An existing item keeps its name
    // and kind; its value is replaced only when overwrite is set.
    TDef &SetVar(std::string_view name, std::string_view value, TVarKind kind, bool overwrite);
    TDef *FindVar(std::string_view name);
    const TDef *FindVar(std::string_view name) const;
    // The value, or the empty text when there is no such variable.
    AnsiString GetVar(std::string_view name) const;

    int Count() const { return static_cast<int>(m_items.size()); }
    // In list order; none outside the list.
    TDef *GetItem(int index);
    const TDef *GetItem(int index) const;
    void Delete(int index);
    void Clear();
    // Renewed, unique in the process, whenever an item may have gone (and for each new list):
    // a holder of an item's address checks it before reading through it.
    std::uint64_t Stamp() const { return m_stamp; }

    // The variable of the dialog item the user changed last; cleared when that item goes.
    TDef *CurrentVar() const { return m_current; }
    void SetCurrentVar(TDef *item) { m_current = item; }

    // Replaces the references in the text, right to left: "[%NAME]" (a "]" within 100 characters
    // after the "%", the name looked up exactly ignoring case) and "%NAME" (the first variable in
    // list order whose name follows the "%"). Inserted values are never scanned again, but a
    // reference to their left may take them into its name. A "%" in the last place is none.
    void ExpandVars(AnsiString &text) const;

private:
    // The position where an item of that name stands or would be inserted.
    std::size_t lowerBound(std::string_view name) const;

    std::vector<std::unique_ptr<TDef>> m_items;
    TDef *m_current = nullptr;
    std::uint64_t m_stamp = 0;
};

} // namespace kiv
