/*
 * Stores a routine's instructions with their constants and source lines, and renders them as text.
 * Add, AddValue and MarkLine append to separate lists tied together by index: a tiValue's Operand
 * points into the constants, and a line entry names its first instruction. Adding an instruction
 * also lets the linked form go, through Changed. Disassemble reads the lists back and picks each
 * operand's text by the kind its opcode has.
 */
#include "script/code/ticode.h"

#include "platform/classes/tobject.h"
#include "script/code/linkedcode.h"
#include "script/declarations/tcompitem.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kiv {

TICode::TICode(TCodeWriter *owner)
    : m_owner(owner)
    , m_labels(this)
{ }

TICode::~TICode()
{
    SetLinked(nullptr);
}

void TICode::SetLinked(TLinkedCode *linked)
{
    // The new form is retained before the old one is released, so setting the form already held
    // cannot drop its last reference in between.
    if (linked)
        linked->Retain();
    if (m_linked)
        m_linked->Release();
    m_linked = linked;
}

TI &TICode::Add(TIOpcode opcode)
{
    // The reference returned points into m_items and holds only until the next Add, which may move
    // the elements.
    TI &instruction = m_items.emplace_back();
    instruction.Opcode = opcode;
    instruction.StatementNo = m_statementCount;
    Changed();
    return instruction;
}

int TICode::AddValue(const Variant &value)
{
    m_values.push_back(value);
    return int(m_values.size()) - 1;
}

const Variant &TICode::ValueOf(const TI &instruction) const
{
    return m_values.at(std::size_t(instruction.Operand));
}

void TICode::MarkLine(int line)
{
    const int first = Count();
    if (m_lines.empty())
        m_origin = CompilingOrigin();
    else if (m_lines.back().Line == line)
        return;
    else if (m_lines.back().First == first) {
        // No instruction came from the line marked last.
        m_lines.pop_back();
        // With the empty entry gone, the one before it may already cover this line, and a second
        // entry would say nothing new.
        if (!m_lines.empty() && m_lines.back().Line == line)
            return;
    }
    m_lines.push_back({first, line});
}

int TICode::LineOf(int index) const
{
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), index,
        [](int at, const LineStart &start) { return at < start.First; });
    return after == m_lines.begin() ? 0 : (after - 1)->Line;
}

TCodeOrigin::Place TICode::PlaceOf(int index) const
{
    const int line = LineOf(index);
    if (line <= 0)
        return {};
    return m_origin ? m_origin->PlaceOf(line) : TCodeOrigin::Place {QString(), line};
}

QString TICode::DisplayName(int index) const
{
    return QString::number(Items(index).StatementNo) + u'.' + QString::number(index);
}

namespace {

QString operandText(const TICode &code, const TI &instruction)
{
    switch (InstructionOperand(instruction.Opcode)) {
    case TIOperand::None:
        return {};
    case TIOperand::Value:
        return DisassemblerValueText(code.ValueOf(instruction));
    case TIOperand::Routine:
        return OperatorName(instruction.Routine);
    case TIOperand::Size:
        return QString::number(instruction.Operand);
    case TIOperand::Item:
        return instruction.Item ? instruction.Item->Name() : u"nil"_s;
    case TIOperand::Label:
        // Shows -1 for a label that is only placed or only referenced.
        return u"-> "_s + QString::number(code.LabelOf(instruction)->JumpPlace());
    }
    return {};
}

QString arrayText(const Variant &value)
{
    // Only one dimension is listed. Elements go back through DisassemblerValueText, so an array
    // inside an array prints as nested brackets.
    if (VarArrayDimCount(value) != 1)
        return u"[array]"_s;
    QStringList elements;
    for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
        elements << DisassemblerValueText(VarArrayGet(value, i));
    return u'[' + elements.join(u", "_s) + u']';
}

} // namespace

QString DisassemblerValueText(const Variant &value)
{
    if (value.isText())
        return u'\'' + QString(value.textRef()).replace(u'\'', u"''"_s) + u'\'';
    if (value.isArray())
        return arrayText(value);
    if (value.isObject()) {
        const TObject *object = value.toObject();
        return object ? u'<' + object->ClassName() + u'>' : u"<nil>"_s;
    }
    switch (value.type()) {
    case varEmpty:
        return u"Unassigned"_s;
    case varNull:
        return u"Null"_s;
    case varBoolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        break;
    }
    if (VarIsNumeric(value) || value.type() == varDate)
        return VarToStr(value);
    return u'<' + VarTypeAsText(value.type()) + u'>';
}

QString TICode::Disassemble() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const TI &instruction = Items(i);
        QString line = QString::number(i) + u" ["_s + QString::number(instruction.StatementNo)
            + u"] "_s + InstructionClassName(instruction.Opcode);
        const QString operand = operandText(*this, instruction);
        if (!operand.isEmpty())
            line += u' ' + operand;
        text += line + u'\n';
    }
    return text;
}

} // namespace kiv
