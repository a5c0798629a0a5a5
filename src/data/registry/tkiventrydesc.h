#pragma once

#include "foundation/kivdbintf.h"
#include "foundation/tcopersistent.h"
#include "foundation/tdisplayedobjectdesc.h"
#include "foundation/tobjectdesclist.h"
#include "platform/classes/weakref.h"
#include "platform/ui/keyboard.h"

namespace kiv {

class TList;

// One command of a list: its caption, the stored script it runs and its shortcut.
class TKIVEntryItem : public TDisplayedObjectDesc
{
    KIV_CLASS(TKIVEntryItem, TDisplayedObjectDesc)

public:
    static void describe(ClassBuilder<TKIVEntryItem> &c);

    const QString &ScriptID() const { return m_scriptID; }
    void SetScriptID(const QString &id) { m_scriptID = id; }
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut) { m_shortCut = shortCut; }
    QString ShortCutText() const { return ShortCutToText(m_shortCut); }
    // An empty text, or one that names no key combination, clears the shortcut.
    void SetShortCutText(const QString &text) { m_shortCut = TextToShortCut(text); }

    // From another entry: caption, script and shortcut; else the named item's assignment.
    void Assign(TPersistent *source) override;

protected:
    explicit TKIVEntryItem(TCollection *collection)
        : TDisplayedObjectDesc(collection)
    { }

private:
    QString m_scriptID;
    TShortCut m_shortCut = 0;
};

class TKIVEntries : public TObjectDescList
{
    KIV_CLASS(TKIVEntries, TObjectDescList)

public:
    TKIVEntryItem *EntryAt(int index) const { return static_cast<TKIVEntryItem *>(Items(index)); }

protected:
    TKIVEntries()
        : TObjectDescList(TKIVEntryItem::classInfo())
    { }
};

// The commands of a list; the first one's script is the list's entry key.
class TKIVEntryDesc : public TCoPersistent, public IrEntryDesc
{
    KIV_CLASS(TKIVEntryDesc, TCoPersistent)

public:
    static constexpr const char16_t *DefaultCaption = u"&_. По умолчанию";

    static void describe(ClassBuilder<TKIVEntryDesc> &c);

    TKIVEntries *Entries() const { return m_entries.get(); }
    // Copies the entries of `entries` into the owned collection.
    void SetEntries(TKIVEntries *entries);
    // Written unless it holds only the entry SetKey made, without a shortcut.
    bool IsEntriesStored() const;
    // The first entry's script; empty without entries.
    QString Key() const;
    // A different key goes into the first entry, made with the default caption when none exists.
    void SetKey(const QString &key);

    QString GetKey() override { return Key(); }

protected:
    TKIVEntryDesc() = default;

    void Init() override;
    void runDestruction() override;

private:
    OwnedPtr<TKIVEntries> m_entries;
};

// The item of a list at an index.
void *ItemListAt(TList *list, int index);

} // namespace kiv
