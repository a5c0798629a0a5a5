#pragma once

#include "platform/core/variant.h"
#include "script/code/codeorigin.h"
#include "script/code/ti.h"
#include "script/code/tlabellist.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kiv {

class TCodeWriter;
class TLinkedCode;

// The instruction list of a compiled routine, in execution order, with its constants and labels.
// It belongs to the code writer that made it.
class TICode
{
public:
    explicit TICode(TCodeWriter *owner);
    ~TICode();

    TICode(const TICode &) = delete;
    TICode &operator=(const TICode &) = delete;

    TCodeWriter *Owner() const { return m_owner; }
    int Count() const { return int(m_items.size()); }
    const TI &Items(int index) const { return m_items.at(std::size_t(index)); }
    TLabelList &Labels() { return m_labels; }
    const TLabelList &Labels() const { return m_labels; }
    // Advanced by the compiler at each assignment or call statement.
    int StatementCount() const { return m_statementCount; }
    void NextStatement() { ++m_statementCount; }

    // Appends an instruction stamped with the present statement count.
    TI &Add(TIOpcode opcode);
    // Keeps a constant for a tiValue and answers its index.
    int AddValue(const Variant &value);
    // The constant of a tiValue.
    const Variant &ValueOf(const TI &instruction) const;
    // The label of a jump.
    TLabelItem *LabelOf(const TI &jump) const { return m_labels.Items(jump.Operand); }

    // The instructions written from now on come from this line of the compiled text (from 1).
    // The list keeps one entry per change of line, not one per instruction; the first mark
    // also takes the compilation's origin (CompilingOrigin), which names the stored script.
    void MarkLine(int line);
    // The compiled text's line of the instruction; 0 when the compiler marked none.
    int LineOf(int index) const;
    // The instruction's stored script and line in it (the text's own line without an origin);
    // an empty place when the compiler marked no line.
    TCodeOrigin::Place PlaceOf(int index) const;

    // The statement number, "." and the index.
    QString DisplayName(int index) const;
    // One line per instruction: index, statement number in brackets, class name and operand
    // (a constant as a literal, a routine or item by name, a jump as "-> " and its target).
    QString Disassemble() const;

    // Grows with every change to the instructions and labels, which lets the interpreter's
    // prepared form go: it is made again for the next run.
    std::uint64_t Version() const { return m_version; }
    void Changed()
    {
        ++m_version;
        if (m_linked)
            SetLinked(nullptr);
    }
    // The interpreter's prepared form (kept here so that it lives no longer than the list).
    TLinkedCode *Linked() const { return m_linked; }
    void SetLinked(TLinkedCode *linked);

private:
    TCodeWriter *m_owner;
    std::vector<TI> m_items;
    std::vector<Variant> m_values;
    // Where each line begins: the index of its first instruction and the line.
    struct LineStart
    {
        int First;
        int Line;
    };
    std::vector<LineStart> m_lines;
    std::shared_ptr<const TCodeOrigin> m_origin;
    TLabelList m_labels;
    int m_statementCount = 0;
    std::uint64_t m_version = 0;
    TLinkedCode *m_linked = nullptr;
};

// A constant as the disassembler writes it: 'text' (quotes doubled), numbers, True, False, Null,
// Unassigned, [elements] for an array, the class name in angle brackets for an object.
QString DisassemblerValueText(const Variant &value);

} // namespace kiv
