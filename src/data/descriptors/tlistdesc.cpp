/*
 * Builds the parts a list descriptor owns and answers other code's questions about the list. Init
 * makes the entry descriptor and the set-up objects before the base classes initialise, and
 * destruction frees them before the base classes go. The property collection and the views come
 * from two factory overrides, whose classes the typed accessors count on. BalanceTitleLines works
 * on the finished properties and changes nothing but their display labels.
 */
#include "data/descriptors/tlistdesc.h"

#include "data/bindings/tlistcontrol.h"
#include "data/bindings/tlistcontrols.h"
#include "data/registry/tkivdatalistdesc.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"

#include <algorithm>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

// HasSumTitle is worked out from ParentID and so has no setter: assigning 777 to ParentID turns it
// on, any other number turns it off.
void TListDesc::describe(ClassBuilder<TListDesc> &c)
{
    c.implements<IrEntryDesc>();
    c.implements<IrListDesc>();
    c.implements<IListDesc>();
    c.prop(u"CustomFields"_s, &TListDesc::CustomFields, &TListDesc::SetCustomFields);
    c.prop(u"ParentID"_s, &TListDesc::ParentID, &TListDesc::SetParentID);
    c.prop(u"HasSumTitle"_s, &TListDesc::HasSumTitle);
    c.prop(u"IsTemplate"_s, &TListDesc::IsTemplate);
    c.prop(u"RootPropDesc"_s, &TListDesc::RootPropDesc);
}

TObjectControls *TListDesc::CreateObjectControls()
{
    return TListControls::Create(this, TListControl::classInfo());
}

const ClassInfo *TListDesc::ItemComponentClass() const
{
    return TKIVListDesc::classInfo();
}

void TListDesc::Init()
{
    m_entryDesc.reset(TKIVEntryDesc::Create());
    m_setupObjects.reset(new TKIVUserSetupObjects(this));
    TMovesListDesc::Init();
}

void TListDesc::runDestruction()
{
    for (OwnedPtr<TObject> &auxiliary : m_auxiliary)
        auxiliary.reset();
    m_setupObjects.reset();
    m_entryDesc.reset();
    TMovesListDesc::runDestruction();
}

void TListDesc::ShareSetupObjects(TListDesc *other)
{
    if (!other || other == this)
        return;
    // Going through the accessor lets a list that itself shares pass on the objects it borrows.
    // The reference is weak and the own set is freed below, so SetupObjects gives nil once the
    // lender's objects are gone.
    m_sharedSetupObjects = other->SetupObjects();
    m_sharesSetupObjects = true;
    m_setupObjects.reset();
}

IrPropDesc *TListDesc::GetPropDesc(int index)
{
    return index >= 0 && index < Props()->Count() ? Props()->PropAt(index) : nullptr;
}

bool TListDesc::HasOwnCaption()
{
    // GetDisplayName falls back to the name, so a caption spelled like the name counts as none.
    const QString caption = GetDisplayName();
    return !caption.isEmpty() && caption != GetName();
}

namespace {

bool isTitleProp(TPropDesc *prop)
{
    return prop->GetName().startsWith(u'-');
}

void appendLineBreaks(TPropDesc *prop, int count)
{
    if (count > 0)
        prop->SetDisplayLabel(prop->DisplayLabel() + QString(count, QChar(13)));
}

} // namespace

// A title heads the columns after the previous title; each level of titles is lined up in turn,
// and a title counts the lines of the columns beneath it as its own.
void TListDesc::BalanceTitleLines()
{
    TPropDescList *props = Props();
    const int n = props->Count();
    std::vector<int> lines(n);
    std::vector<int> titleRun(n); // consecutive titles just before and including each one
    int depth = 0;
    int widest = 0;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        TPropDesc *prop = props->PropAt(i);
        lines[i] = int(prop->DisplayLabel().count(QChar(13)));
        if (isTitleProp(prop)) {
            ++run;
        } else {
            // Only a run of titles that a column follows raises the depth; titles at the very end
            // do not.
            depth = std::max(depth, run);
            run = 0;
            widest = std::max(widest, lines[i]);
        }
        titleRun[i] = isTitleProp(prop) ? run : 0;
    }
    if (depth == 0) {
        for (int i = 0; i < n; ++i)
            appendLineBreaks(props->PropAt(i), widest - lines[i]);
        return;
    }
    for (int level = 0; level < depth; ++level) {
        int d = 0;
        int start = -1;
        int most = 0;
        for (int i = 0; i < n; ++i) {
            TPropDesc *prop = props->PropAt(i);
            const bool title = isTitleProp(prop);
            if (!title)
                d = 0;
            if (d == level) {
                if (start < 0)
                    start = i;
                if (!title)
                    most = std::max(most, lines[i]);
            }
            if (!title)
                continue;
            if (d == level) {
                // At level 0 the entries with titleRun 0 are the columns since the previous title.
                // With columns of 0 and 2 breaks before a title, most is 2: the first column gains
                // two breaks, the second is skipped, and the title's count below rises by 2 while
                // its label stays as it is.
                for (int j = start; j < i; ++j) {
                    if (titleRun[j] != level || most <= lines[j])
                        continue;
                    appendLineBreaks(props->PropAt(j), most - lines[j]);
                    lines[j] = most;
                }
            }
            lines[i] += most;
            start = -1;
            ++d;
            most = 0;
        }
    }
}

TListDesc *ListDescOf(TObject *object)
{
    auto *intf = object ? QueryObjectInterface<IListDesc>(object) : nullptr;
    return intf ? intf->GetListDescObject() : nullptr;
}

TPropDesc *TListDesc::RootPropDesc() const
{
    return Props()->PropByName(u"ROOTID"_s);
}

// Props() casts to TPropDescList without a check, so the collection made here must be of that
// class or a descendant.
TFieldDescList *TListDesc::CreateProps()
{
    return TPropDescList::Create(this, TPropDesc::classInfo());
}

// Views() likewise casts unchecked to TGridSetups.
TListDescViews *TListDesc::CreateViews()
{
    return TGridSetups::Create(this);
}

} // namespace kiv
