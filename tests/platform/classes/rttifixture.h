/*
 * Supplies a small tree of classes on which the property tests run. Each class lists its published
 * members in a static describe() through a ClassBuilder, so that a test can reach them by name.
 * TRttiMiddle and TRttiLeaf add their own entries to those of TRttiBase, and the handlers append
 * to the one log list inherited from there, which therefore shows what ran and in what order. The
 * constructors declared here are protected, so instances come from Create() or MakeShared().
 */
#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tinterfacedobject.h"

#include <QStringList>

#include <cstdint>
#include <memory>

// Three generations of components publishing every kind of property, plus the types they use.
namespace kiv::rttifixture {

// The order of the names counts: the variant test writes the number 1 to Align and expects paTop
// back, so a new name belongs at the end.
KIV_ENUM(TProbeAlign, paNone, paTop, paBottom, paClient)
KIV_ENUM(TProbeStyle, psBold, psItalic, psUnderline)
KIV_SET(TProbeStyles, TProbeStyle)
KIV_EVENT(TProbeKeyEvent, void(TObject *, quint16 &, TProbeStyles), "Sender", "Key", "Shift")

inline constexpr std::uint32_t kProbeMessage = 0x0401;

class IProbeValue : public virtual IInterface
{
public:
    KIV_INTERFACE("{0C5E7D2A-0000-4000-8000-000000000010}", IProbeValue)
    virtual int value() = 0;
};

class TValueHolder : public TInterfacedObject, public IProbeValue
{
    KIV_CLASS(TValueHolder, TInterfacedObject)

public:
    static void describe(ClassBuilder<TValueHolder> &c) { c.implements<IProbeValue>(); }
    int value() override { return m_value; }

protected:
    explicit TValueHolder(int value)
        : m_value(value)
    { }

private:
    int m_value;
};

class TProbeFont : public TPersistent
{
    KIV_CLASS(TProbeFont, TPersistent)

public:
    static void describe(ClassBuilder<TProbeFont> &c)
    {
        // The declared default has to equal the initial value of m_size, or a fresh font would no
        // longer count as being at its default.
        c.prop(QStringLiteral("Size"), &TProbeFont::Size, &TProbeFont::SetSize).defaultValue(8);
        c.prop(QStringLiteral("Style"), &TProbeFont::Style, &TProbeFont::SetStyle)
            .defaultValue(TProbeStyles {});
    }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    TProbeStyles Style() const { return m_style; }
    void SetStyle(TProbeStyles style) { m_style = style; }
    // Copies both fields when the source is a TProbeFont or a descendant. The class check is what
    // makes the static_cast valid; null and other classes go to the inherited Assign.
    void Assign(TPersistent *source) override
    {
        if (source && source->InheritsFrom(classInfo())) {
            auto *font = static_cast<TProbeFont *>(source);
            m_size = font->m_size;
            m_style = font->m_style;
            return;
        }
        TPersistent::Assign(source);
    }

protected:
    TProbeFont() = default;

private:
    int m_size = 8;
    TProbeStyles m_style;
};

class TRttiBase : public TComponent
{
    KIV_CLASS(TRttiBase, TComponent)

public:
    static void describe(ClassBuilder<TRttiBase> &c)
    {
        // A member pointer alone publishes the field directly, so no code of the class runs on a
        // write; Caption goes through its getter and setter instead.
        c.prop(QStringLiteral("Count"), &TRttiBase::m_count).defaultValue(0);
        c.prop(QStringLiteral("Visible"), &TRttiBase::m_visible).defaultValue(true);
        c.prop(QStringLiteral("Caption"), &TRttiBase::Caption, &TRttiBase::SetCaption);
        c.prop(QStringLiteral("Align"), &TRttiBase::m_align).defaultValue(paNone);
    }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    bool isVisible() const { return m_visible; }
    // Who wrote the caption last, for the event tests.
    QStringList log;

protected:
    using TComponent::TComponent;

    int m_count = 0;
    bool m_visible = true;
    QString m_caption;
    TProbeAlign m_align = paNone;
};

class TRttiMiddle : public TRttiBase
{
    KIV_CLASS(TRttiMiddle, TRttiBase)

public:
    static void describe(ClassBuilder<TRttiMiddle> &c)
    {
        c.prop(QStringLiteral("Ratio"), &TRttiMiddle::m_ratio);
        c.prop(QStringLiteral("Letter"), &TRttiMiddle::m_letter);
        c.prop(QStringLiteral("Code"), &TRttiMiddle::m_code);
        c.prop(QStringLiteral("Small"), &TRttiMiddle::m_small);
        c.prop(QStringLiteral("Big"), &TRttiMiddle::m_big);
        c.prop(QStringLiteral("Huge"), &TRttiMiddle::m_huge);
        c.prop(QStringLiteral("Styles"), &TRttiMiddle::m_styles);
        c.prop(QStringLiteral("Font"), &TRttiMiddle::Font, &TRttiMiddle::SetFont);
        c.prop(QStringLiteral("Buddy"), &TRttiMiddle::m_buddy);
        c.prop(QStringLiteral("Value"), &TRttiMiddle::m_value);
        c.prop(QStringLiteral("OnClick"), &TRttiMiddle::OnClick);
        c.prop(QStringLiteral("OnKey"), &TRttiMiddle::OnKey);
        // Computed from Count, so a Count of 4 gives 40. It has a getter and no setter.
        c.prop(QStringLiteral("Area"), &TRttiMiddle::Area);
        // Changes the default of the inherited property for this class and its descendants. The
        // constructor sets m_visible to false to match, so the two have to change together.
        c.inheritedProp(QStringLiteral("Visible")).defaultValue(false);
        c.method<&TRttiMiddle::ButtonClick>(QStringLiteral("ButtonClick"));
        c.method<&TRttiMiddle::KeyDown>(QStringLiteral("KeyDown"));
        c.field(QStringLiteral("Button1"), &TRttiMiddle::Button1);
        c.message<&TRttiMiddle::ProbeMessage>(kProbeMessage);
    }

    TProbeFont *Font() const { return m_font.get(); }
    // Copies the values into the font created by the constructor and does not keep the pointer, so
    // the caller still owns what it passed and Font() goes on returning the same object.
    void SetFont(TProbeFont *font) { m_font->Assign(font); }
    int Area() const { return m_count * 10; }

    // A sender that is not null has to be a TComponent, because the cast to reach Name() is
    // unchecked. Null is logged as nil.
    void ButtonClick(TObject *sender)
    {
        log.append(QStringLiteral("ButtonClick from ")
            + (sender ? static_cast<TComponent *>(sender)->Name() : QStringLiteral("nil")));
    }
    void KeyDown(TObject *, quint16 &key, TProbeStyles shift)
    {
        log.append(QStringLiteral("KeyDown %1 %2").arg(key).arg(shift.bits()));
        // The key is a reference, so the caller sees the zero; the log line above has to come
        // first to keep the original key.
        key = 0;
    }
    // A WParam of 21 gives a Result of 42. A doubled number is even, so it cannot be mistaken for
    // the -1 that DefaultHandler leaves.
    void ProbeMessage(TMessage &message) { message.Result = message.WParam * 2; }
    void DefaultHandler(TMessage &message) override { message.Result = -1; }

    TNotifyEvent OnClick;
    TProbeKeyEvent OnKey;
    TRttiBase *Button1 = nullptr;

protected:
    explicit TRttiMiddle(TComponent *owner)
        : TRttiBase(owner)
        , m_font(TProbeFont::Create())
    {
        m_visible = false;
    }

    double m_ratio = 0;
    QChar m_letter;
    char m_code = 0;
    std::uint8_t m_small = 0;
    std::int64_t m_big = 0;
    std::uint64_t m_huge = 0;
    TProbeStyles m_styles;
    OwnedPtr<TProbeFont> m_font;
    TRttiBase *m_buddy = nullptr;
    std::shared_ptr<IProbeValue> m_value;
};

class TRttiLeaf : public TRttiMiddle
{
    KIV_CLASS(TRttiLeaf, TRttiMiddle)

public:
    static void describe(ClassBuilder<TRttiLeaf> &c)
    {
        c.prop(QStringLiteral("Comment"), &TRttiLeaf::m_comment).stored(false);
        // Whether Level is stored is asked of the object each time: 0 is not stored, 1 is. Comment
        // above has a fixed answer instead.
        c.prop(QStringLiteral("Level"), &TRttiLeaf::m_level).stored(&TRttiLeaf::isLevelStored);
        c.prop(QStringLiteral("Data"), &TRttiLeaf::m_data);
        c.prop(QStringLiteral("Amount"), &TRttiLeaf::m_amount);
        // The explicit type marks the value as a date; the variant test relies on it when it
        // expects varDate back.
        c.prop(QStringLiteral("Stamp"), &TRttiLeaf::m_stamp).type(TypeInfoOfDateTime());
        c.field(QStringLiteral("Edit1"), &TRttiLeaf::Edit1);
        c.method<&TRttiLeaf::LeafClick>(QStringLiteral("LeafClick"));
    }
    void LeafClick(TObject *) { log.append(QStringLiteral("LeafClick")); }
    bool isLevelStored() const { return m_level > 0; }
    bool initRan = false;

    TRttiBase *Edit1 = nullptr;

protected:
    using TRttiMiddle::TRttiMiddle;
    void Init() override
    {
        // The inherited step goes first, so initRan becomes true only once it has returned.
        TRttiMiddle::Init();
        initRan = true;
    }

    QString m_comment;
    int m_level = 0;
    Variant m_data;
    Currency m_amount;
    TDateTime m_stamp = 0;
};

} // namespace kiv::rttifixture
