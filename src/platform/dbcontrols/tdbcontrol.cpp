/*
 * Connects a control to its field link and holds the rules the data-aware controls have in common.
 * A change first asks startEdit for permission, is then marked with Modified, and waits in the
 * control until UpdateRecord has it written. The text helpers decide whether a text is stored or
 * clears the field, and the key helpers refuse a key by zeroing it.
 */
#include "platform/dbcontrols/tdbcontrol.h"

#include "platform/classes/weakref.h"
#include "platform/core/deferredwork.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/db/tfield.h"
#include "platform/forms/kernel/twincontrol.h"
#include "platform/ui/exceptionboundary.h"

#include <QCoreApplication>

namespace kiv {

TDBFieldControl::TDBFieldControl()
    : m_dataLink(std::make_unique<TFieldDataLink>())
{ }

TDBFieldControl::~TDBFieldControl()
{
    // The link fires nothing more at a control on its way out.
    m_dataLink->OnDataChange.clear();
    m_dataLink->OnEditingChange.clear();
    m_dataLink->OnUpdateData.clear();
    m_dataLink->OnActiveChange.clear();
}

Variant TDBFieldControl::fieldValue() const
{
    const TField *field = Field();
    if (!field || field->IsNull())
        return Variant::null();
    return Variant(field->Text());
}

bool TDBFieldControl::userChanged()
{
    if (!startEdit()) {
        m_dataLink->Reset();
        return false;
    }
    m_dataLink->Modified();
    return true;
}

void TDBFieldControl::updateOnExit(TWinControl *control)
{
    try {
        m_dataLink->UpdateRecord();
    } catch (...) {
        // The focus comes back once Qt has finished moving it away.
        postDeferredCall(
            QCoreApplication::instance(), guarded([weak = WeakRef<TWinControl>(control)] {
                if (TWinControl *back = weak.get(); back && back->CanFocus())
                    back->SetFocus();
            }));
        // Rethrowing also skips the rest of the caller's DoExit, so TDBEdit still counts as
        // focused and keeps the refused text.
        throw;
    }
}

bool TDBFieldControl::textKeyDown(Word &key, TShiftState shift)
{
    if (key == VK_DELETE || (key == VK_INSERT && shift.contains(ssShift))) {
        // The answer is false even when editing starts: the key is left for the editor, which does
        // the deleting or pasting itself.
        if (!startEdit())
            key = 0;
        return false;
    }
    if (key == VK_ESCAPE && valueModified()) {
        resetValue();
        key = 0;
        return true;
    }
    return false;
}

void TDBFieldControl::textKeyPress(QChar &key)
{
    const TField *field = Field();
    // Codes under 32 skip the field's check. Ctrl+C (3) passes without starting an edit, while
    // Backspace (8) needs one.
    const bool printable = key.unicode() >= 32;
    if (printable && field && !field->IsValidChar(key)) {
        key = QChar();
        return;
    }
    // Backspace, Ctrl+V and Ctrl+X change the text too.
    if ((printable || key == QChar(8) || key == QChar(22) || key == QChar(24)) && !startEdit())
        key = QChar();
}

bool TDBFieldControl::textIsNull(const QString &text) const
{
    if (!text.isEmpty())
        return false;
    // Emptying a text field that holds "abc" gives an empty text; over a Null it stays Null, and a
    // number field becomes Null.
    const TField *field = Field();
    return !field || field->IsNull()
        || fieldTypeTraits(field->DataType()).category != TFieldCategory::Text;
}

void TDBFieldControl::writeText(const QString &text, bool asEditText)
{
    TField *field = Field();
    if (textIsNull(text))
        field->Clear();
    else if (asEditText)
        field->SetEditText(text);
    else
        field->SetAsString(text);
}

} // namespace kiv
