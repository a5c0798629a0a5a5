/*
 * Exercises the reading and writing of component trees in the text form, the binary form and the
 * binary form with a resource header. Text goes through TReader into live components and through
 * the writer back to text, and it is also converted to binary directly, so the routes can be
 * checked against each other. The fixture supplies the helpers and a shared trace, whose log shows
 * the order of calls and whose alive count shows whether components were created. Later tests
 * cover inherited and inline heads, reader hooks, references between modules, and the errors for
 * malformed input.
 */
#include "platform/classes/componentstreaming.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "streamingtesting.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

// Sub-components (visual and not), a collection, a string list, a set, an enumeration, floats of
// each kind, Cyrillic text, binary data, handler names, a forward reference, a reference to
// another module and a string long enough to be split: the layout the writer produces.
const char *const kFixtureForm = R"(object Form1: TStreamForm
  Caption = 'Main form'
  object Timer1: TStreamTimer
    Interval = 250
  end
  object Panel1: TStreamPanel
    Caption = #1055#1088#1080#1074#1077#1090', '#1084#1080#1088'!'
    Align = saTop
    Styles = [ssBold, ssUnderline]
    Count = -7
    Enabled = False
    Ratio = 2.5
    Scale = 0.75
    Amount = 123.45
    Stamp = 45000.5
    Letter = 'Z'
    Value = 'it''s'
    Font.Size = 12
    Font.Style = [ssItalic]
    Lines.Strings = (
      'first line'
      ''
      'tab'#9'inside')
    Columns = <
      item
        Title = 'Code'
        Width = 80
      end
      item
        Title = #1048#1084#1103
        Visible = False
      end>
    Buddy = Button1
    Partner = Other.Table1
    OnClick = PanelClick
    Data = {
      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
      2021FF}
    object Button1: TStreamPanel
      Caption = 
        '0123456789012345678901234567890123456789012345678901234567890123' +
        '456789'
      Buddy = Panel1
      OnClick = ButtonClick
    end
  end
end
)";

class Streaming : public StreamingTest
{ };

// The comparison is exact, so the form text has to be in the very layout the writer produces,
// including the order of properties, the line breaks and the omission of defaults.
TEST_F(Streaming, fixtureFormRoundTripsThroughComponentsAndBinary)
{
    const QString text = crlf(kFixtureForm);
    const OwnedPtr<TComponent> form = readText(text);
    EXPECT_EQ(writeText(form.get()), text);

    // This conversion creates no components. The last check therefore compares two independent
    // sources of the binary form, the text converter and the component writer, byte for byte.
    const QByteArray binary = toBinary(text);
    EXPECT_EQ(toText(binary), text);
    const OwnedPtr<TComponent> fromBinary = readStream(binary);
    EXPECT_EQ(writeText(fromBinary.get()), text);
    TMemoryStream rewritten;
    WriteComponent(&rewritten, fromBinary.get());
    EXPECT_EQ(rewritten.bytes(), binary);
}

TEST_F(Streaming, fixtureFormReadsIntoComponentsWithTheValuesWritten)
{
    const OwnedPtr<TComponent> owned = readText(crlf(kFixtureForm));
    auto *form = static_cast<TStreamForm *>(owned.get());
    ASSERT_EQ(form->ClassType(), TStreamForm::classInfo());
    EXPECT_EQ(form->Name(), u"Form1"_s);
    // Timer1, Panel1 and Button1. Button1 sits inside Panel1 in the text but is owned by the form,
    // which is why it is looked up there; only its parent, checked below, is the panel.
    EXPECT_EQ(form->ComponentCount(), 3);
    TStreamPanel *panel = child(form, "Panel1");
    TStreamPanel *button = child(form, "Button1");
    ASSERT_TRUE(panel && button);
    EXPECT_EQ(child<TStreamTimer>(form, "Timer1")->Interval, 250);

    EXPECT_EQ(panel->Caption(), u"Привет, мир!"_s);
    EXPECT_EQ(panel->Align, saTop);
    EXPECT_EQ(panel->Styles, (TStreamStyles {ssBold, ssUnderline}));
    EXPECT_EQ(panel->Count, -7);
    EXPECT_FALSE(panel->Enabled);
    EXPECT_EQ(panel->Ratio, 2.5);
    EXPECT_EQ(panel->Scale, 0.75f);
    // Currency counts in units of 1/10000, so 123.45 is 1234500.
    EXPECT_EQ(panel->Amount, Currency::fromRaw(1234500));
    EXPECT_EQ(panel->Stamp, 45000.5);
    EXPECT_EQ(panel->Letter, u'Z');
    EXPECT_EQ(panel->Value, Variant(u"it's"_s));
    EXPECT_EQ(panel->Font()->Size, 12);
    EXPECT_EQ(panel->Font()->Style, TStreamStyles {ssItalic});
    EXPECT_EQ(panel->Lines()->toStringList(),
        (QStringList {u"first line"_s, QString(), u"tab\tinside"_s}));
    ASSERT_EQ(panel->Columns()->Count(), 2);
    auto *second = static_cast<TStreamColumn *>(panel->Columns()->Items(1));
    EXPECT_EQ(second->Title, u"Имя"_s);
    // The second item has no Width in the text, so it keeps the initial value of a column; the
    // first one sets 80.
    EXPECT_EQ(second->Width, 64);
    EXPECT_FALSE(second->Visible);
    // 35 bytes: 32 fill the first line of the block in the text and three are left for the second.
    EXPECT_EQ(panel->Data,
        QByteArray::fromHex("000102030405060708090A0B0C0D0E0F1011121314151617"
                            "18191A1B1C1D1E1F2021FF"));

    // Button1 comes after this property in the text, so the reference can only be filled in later.
    // The reference back from the button names a component already being read.
    EXPECT_EQ(panel->Buddy, button);
    EXPECT_EQ(button->Buddy, panel);
    EXPECT_EQ(panel->Partner, m_other->FindComponent(u"Table1"_s));
    // The text splits this string into 64 and 6 characters joined by a plus sign; the reader has
    // to give back all 70 as one.
    EXPECT_EQ(button->Caption(), QString(u"0123456789"_s).repeated(7));
    EXPECT_EQ(button->GetParentComponent(), panel);
    EXPECT_EQ(panel->GetParentComponent(), form);
    EXPECT_EQ(form->Button1, button);

    // A handler name is looked up in the root of the stream, so the event carries the form and not
    // the panel that publishes it.
    EXPECT_EQ(panel->OnClick.method().Data, static_cast<TObject *>(form));
    panel->OnClick(panel);
    button->OnClick(button);
    // Only the last two entries are compared, since reading the form has already written to the
    // same log.
    EXPECT_EQ(
        trace().log.mid(trace().log.size() - 2), (QStringList {u"PanelClick"_s, u"ButtonClick"_s}));
}

TEST_F(Streaming, writerLeavesOutWhatIsNotStoredOrAtItsDefault)
{
    struct Row
    {
        const char *name;
        std::function<void(TStreamPanel *)> change;
        // Only the property lines expected between the head and the end; the loop adds those two.
        const char *lines;
    };
    const Row rows[] = {
        {"fresh", [](TStreamPanel *) {}, ""},
        {"defaults set explicitly",
            [](TStreamPanel *p) {
                // The panel already starts with these values. They are still left out, because the
                // writer compares the value with the default and does not record whether it was
                // assigned.
                p->Count = 0;
                p->Enabled = true;
                p->Align = saNone;
                p->Font()->Size = 8;
            },
            ""},
        {"ordinals off their defaults",
            [](TStreamPanel *p) {
                // The tag is assigned last but expected first: the writer follows the order of
                // publication, not of assignment.
                p->Count = 3;
                p->Enabled = false;
                p->SetTag(-999);
            },
            "  Tag = -999\n  Count = 3\n  Enabled = False\n"},
        {"a nested default and a nested change",
            [](TStreamPanel *p) { p->Font()->Style = {ssBold}; }, "  Font.Style = [ssBold]\n"},
        {"an empty collection is not stored", [](TStreamPanel *p) { p->Columns()->Add()->Free(); },
            ""},
        {"a collection item with its defaults", [](TStreamPanel *p) { p->Columns()->Add(); },
            "  Columns = <\n    item\n    end>\n"},
        {"an event without a published name",
            [](TStreamPanel *p) {
                // The code address is that of the panel itself, which belongs to no published
                // method, so there is no name to write. The event must not be called.
                p->OnClick = TMethod {p, p};
            },
            ""},
        {"an unnamed reference", [](TStreamPanel *p) { p->Partner = TStreamTimer::Create(p); }, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new panel for each row keeps the change of one row out of the next.
        OwnedPtr<TStreamPanel> panel(TStreamPanel::Create(nullptr));
        panel->SetName(u"P"_s);
        row.change(panel.get());
        // The whole text is compared, so the last row also shows that the unnamed timer, although
        // owned by the panel, does not appear as a child object.
        EXPECT_EQ(writeText(panel.get()),
            crlf("object P: TStreamPanel\n") + crlf(row.lines) + crlf("end\n"));
    }
}

TEST_F(Streaming, inheritedHeadReadsIntoTheExistingComponentsWhateverTheirClass)
{
    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    form->SetName(u"Form1"_s);
    // Owned by the form and named before reading, because the inherited entry in the stream finds
    // its component by that name.
    TStreamPanel *panel = TStreamPanel::Create(form.get());
    panel->SetName(u"Panel1"_s);
    panel->SetCaption(u"old"_s);
    panel->Count = 3;
    // Taken once the form and the panel exist, so an equal count at the end means that reading
    // left no additional component behind.
    const int alive = trace().alive;

    // The keywords are in capitals and both heads give a class that differs from the real one.
    // Neither may matter: the components keep their own classes and only take the values.
    TStringStream input(crlf("INHERITED Form1: TCOMPONENT\n"
                             "  Caption = 'form'\n"
                             "  INHERITED Panel1: TComponent\n"
                             "    Caption = 'new'\n"
                             "  END\n"
                             "END"));
    TReader reader(&input);
    EXPECT_EQ(reader.ReadRootComponent(form.get()), form.get());

    EXPECT_EQ(form->ClassType(), TStreamForm::classInfo());
    EXPECT_EQ(form->Caption(), u"form"_s);
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(form->Components(0), panel);
    EXPECT_EQ(panel->ClassType(), TStreamPanel::classInfo());
    EXPECT_EQ(panel->Caption(), u"new"_s);
    // The stream does not mention Count, so the value set before reading has to survive.
    EXPECT_EQ(panel->Count, 3);
    EXPECT_EQ(trace().alive, alive);
}

TEST_F(Streaming, inheritedHeadWithoutNameGivesTheRootTheStreamsEmptyName)
{
    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    form->SetName(u"Form1"_s);
    // The head gives a class and no name. The name counts as empty and is assigned all the same,
    // so Form1 does not survive the reading.
    TStringStream input(crlf("INHERITED TCOMPONENT\n  Count = 4\nEND"));
    TReader reader(&input);
    reader.ReadRootComponent(form.get());
    EXPECT_EQ(form->Count, 4);
    EXPECT_EQ(form->Name(), QString());
}

TEST_F(Streaming, inlineFrameIsMarkedOwnsItsChildrenAndIsReachedByPath)
{
    const QString text = crlf("object Form1: TStreamForm\n"
                              "  inline Frame1: TStreamFrame\n"
                              "    Caption = 'frame'\n"
                              "    OnClick = PanelClick\n"
                              "    object Inner: TStreamPanel\n"
                              "      Buddy = Frame1\n"
                              "    end\n"
                              "  end\n"
                              "  object Outer: TStreamPanel\n"
                              "    Buddy = Frame1.Inner\n"
                              "  end\n"
                              "end\n");
    const OwnedPtr<TComponent> form = readText(text);
    auto *frame = child<TStreamFrame>(form.get(), "Frame1");
    ASSERT_TRUE(frame);
    // The inline keyword becomes this state flag, and the flag is what lets the writer produce
    // inline again instead of object.
    EXPECT_TRUE(frame->ComponentState().contains(csInline));
    TStreamPanel *inner = child(frame, "Inner");
    ASSERT_TRUE(inner);
    // Inner is owned by the frame, so the form does not find it directly, and Outer has to name it
    // by the path Frame1.Inner.
    EXPECT_EQ(form->FindComponent(u"Inner"_s), nullptr);
    EXPECT_EQ(inner->GetParentComponent(), frame);
    // Inner refers to its own frame by the name the frame has in the form, so names inside a frame
    // are not limited to the children of the frame.
    EXPECT_EQ(inner->Buddy, frame);
    EXPECT_EQ(child(form.get(), "Outer")->Buddy, inner);
    // The handler named on the frame is bound to the form, the root of the stream, not to the
    // frame.
    EXPECT_EQ(frame->OnClick.method().Data, static_cast<TObject *>(form.get()));
    EXPECT_EQ(writeText(form.get()), text);
}

// A reader as a script host writes it: handler names become pending holders, properties the
// components do not publish are taken by the host.
class HostReader : public TReader
{
public:
    using TReader::TReader;

    // The returned address of holder becomes the code part of the event. It only marks the event
    // as pending, is no function and must not be called.
    const void *FindMethod(TComponent *root, const QString &methodName) override
    {
        handlerNames.append(methodName + u'@' + root->Name());
        return &holder;
    }
    bool ReadUnknownProperty(TPersistent *instance, const QString &name) override
    {
        // ReadVariant also moves the stream past the value. Without it the reader would go on at
        // the value, where it expects the next property name. The cast requires the instance to be
        // a component, as it is in this test.
        unknown.append(static_cast<TComponent *>(instance)->Name() + u'.' + name + u'='
            + ReadVariant().toString());
        // True tells the reader that the property has been dealt with, so it raises no error for
        // the unknown name.
        return true;
    }

    int holder = 0;
    QStringList handlerNames;
    QStringList unknown;
};

TEST_F(Streaming, hooksReceiveHandlerNamesAndUnknownPropertiesWithTheirValues)
{
    TStringStream input(crlf("object Form1: TStreamForm\n"
                             "  OnClick = FormClick\n"
                             "  Mystery = 'x'\n"
                             "  object Panel1: TStreamPanel\n"
                             "    Deep.Path = 42\n"
                             "    OnClick = Panel1.Routine\n"
                             "  end\n"
                             "end"));
    HostReader reader(&input);
    const OwnedPtr<TComponent> owned(reader.ReadRootComponent(nullptr));
    auto *form = static_cast<TStreamForm *>(owned.get());

    // The root is the form for both handlers, although the second one is set on Panel1. The dotted
    // name arrives whole, as Deep.Path does in the next check.
    EXPECT_EQ(reader.handlerNames, (QStringList {u"FormClick@Form1"_s, u"Panel1.Routine@Form1"_s}));
    EXPECT_EQ(reader.unknown, (QStringList {u"Form1.Mystery=x"_s, u"Panel1.Deep.Path=42"_s}));
    EXPECT_EQ(form->OnClick.method().Code, &reader.holder);
    EXPECT_EQ(form->OnClick.method().Data, static_cast<TObject *>(form));
    EXPECT_EQ(child(form, "Panel1")->OnClick.method().Code, &reader.holder);
}

// A component that hands the properties its delegate publishes to the delegate, as the
// system's descriptors do from DefineProperties.
class TDelegatingPanel : public TStreamPanel
{
    KIV_CLASS(TDelegatingPanel, TStreamPanel)

public:
    void DefineProperties(TFiler *filer) override
    {
        TStreamPanel::DefineProperties(filer);
        // The same method serves writing, where the cast gives null and there is nothing to take
        // over.
        auto *reader = dynamic_cast<TReader *>(filer);
        if (!reader)
            return;
        // Font() publishes Size and Style, so these names are found there and their values land in
        // the font. For another name the lookup gives null and the property stays unknown.
        if (const PropInfo *prop = GetPropInfo(Font(), reader->PropName())) {
            reader->ReadPropValue(Font(), prop);
            // The value has been consumed by the line above, so no callbacks are passed; the call
            // only claims the name, so that the reader does not report it as unknown.
            reader->DefineProperty(reader->PropName(), nullptr, nullptr, false);
        }
    }

protected:
    using TStreamPanel::TStreamPanel;
};

TEST_F(Streaming, definePropertiesTakesAnUnknownPropertyIntoADelegate)
{
    // The reader creates components from the class names in the text, so the class has to be
    // registered before the first read.
    RegisterClasses<TDelegatingPanel>();
    const OwnedPtr<TComponent> form = readText(crlf("object Form1: TStreamForm\n"
                                                    "  object D: TDelegatingPanel\n"
                                                    "    Size = 14\n"
                                                    "    Style = [ssBold]\n"
                                                    "  end\n"
                                                    "end"));
    TStreamPanel *panel = child(form.get(), "D");
    EXPECT_EQ(panel->Font()->Size, 14);
    EXPECT_EQ(panel->Font()->Style, TStreamStyles {ssBold});

    // Neither the panel nor its font publishes Width, so the reader's usual error has to appear,
    // with the line of the entry in the text.
    const QString unknown = crlf("object D: TDelegatingPanel\n  Width = 3\nend");
    EXPECT_EQ(messageOf<EReadError>([&] { readText(unknown); }),
        u"Свойство 'Width' не существует on line 2"_s);
}

TEST_F(Streaming, loadedRunsOncePerComponentInReadingOrderAfterReferencesAreResolved)
{
    const OwnedPtr<TComponent> form = readText(crlf("object Form1: TStreamForm\n"
                                                    "  object Panel1: TStreamPanel\n"
                                                    "    Caption = 'a'\n"
                                                    "    Buddy = Panel2\n"
                                                    "  end\n"
                                                    "  object Panel2: TStreamPanel\n"
                                                    "    Caption = 'b'\n"
                                                    "  end\n"
                                                    "end"));
    // Captions are set in stream order during reading, and the Loaded calls follow only after
    // that, beginning with the root. The entry of Panel1 already names Panel2, although Panel2
    // comes later in the text, so references are filled in before the first Loaded.
    EXPECT_EQ(trace().log,
        (QStringList {u"Panel1.Caption while reading"_s, u"Panel2.Caption while reading"_s,
            u"Form1.Loaded"_s, u"Panel1.Loaded with Panel2"_s, u"Panel2.Loaded"_s}));
    for (TComponent *c : {form.get(), form->Components(0), form->Components(1)}) {
        EXPECT_FALSE(c->ComponentState().contains(csLoading));
        EXPECT_FALSE(c->ComponentState().contains(csReading));
    }
}

TEST_F(Streaming, referenceToAModuleNotYetLoadedIsResolvedWhenALaterReadEnds)
{
    const OwnedPtr<TComponent> form = readText(crlf("object Form1: TStreamForm\n"
                                                    "  object Panel1: TStreamPanel\n"
                                                    "    Partner = Later.Table9\n"
                                                    "  end\n"
                                                    "end"));
    TStreamPanel *panel = child(form.get(), "Panel1");
    // The module Later does not exist yet. The reference stays null and is kept pending instead of
    // failing the read.
    EXPECT_EQ(panel->Partner, nullptr);

    OwnedPtr<TStreamForm> later(TStreamForm::Create(nullptr));
    later->SetName(u"Later"_s);
    TStreamTimer *table = TStreamTimer::Create(later.get());
    table->SetName(u"Table9"_s);
    // Makes the new form available as the other module. The form and its table need their names by
    // now, because the pending reference looks for Later.Table9.
    s_other = later.get();
    // Reads a component that has nothing to do with the reference; the end of a read is enough to
    // try the pending ones again.
    readText(crlf("object X: TStreamTimer\nend"));
    EXPECT_EQ(panel->Partner, table);
}

TEST_F(Streaming, propertiesMoveBetweenComponentsThroughAPropertyList)
{
    OwnedPtr<TStreamPanel> source(TStreamPanel::Create(nullptr));
    source->SetCaption(u"копия"_s);
    source->Styles = {ssItalic};
    source->Lines()->Add(u"line"_s);
    source->Data = "\x01\x02";
    OwnedPtr<TStreamPanel> target(TStreamPanel::Create(nullptr));

    TMemoryStream stream;
    {
        // The inner block ends the life of the writer before the stream is rewound and read.
        TWriter writer(&stream);
        writer.WriteProperties(source.get());
        // Closes the list of properties; the loop below depends on this mark, since EndOfList()
        // looks for it.
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TReader reader(&stream);
    int entries = 0;
    while (!reader.EndOfList()) {
        // Each call takes one entry, the name with its value, so the count equals the number of
        // properties written.
        reader.ReadProperty(target.get());
        ++entries;
    }
    reader.ReadListEnd();

    // Caption, Styles, Lines and Data. Everything else on the source is at its default and was not
    // written.
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(target->Caption(), u"копия"_s);
    EXPECT_EQ(target->Styles, TStreamStyles {ssItalic});
    EXPECT_EQ(target->Lines()->toStringList(), QStringList {u"line"_s});
    EXPECT_EQ(target->Data, QByteArray("\x01\x02"));
}

TEST_F(Streaming, errorHookSkipsTheFailingEntryAndReadingGoesOn)
{
    TStringStream input(crlf("object Form1: TStreamForm\n"
                             "  Count = 'text'\n"
                             "  Bogus = 1\n"
                             "  Caption = 'kept'\n"
                             "end"));
    TReader reader(&input);
    QStringList errors;
    // Setting handled to true makes the reader skip the failing entry, value included, and go on
    // with the next one. Both a value of the wrong type and an unknown name pass through here.
    reader.OnError = [&](TReader *, const QString &message, bool &handled) {
        errors.append(message);
        handled = true;
    };
    const OwnedPtr<TComponent> form(reader.ReadRootComponent(nullptr));
    EXPECT_EQ(static_cast<TStreamForm *>(form.get())->Caption(), u"kept"_s);
    EXPECT_EQ(errors,
        (QStringList {u"Недопустимое значение свойства 'Count' on line 2"_s,
            u"Свойство 'Bogus' не существует on line 3"_s}));
}

TEST_F(Streaming, resourceHeaderIsRequiredWhereFormFilesHaveIt)
{
    const QString text = crlf("object Form1: TStreamForm\n  Caption = 'res'\nend\n");
    TStringStream input(text);
    TMemoryStream resource;
    ObjectTextToResource(&input, &resource);
    const QByteArray bytes = resource.bytes();
    const QByteArray binary = toBinary(text);
    // The header begins with 3 bytes, the class name in capitals with its closing zero, 11 + 1,
    // and 2 more bytes: 17 in all. The length is given explicitly because the literal contains
    // zero bytes.
    EXPECT_EQ(bytes.left(17), QByteArray("\xFF\x0A\x00TSTREAMFORM\x00\x30\x10", 17));
    // The size is stored in little-endian order, so it is converted before its raw bytes are
    // compared. With its 4 bytes the header ends at 21, where the plain binary form begins.
    const quint32 size = qToLittleEndian(quint32(binary.size()));
    EXPECT_EQ(bytes.mid(17, 4), QByteArray(reinterpret_cast<const char *>(&size), 4));
    EXPECT_EQ(bytes.mid(21), binary);

    // Writing left the position at the end, so the stream is rewound here and again before the
    // second read.
    resource.SetPosition(0);
    TStringStream back;
    ObjectResourceToText(&resource, &back);
    EXPECT_EQ(back.DataString(), text);

    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    resource.SetPosition(0);
    ReadComponentRes(&resource, form.get());
    EXPECT_EQ(form->Caption(), u"res"_s);

    // The plain binary form, the text form and a header whose second byte is wrong. The first two
    // are valid forms elsewhere, but this function insists on the header.
    for (const QByteArray &headless : {binary, text.toUtf8(), QByteArray("\xFF\x0B\x00", 3)}) {
        TMemoryStream stream(headless);
        EXPECT_EQ(messageOf<EInvalidImage>([&] { ReadComponentRes(&stream, form.get()); }),
            u"Invalid stream format"_s);
    }
}

TEST_F(Streaming, aStreamOfNeitherFormIsAnInvalidStreamFormat)
{
    // No bytes at all, three bytes that begin neither form, and a word that merely starts with
    // object. The last shows that the keyword has to match as a whole word.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("TPF"), QByteArray("objects A: T")}) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(messageOf<EInvalidImage>([&] { readStream(bytes); }), u"Invalid stream format"_s);
        // The converter has to refuse the same input with the same message as the component reader
        // above.
        TMemoryStream input(bytes);
        TStringStream output;
        EXPECT_EQ(messageOf<EInvalidImage>([&] { ObjectBinaryToText(&input, &output); }),
            u"Invalid stream format"_s);
    }
}

} // namespace
} // namespace kiv
