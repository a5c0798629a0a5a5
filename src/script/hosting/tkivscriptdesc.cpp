/*
 * Splits a descriptor line into item texts and turns each into a TKIVScriptItem. AddItems drives
 * this: DescriptorItemTexts cuts the line, then AddItemText sorts the colon-separated parts by
 * asking GetClass which of them are classes. A class must therefore be registered before the line
 * is parsed, or its name is taken for a component or script name.
 */
#include "script/hosting/tkivscriptdesc.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/tstringlist.h"
#include "script/hosting/scriptbuild.h"
#include "script/hosting/tkivscriptitem.h"

namespace kiv {

TKIVScriptDesc::TKIVScriptDesc(TKIVCustomScript *script)
    : TCollection(TKIVScriptItem::classInfo())
    , m_script(script)
{ }

TKIVScriptItem *TKIVScriptDesc::Item(int index) const
{
    return static_cast<TKIVScriptItem *>(Items(index));
}

TKIVScriptItem *TKIVScriptDesc::LastItem() const
{
    return Count() > 0 ? Item(Count() - 1) : nullptr;
}

TKIVScriptItem *TKIVScriptDesc::AddItem()
{
    auto *item = Add<TKIVScriptItem>();
    item->StartLine = ScriptBuild().CurrentParseLine;
    return item;
}

QStringList DescriptorItemTexts(const QString &line)
{
    QStringList items;
    qsizetype start = 0;
    while (start < line.size()) {
        // Starting one past the item's own separator keeps next above start, so the loop ends. As
        // "!" is sought first, ".A.B!C" gives ".A.B" and "!C", not three items.
        qsizetype next = line.indexOf(u'!', start + 1);
        if (next < 0)
            next = line.indexOf(u'.', start + 1);
        if (next < 0)
            next = line.size();
        items << line.mid(start, next - start);
        start = next;
    }
    return items;
}

void TKIVScriptDesc::AddItems(const QString &line)
{
    for (const QString &text : DescriptorItemTexts(line))
        AddItemText(text);
}

void TKIVScriptDesc::AddItemText(const QString &text)
{
    TKIVScriptItem *item = AddItem();
    item->Bang = text.startsWith(u'!');
    // The split keeps empty parts, so even a lone separator gives one part and front() below is
    // valid.
    const QStringList parts = text.mid(1).split(u':');
    QStringList trimmed;
    for (const QString &part : parts)
        trimmed << part.trimmed();
    const auto addScripts = [item](const QStringList &names) {
        for (const QString &name : names)
            if (!name.isEmpty())
                item->ScriptNames()->Add(name);
    };
    const QString &first = trimmed.front();
    if (trimmed.size() == 1) {
        item->Class = GetClass(first);
        if (!item->Class)
            item->Name = first;
        return;
    }
    const QStringList rest = trimmed.mid(1);
    if (const ClassInfo *cls = GetClass(first)) {
        item->Class = cls;
        addScripts(rest);
        return;
    }
    item->Name = first;
    if (rest.size() == 1) {
        item->Class = GetClass(rest.front());
        if (!item->Class)
            addScripts(rest);
        return;
    }
    // ".Box:TPanel:Init" sets the name Box, the class TPanel and the script Init; were TPanel not
    // registered, both would become script names.
    item->Class = GetClass(rest.front());
    addScripts(item->Class ? rest.mid(1) : rest);
}

} // namespace kiv
