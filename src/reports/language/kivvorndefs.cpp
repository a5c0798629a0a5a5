/*
 * Keeps a sorted list of named values and replaces references to them in text. Lookups, insertions
 * and expansion all depend on one order, longest name first: SetVar and FindVar search it by
 * halves, and ExpandVars walks it so that the first name that fits is the longest. Items are held
 * by pointer, so references handed out outlive later insertions. Construction, Delete and Clear
 * each draw a new stamp from a shared counter.
 */
#include "reports/language/kivvorndefs.h"

#include "reports/language/kivvornlib.h"

#include <algorithm>

namespace kiv {

namespace {

// The list order: longer first, then the upper-cased bytes ascending.
int compareDefNames(std::string_view a, std::string_view b)
{
    // A longer name must precede any shorter one that begins it, RATE10 before RATE1, or
    // ExpandVars would replace the shorter.
    if (a.size() != b.size())
        return a.size() > b.size() ? -1 : 1;
    return CompareNoCase(a, b);
}

// The text still to the right of the scan, kept reversed so that taking bytes off its front and
// putting a value before it cost no more than the bytes moved.
class ReversedTail
{
public:
    std::size_t size() const { return m_bytes.size(); }
    char at(std::size_t offset) const { return m_bytes[m_bytes.size() - 1 - offset]; }
    void prepend(char c) { m_bytes.push_back(c); }
    // Reversed on entry: "abc" is stored as "cba", so at(0) is its first byte, "a".
    void prepend(std::string_view text) { m_bytes.append(text.rbegin(), text.rend()); }
    void drop(std::size_t count) { m_bytes.resize(m_bytes.size() - count); }
    std::string front(std::size_t count) const
    {
        std::string text;
        text.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            text += at(i);
        return text;
    }
    // Whether the text begins with the name, ignoring case.
    bool startsWith(std::string_view name) const
    {
        if (name.size() > size())
            return false;
        const ByteTable &upper = cp1251UpperTable(Cp1251Case::LatinOnly);
        for (std::size_t i = 0; i < name.size(); ++i)
            if (upper[static_cast<unsigned char>(name[i])]
                != upper[static_cast<unsigned char>(at(i))])
                return false;
        return true;
    }
    std::string text() const { return std::string(m_bytes.rbegin(), m_bytes.rend()); }

private:
    std::string m_bytes;
};

} // namespace

namespace {

std::uint64_t nextDefsStamp()
{
    static std::uint64_t last = 0; // the lists live on the main thread
    // One counter serves all lists, so a stamp is not handed out twice; the first is 1.
    return ++last;
}

} // namespace

TDefs::TDefs()
    : m_stamp(nextDefsStamp())
{ }

std::size_t TDefs::lowerBound(std::string_view name) const
{
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
        [](const std::unique_ptr<TDef> &item, std::string_view n) {
            return compareDefNames(item->Name, n) < 0;
        });
    return static_cast<std::size_t>(it - m_items.begin());
}

TDef &TDefs::SetVar(std::string_view name, std::string_view value, TVarKind kind, bool overwrite)
{
    const std::size_t at = lowerBound(name);
    // lowerBound gives only the place where the name belongs, so equality is still tested.
    if (at < m_items.size() && compareDefNames(m_items[at]->Name, name) == 0) {
        TDef &item = *m_items[at];
        // An existing item keeps its name and kind even when its value is overwritten.
        if (overwrite) {
            item.Value = AnsiString(value);
            item.DlgValueType = 0;
            item.FromFileItem = false;
        }
        return item;
    }
    auto item = std::make_unique<TDef>(TDef {AnsiString(name), AnsiString(value), kind});
    TDef &result = *item;
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(item));
    return result;
}

TDef *TDefs::FindVar(std::string_view name)
{
    const std::size_t at = lowerBound(name);
    return at < m_items.size() && compareDefNames(m_items[at]->Name, name) == 0 ? m_items[at].get()
                                                                                : nullptr;
}

const TDef *TDefs::FindVar(std::string_view name) const
{
    return const_cast<TDefs *>(this)->FindVar(name);
}

AnsiString TDefs::GetVar(std::string_view name) const
{
    const TDef *item = FindVar(name);
    return item ? item->Value : AnsiString();
}

TDef *TDefs::GetItem(int index)
{
    return index >= 0 && index < Count() ? m_items[std::size_t(index)].get() : nullptr;
}

const TDef *TDefs::GetItem(int index) const
{
    return const_cast<TDefs *>(this)->GetItem(index);
}

void TDefs::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // m_current must not be left pointing at a destroyed item.
    if (m_items[std::size_t(index)].get() == m_current)
        m_current = nullptr;
    m_items.erase(m_items.begin() + index);
    m_stamp = nextDefsStamp();
}

void TDefs::Clear()
{
    m_current = nullptr;
    m_items.clear();
    m_stamp = nextDefsStamp();
}

void TDefs::ExpandVars(AnsiString &text) const
{
    // The "]" must be among the 100 bytes after the "%", so a bracketed name has at most 99.
    constexpr std::size_t kBracketReach = 100;
    if (text.size() < 2 || text.find('%') == AnsiString::npos)
        return;
    // text[0..p] is as written; tail is the text after p, references to the right replaced.
    ReversedTail tail;
    // The last byte is copied unexamined, since a "%" there has no name after it.
    tail.prepend(text.back());
    std::ptrdiff_t p = std::ptrdiff_t(text.size()) - 2;
    // Going from right to left lets a replaced value complete a name to its left: with B = 1,
    // "%A%B" becomes "%A1" and then the value of A1. An inserted value is not scanned for "%"
    // itself, so expansion ends.
    while (p >= 0) {
        const char c = text[std::size_t(p)];
        if (c != '%') {
            tail.prepend(c);
            --p;
            continue;
        }
        if (p > 0 && text[std::size_t(p) - 1] == '[') {
            std::size_t close = 0;
            const std::size_t reach = std::min(kBracketReach, tail.size());
            while (close < reach && tail.at(close) != ']')
                ++close;
            const TDef *item = close < reach ? FindVar(tail.front(close)) : nullptr;
            if (item) {
                // Removes the name with its "]". For "[%RATE]" with RATE = 5, close is 4, five
                // bytes go, and "5" is put in.
                tail.drop(close + 1);
                tail.prepend(item->Value);
            } else {
                tail.prepend("[%");
            }
            p -= 2;
            continue;
        }
        const TDef *match = nullptr;
        for (const std::unique_ptr<TDef> &item : m_items) {
            if (tail.startsWith(item->Name)) {
                match = item.get();
                break;
            }
        }
        if (match) {
            tail.drop(match->Name.size());
            tail.prepend(match->Value);
        } else {
            tail.prepend('%');
        }
        --p;
    }
    text = tail.text();
}

} // namespace kiv
