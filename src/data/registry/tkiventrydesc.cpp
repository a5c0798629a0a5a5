/*
 * Keeps the commands of a list, each with caption, script id and shortcut, and offers them both as
 * a collection and as a single key. The key has no storage of its own: reading takes the first
 * entry's script and writing goes into that entry. A collection that the key alone could rebuild
 * is left out of the stream.
 */
#include "data/registry/tkiventrydesc.h"

#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tlist.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVEntryItem::describe(ClassBuilder<TKIVEntryItem> &c)
{
    c.prop(u"ScriptID"_s, &TKIVEntryItem::ScriptID, &TKIVEntryItem::SetScriptID);
    c.prop(u"ShortCut"_s, &TKIVEntryItem::ShortCut, &TKIVEntryItem::SetShortCut)
        .type(TypeInfoOfShortCut())
        .defaultValue(0);
    // Kept in ShortCut, which is what is written.
    c.prop(u"ShortCutText"_s, &TKIVEntryItem::ShortCutText, &TKIVEntryItem::SetShortCutText)
        .stored(false);
}

void TKIVEntryItem::Assign(TPersistent *source)
{
    // Another entry is copied in full here, without the inherited assignment; any other source is
    // left to the base class.
    if (auto *entry = AsClassOrNil<TKIVEntryItem>(source)) {
        SetDisplayName(entry->GetDisplayName());
        m_scriptID = entry->m_scriptID;
        m_shortCut = entry->m_shortCut;
        return;
    }
    TDisplayedObjectDesc::Assign(source);
}

void TKIVEntryDesc::describe(ClassBuilder<TKIVEntryDesc> &c)
{
    c.implements<IrEntryDesc>();
    c.prop(u"Entries"_s, &TKIVEntryDesc::Entries, &TKIVEntryDesc::SetEntries)
        .stored(&TKIVEntryDesc::IsEntriesStored);
    c.prop(u"Key"_s, &TKIVEntryDesc::Key, &TKIVEntryDesc::SetKey);
}

void TKIVEntryDesc::Init()
{
    TCoPersistent::Init();
    m_entries.reset(TKIVEntries::Create());
}

void TKIVEntryDesc::runDestruction()
{
    m_entries.reset();
    TCoPersistent::runDestruction();
}

void TKIVEntryDesc::SetEntries(TKIVEntries *entries)
{
    if (entries != m_entries.get())
        m_entries->Assign(entries);
}

bool TKIVEntryDesc::IsEntriesStored() const
{
    // Zero entries and two or more are both written, since a key can stand only for a single
    // entry.
    if (m_entries->Count() != 1)
        return true;
    const TKIVEntryItem *only = m_entries->EntryAt(0);
    return only->ShortCut() != 0 || only->GetDisplayName() != QStringView(DefaultCaption);
}

QString TKIVEntryDesc::Key() const
{
    return m_entries->Count() > 0 ? m_entries->EntryAt(0)->ScriptID() : QString();
}

void TKIVEntryDesc::SetKey(const QString &key)
{
    // Without entries the key reads as empty, so setting an empty key adds no entry.
    if (key == Key())
        return;
    if (m_entries->Count() == 0)
        static_cast<TKIVEntryItem *>(m_entries->Add())
            ->SetDisplayName(QString::fromUtf16(DefaultCaption));
    m_entries->EntryAt(0)->SetScriptID(key);
}

void *ItemListAt(TList *list, int index)
{
    return list->Items(index);
}

} // namespace kiv
