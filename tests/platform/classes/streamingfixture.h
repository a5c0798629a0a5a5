/*
 * Component classes with published properties of many kinds, for tests to build, write out and
 * read back. The describe() functions tie property names to members, and the streams refer to
 * those names; GetChildren, HasParent and GetParentComponent decide under which object a component
 * is written. Instances report to one shared trace: constructors and destructors move its count,
 * while Loaded, captions set during reading and the form's click handlers add to its log.
 * registerStreamingFixture has to run before a stream that names these classes is read.
 */
#pragma once

#include "platform/classes/classregistry.h"
#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tfiler.h"
#include "platform/classes/townedcollection.h"
#include "platform/classes/tstringlist.h"
#include "platform/classes/weakref.h"
#include "platform/core/datetime.h"
#include "platform/core/stream.h"

#include <QByteArray>
#include <QStringList>

// A small family of components for the streaming tests (and the fuzz target): a form that owns
// everything, panels with a visual parent, a non-visual timer, a frame that owns its children
// when inline, and a collection, a nested persistent and a string list as property values.
namespace kiv::streamingfixture {

// The element names are themselves the text form of a value and are matched without regard to
// case: "SACLIENT" reads as saClient.
KIV_ENUM(TStreamAlign, saNone, saTop, saBottom, saClient)
KIV_ENUM(TStreamStyle, ssBold, ssItalic, ssUnderline)
KIV_SET(TStreamStyles, TStreamStyle)

// What the fixture components did, in order ("Panel1.Loaded" …), and how many are alive.
struct StreamTrace
{
    QStringList log;
    int alive = 0;
};

inline StreamTrace &trace()
{
    // A local static of an inline function is one object for the whole program, so every test
    // source sees the same log and count.
    static StreamTrace state;
    return state;
}

class TStreamFont : public TPersistent
{
    KIV_CLASS(TStreamFont, TPersistent)

public:
    static void describe(ClassBuilder<TStreamFont> &c)
    {
        // The declared default has to equal the member's initial value. A property at its default
        // is not written, so a reader gets whatever the constructor left there.
        c.prop(QStringLiteral("Size"), &TStreamFont::Size).defaultValue(8);
        c.prop(QStringLiteral("Style"), &TStreamFont::Style).defaultValue(TStreamStyles {});
    }
    int Size = 8;
    TStreamStyles Style;

protected:
    TStreamFont() = default;
};

class TStreamColumn : public TCollectionItem
{
    KIV_CLASS(TStreamColumn, TCollectionItem)

public:
    static void describe(ClassBuilder<TStreamColumn> &c)
    {
        c.prop(QStringLiteral("Title"), &TStreamColumn::Title);
        c.prop(QStringLiteral("Width"), &TStreamColumn::Width).defaultValue(64);
        c.prop(QStringLiteral("Visible"), &TStreamColumn::Visible).defaultValue(true);
    }
    QString Title;
    int Width = 64;
    bool Visible = true;

protected:
    using TCollectionItem::TCollectionItem;
};

// Counts itself alive and logs Loaded with the state it finds.
class TStreamComponent : public TComponent
{
    KIV_CLASS(TStreamComponent, TComponent)

public:
    void Loaded() override
    {
        // The entry is made before the inherited call, so the suffix tells the state on entry. A
        // panel "Panel1" whose Buddy is "Panel2" logs "Panel1.Loaded with Panel2".
        trace().log.append(Name() + QStringLiteral(".Loaded") + loadedDetail()
            + (ComponentState().contains(csLoading) ? QString()
                                                    : QStringLiteral(" (not loading)")));
        TComponent::Loaded();
    }
    virtual QString loadedDetail() const { return QString(); }

protected:
    explicit TStreamComponent(TComponent *owner)
        : TComponent(owner)
    {
        // StreamingTest::SetUp replaces the trace before it creates "Other" and "Table1", so a
        // test body starts with a count of 2, not 0.
        ++trace().alive;
    }
    ~TStreamComponent() override { --trace().alive; }
};

// Non-visual: written among its owner's children.
class TStreamTimer : public TStreamComponent
{
    KIV_CLASS(TStreamTimer, TStreamComponent)

public:
    static void describe(ClassBuilder<TStreamTimer> &c)
    {
        c.prop(QStringLiteral("Interval"), &TStreamTimer::Interval).defaultValue(1000);
    }
    int Interval = 1000;

protected:
    using TStreamComponent::TStreamComponent;
};

class TStreamPanel : public TStreamComponent
{
    KIV_CLASS(TStreamPanel, TStreamComponent)

public:
    static void describe(ClassBuilder<TStreamPanel> &c)
    {
        // Properties are written in the order declared here, so moving a call changes the expected
        // texts. Caption goes through its setter, which lets the trace see when it is assigned.
        c.prop(QStringLiteral("Caption"), &TStreamPanel::Caption, &TStreamPanel::SetCaption);
        c.prop(QStringLiteral("Align"), &TStreamPanel::Align).defaultValue(saNone);
        c.prop(QStringLiteral("Styles"), &TStreamPanel::Styles).defaultValue(TStreamStyles {});
        c.prop(QStringLiteral("Count"), &TStreamPanel::Count).defaultValue(0);
        c.prop(QStringLiteral("Enabled"), &TStreamPanel::Enabled).defaultValue(true);
        c.prop(QStringLiteral("Ratio"), &TStreamPanel::Ratio);
        c.prop(QStringLiteral("Scale"), &TStreamPanel::Scale);
        c.prop(QStringLiteral("Amount"), &TStreamPanel::Amount);
        c.prop(QStringLiteral("Stamp"), &TStreamPanel::Stamp).type(TypeInfoOfDateTime());
        c.prop(QStringLiteral("Letter"), &TStreamPanel::Letter).defaultValue(0);
        c.prop(QStringLiteral("Value"), &TStreamPanel::Value);
        // Font, Lines and Columns have getters and no setters: a stream fills the objects the
        // panel already has, as "Font.Size = 10" does.
        c.prop(QStringLiteral("Font"), &TStreamPanel::Font);
        c.prop(QStringLiteral("Lines"), &TStreamPanel::Lines);
        // An empty collection is left out of the stream altogether.
        c.prop(QStringLiteral("Columns"), &TStreamPanel::Columns).stored(&TStreamPanel::hasColumns);
        c.prop(QStringLiteral("Buddy"), &TStreamPanel::Buddy);
        c.prop(QStringLiteral("Partner"), &TStreamPanel::Partner);
        c.prop(QStringLiteral("OnClick"), &TStreamPanel::OnClick);
    }

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption)
    {
        m_caption = caption;
        // Both flags are needed, so a caption set by a test on a panel it built itself leaves no
        // entry.
        if (ComponentState().contains(csLoading) && ComponentState().contains(csReading))
            trace().log.append(Name() + QStringLiteral(".Caption while reading"));
    }
    QString loadedDetail() const override
    {
        // Naming the buddy here shows whether the reference was already resolved when Loaded ran.
        return Buddy ? QStringLiteral(" with ") + Buddy->Name() : QString();
    }
    TStreamFont *Font() const { return m_font.get(); }
    TStrings *Lines() const { return m_lines.get(); }
    TCollection *Columns() const { return m_columns.get(); }
    bool hasColumns() const { return m_columns->Count() > 0; }

    TComponent *GetParentComponent() const override { return m_parent.get(); }
    // True even while no parent is set. The form's GetChildren passes over such a panel, since it
    // is neither non-visual nor parented by the form.
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent *parent) override { m_parent = parent; }
    // The components the root owns whose parent this is, in the root's order.
    void GetChildren(const TGetChildProc &proc, TComponent *root) override
    {
        // The search runs over the root's components, not this panel's own, because a nested panel
        // is owned by the root and merely parented here.
        for (int i = 0; i < root->ComponentCount(); ++i) {
            TComponent *child = root->Components(i);
            if (child != this && child->HasParent() && child->GetParentComponent() == this)
                proc(child);
        }
    }

    // Binary data beside the published properties.
    void DefineProperties(TFiler *filer) override
    {
        TStreamComponent::DefineProperties(filer);
        // The last argument is evaluated on each call, so empty data writes no "Data" entry.
        // Reading replaces the old bytes instead of appending to them.
        filer->DefineBinaryProperty(
            QStringLiteral("Data"), [this](TStream *s) { Data = s->ReadBytes(); },
            [this](TStream *s) { s->WriteBuffer(Data); }, !Data.isEmpty());
    }

    TStreamAlign Align = saNone;
    TStreamStyles Styles;
    int Count = 0;
    bool Enabled = true;
    double Ratio = 0;
    float Scale = 0;
    Currency Amount;
    TDateTime Stamp = 0;
    QChar Letter;
    Variant Value;
    TStreamPanel *Buddy = nullptr;
    TComponent *Partner = nullptr;
    TNotifyEvent OnClick;
    QByteArray Data;

protected:
    // The three property objects exist from construction on, which is why hasColumns and the
    // getters need no null check.
    explicit TStreamPanel(TComponent *owner)
        : TStreamComponent(owner)
        , m_font(TStreamFont::Create())
        , m_lines(TStringList::Create())
        , m_columns(TOwnedCollection::Create(this, TStreamColumn::classInfo()))
    { }

private:
    QString m_caption;
    WeakRef<TComponent> m_parent;
    OwnedPtr<TStreamFont> m_font;
    OwnedPtr<TStringList> m_lines;
    OwnedPtr<TOwnedCollection> m_columns;
};

// Owns its children when inline.
class TStreamFrame : public TStreamPanel
{
    KIV_CLASS(TStreamFrame, TStreamPanel)

public:
    TComponent *GetChildOwner() override
    {
        // Null names no owner of its own and leaves the choice to the caller.
        return ComponentState().contains(csInline) ? this : nullptr;
    }

protected:
    using TStreamPanel::TStreamPanel;
};

// The root: its children are its non-visual components and those it parents; it publishes
// handlers and a field.
class TStreamForm : public TStreamPanel
{
    KIV_CLASS(TStreamForm, TStreamPanel)

public:
    static void describe(ClassBuilder<TStreamForm> &c)
    {
        c.method<&TStreamForm::ButtonClick>(QStringLiteral("ButtonClick"));
        c.method<&TStreamForm::PanelClick>(QStringLiteral("PanelClick"));
        c.field(QStringLiteral("Button1"), &TStreamForm::Button1);
    }
    void GetChildren(const TGetChildProc &proc, TComponent *) override
    {
        // The root argument is not needed, as the form walks its own components. With Timer1,
        // Panel1 on the form and Panel2 on Panel1, this yields Timer1 and Panel1; Panel2 follows
        // from Panel1's GetChildren.
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent *child = Components(i);
            if (!child->HasParent() || child->GetParentComponent() == this)
                proc(child);
        }
    }
    // Undoes the panel's answer, since a form stands at the top and has no visual parent.
    bool HasParent() const override { return false; }
    void ButtonClick(TObject *) { trace().log.append(QStringLiteral("ButtonClick")); }
    void PanelClick(TObject *) { trace().log.append(QStringLiteral("PanelClick")); }

    TStreamPanel *Button1 = nullptr;

protected:
    using TStreamPanel::TStreamPanel;
};

// The font and column classes are not listed: the panel creates its font itself and hands the
// column class to its collection. SetUp calls this for every test, so repeated registration has to
// be harmless.
inline void registerStreamingFixture()
{
    RegisterClasses<TStreamForm, TStreamFrame, TStreamPanel, TStreamTimer>();
}

} // namespace kiv::streamingfixture
