/*
 * Checks the helpers that turn components into text, streams and blob fields and back again. Small
 * classes with published properties are written, read into a second object and compared; the text
 * form is held against a literal constant, the binary form is recognised by its TPF0 signature.
 * The database half stores the same components in memo and blob fields of a small data set, then
 * covers raw blob copies and the caches of field pointers. The classes are registered before the
 * tests run, since reading creates child components from the class names in the stream.
 */
#include "dbfixture.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "platform/db/dbmessages.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A component with a few kinds of published values.
class TTextItem : public TComponent
{
    KIV_CLASS(TTextItem, TComponent)

public:
    // A value equal to its declared default is left out when writing: in kHolderText the item has
    // no Count line because it is 0, and the holder no Enabled line because it is true. Changing a
    // default or the order here changes the expected texts.
    static void describe(ClassBuilder<TTextItem> &c)
    {
        c.prop(u"Caption"_s, &TTextItem::Caption);
        c.prop(u"Count"_s, &TTextItem::Count).defaultValue(0);
        c.prop(u"Enabled"_s, &TTextItem::Enabled).defaultValue(true);
    }
    QString Caption;
    int Count = 0;
    bool Enabled = true;

protected:
    using TComponent::TComponent;
};

// A container that streams the components it owns, as forms and data modules do.
class TTextHolder : public TTextItem
{
    KIV_CLASS(TTextHolder, TTextItem)

public:
    void GetChildren(const TGetChildProc &proc, TComponent *root) override
    {
        for (int i = 0; i < ComponentCount(); ++i) {
            // The components listed here are owned by this holder, so the test passes only when
            // the holder itself is the root being written. A holder nested in another root passes
            // on nothing.
            if (Components(i)->Owner() == root)
                proc(Components(i));
        }
    }

protected:
    using TTextItem::TTextItem;
};

// Writes nothing of itself: its stream holds the signature only.
class TSilent : public TComponent
{
    KIV_CLASS(TSilent, TComponent)

public:
    void WriteState(TWriter *) override { }

protected:
    using TComponent::TComponent;
};

class ComponentText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterClasses<TTextItem, TTextHolder, TSilent>(); }

    // The values cover the cases of the text form: letters outside ASCII, a quote inside a string,
    // a child object, and properties both at and away from their defaults. The item belongs to the
    // holder and is freed with it.
    static OwnedPtr<TTextHolder> makeHolder()
    {
        OwnedPtr<TTextHolder> holder(TTextHolder::Create(nullptr));
        holder->SetName(u"Holder1"_s);
        holder->Caption = u"Счёт"_s;
        holder->Count = 3;
        TTextItem *item = TTextItem::Create(holder.get());
        item->SetName(u"Item1"_s);
        item->Caption = u"it's"_s;
        item->Enabled = false;
        return holder;
    }
};

// Characters outside ASCII appear as decimal UTF-16 codes, so the first letter, U+0421, becomes
// #1057. A quote inside a string is doubled, which turns it's into 'it''s'. Lines end in CR LF,
// and a child is indented by two more spaces.
const char16_t *const kHolderText = u"object Holder1: TTextHolder\r\n"
                                    u"  Caption = #1057#1095#1105#1090\r\n"
                                    u"  Count = 3\r\n"
                                    u"  object Item1: TTextItem\r\n"
                                    u"    Caption = 'it''s'\r\n"
                                    u"    Enabled = False\r\n"
                                    u"  end\r\n"
                                    u"end\r\n";

TEST_F(ComponentText, componentToTextWritesTheTextualForm)
{
    const OwnedPtr<TTextHolder> holder = makeHolder();
    EXPECT_EQ(ComponentToText(holder.get()), QString::fromUtf16(kHolderText));

    TMemoryStream stream;
    // The bytes written first show that the text is added at the current position and does not
    // replace what the stream holds.
    stream.WriteBuffer(QByteArray("head:"));
    ComponentToTextStream(holder.get(), &stream);
    EXPECT_EQ(QString::fromUtf8(stream.bytes()), u"head:"_s + QString::fromUtf16(kHolderText));
}

TEST_F(ComponentText, textRoundTripsIntoAnotherComponent)
{
    const OwnedPtr<TTextHolder> holder = makeHolder();
    const QString text = ComponentToText(holder.get());

    OwnedPtr<TTextHolder> copy(TTextHolder::Create(nullptr));
    EXPECT_TRUE(ComponentFromText(text, copy.get()));
    EXPECT_EQ(copy->Name(), u"Holder1"_s);
    EXPECT_EQ(copy->Caption, u"Счёт"_s);
    EXPECT_EQ(copy->Count, 3);
    ASSERT_EQ(copy->ComponentCount(), 1);
    // The cast checks nothing at run time, so the class is compared separately below.
    auto *item = static_cast<TTextItem *>(copy->FindComponent(u"Item1"_s));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ClassType(), TTextItem::classInfo());
    EXPECT_EQ(item->Caption, u"it's"_s);
    EXPECT_FALSE(item->Enabled);
    // Writing the copy again must give the same text, which also catches differences in properties
    // not compared one by one.
    EXPECT_EQ(ComponentToText(copy.get()), text);
}

// The text names TComponent as the class, yet the objects are a TTextHolder and a TTextItem. With
// the inherited head the existing objects are updated and the class name in the text does not
// matter.
TEST_F(ComponentText, inheritedTextOverlaysAnExistingComponentWhateverItsClass)
{
    const OwnedPtr<TTextHolder> holder = makeHolder();
    // Raw UTF-8, LF line ends and the overlay head, as stored texts hold them.
    EXPECT_TRUE(ComponentFromText(u"inherited Holder1: TComponent\n"
                                  u"  Caption = 'Итог'\n"
                                  u"  inherited Item1: TComponent\n"
                                  u"    Count = 9\n"
                                  u"  end\n"
                                  u"end"_s,
        holder.get()));
    EXPECT_EQ(holder->Caption, u"Итог"_s);
    // Count is not in the text, so it keeps the 3 from makeHolder(). In the same way the item
    // below keeps its caption while its Count becomes 9.
    EXPECT_EQ(holder->Count, 3);
    // Still one child: Item1 was found by its name and updated, not created a second time.
    ASSERT_EQ(holder->ComponentCount(), 1);
    auto *item = static_cast<TTextItem *>(holder->Components(0));
    EXPECT_EQ(item->Count, 9);
    EXPECT_EQ(item->Caption, u"it's"_s);
}

TEST_F(ComponentText, errorsRaiseWithTheirLineAndLeaveNothingBehind)
{
    OwnedPtr<TTextHolder> target(TTextHolder::Create(nullptr));
    struct Case
    {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"unknown property", u"object H: TTextHolder\r\n  Bogus = 1\r\nend"_s},
        {"bad value", u"object H: TTextHolder\r\n  Count = 'x'\r\nend"_s},
        {"unknown class", u"object H: TTextHolder\r\n  object A: TNoSuchClass\r\n  end\r\nend"_s},
        {"broken text", u"object H: TTextHolder\r\n  Count = \r\n"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW would not give access to the message, which has to end in a line number.
        // The pattern accepts any number there, so the tests do not pin down which line is
        // reported.
        try {
            ComponentFromText(c.text, target.get());
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QRegularExpression(u" on line [0-9]+$"_s)))
                << e.message().toStdString();
        }
        EXPECT_EQ(target->ComponentCount(), 0);
    }
    // The text is valid here; the missing target alone has to raise.
    EXPECT_THROW(ComponentFromText(u"object H: TTextHolder\r\nend"_s, nullptr), Exception);
}

TEST_F(ComponentText, nothingToWriteGivesTheEmptyText)
{
    OwnedPtr<TSilent> silent(TSilent::Create(nullptr));
    TMemoryStream binary;
    TWriter(&binary).WriteRootComponent(silent.get());
    // The stream is not empty, as the signature takes 4 bytes. The text helpers therefore have to
    // notice that no object follows it, and cannot go by the size being zero.
    ASSERT_EQ(binary.Size(), 4);

    EXPECT_EQ(ComponentToText(silent.get()), QString());
    EXPECT_EQ(ComponentToText(nullptr), QString());
    TMemoryStream stream;
    ComponentToTextStream(silent.get(), &stream);
    ComponentToTextStream(nullptr, &stream);
    EXPECT_EQ(stream.Size(), 0);
}

// With a reader, one call takes over a single property, so after the first call the caption has
// arrived and Count is still 0. With a writer, one call writes the whole set.
TEST_F(ComponentText, propertiesMoveOneEntryAtATime)
{
    const OwnedPtr<TTextHolder> source = makeHolder();
    OwnedPtr<TTextItem> target(TTextItem::Create(nullptr));

    TMemoryStream stream;
    {
        TWriter writer(&stream);
        StreamComponentProperties(source.get(), &writer);
        // StreamComponentProperties writes no end mark of its own; without this one EndOfList()
        // below would have nothing to find. Only Caption and Count come before it, since Enabled
        // has its default value.
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TReader reader(&stream);
    StreamComponentProperties(target.get(), &reader);
    EXPECT_EQ(target->Caption, u"Счёт"_s);
    EXPECT_EQ(target->Count, 0);
    StreamComponentProperties(target.get(), &reader);
    EXPECT_EQ(target->Count, 3);
    EXPECT_TRUE(reader.EndOfList());
    // With either argument null the call does nothing, so the reader still stands at the end mark.
    StreamComponentProperties(nullptr, &reader);
    StreamComponentProperties(target.get(), nullptr);
    EXPECT_TRUE(reader.EndOfList());
}

class ComponentBlob : public dbfixture::DataSetTest
{
protected:
    void SetUp() override
    {
        // Runs before each test, so registering the same classes repeatedly has to be accepted.
        RegisterClasses<TTextItem, TTextHolder>();
        // The single row gives a value for ID only. FORM and DATA stay empty, which
        // emptyBlobsHoldNoComponent relies on.
        m_dataSet = makeDataSet({{"ID", ftInteger}, {"FORM", ftMemo}, {"DATA", ftBlob}}, {{1}});
    }

    TField *field(const QString &name) { return m_dataSet->FieldByName(name); }

    TMemDataSet *m_dataSet = nullptr;
};

TEST_F(ComponentBlob, memoHoldsTheTextAndOtherBlobsTheBinaryForm)
{
    OwnedPtr<TTextHolder> holder(TTextHolder::Create(nullptr));
    holder->SetName(u"Holder1"_s);
    holder->Caption = u"Счёт"_s;
    m_dataSet->Edit();
    StoreComponentInBlob(holder.get(), field(u"FORM"_s));
    StoreComponentInBlob(holder.get(), field(u"DATA"_s));
    // Neither this call nor the next may change anything: an integer field cannot hold a
    // component, so ID stays 1, and a null component leaves the binary form already stored in
    // DATA.
    StoreComponentInBlob(holder.get(), field(u"ID"_s));
    StoreComponentInBlob(nullptr, field(u"DATA"_s));
    m_dataSet->Post();
    EXPECT_EQ(field(u"FORM"_s)->AsString(), ComponentToText(holder.get()));
    EXPECT_TRUE(field(u"DATA"_s)->AsString().startsWith(u"TPF0"_s));
    EXPECT_EQ(field(u"ID"_s)->AsInteger(), 1);

    for (const char *name : {"FORM", "DATA"}) {
        SCOPED_TRACE(name);
        TMemoryStream stream;
        EXPECT_TRUE(BlobToComponentStream(field(QString::fromUtf8(name)), &stream));
        // The signature is there for FORM as well: the text of a memo is converted, so the caller
        // gets the binary form from either field.
        EXPECT_TRUE(stream.bytes().startsWith("TPF0"));
        OwnedPtr<TTextHolder> copy(TTextHolder::Create(nullptr));
        EXPECT_TRUE(ComponentFromBlob(field(QString::fromUtf8(name)), copy.get()));
        EXPECT_EQ(copy->Caption, u"Счёт"_s);
        EXPECT_EQ(copy->Name(), u"Holder1"_s);
    }

    // A write outside edit mode raises.
    EXPECT_THROW(StoreComponentInBlob(holder.get(), field(u"FORM"_s)), EDatabaseError);
}

TEST_F(ComponentBlob, emptyBlobsHoldNoComponent)
{
    OwnedPtr<TTextHolder> target(TTextHolder::Create(nullptr));
    TMemoryStream stream;
    // ID holds 1 but is no blob, so it counts as holding no component, just like the two empty
    // fields.
    for (const char *name : {"FORM", "DATA", "ID"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(BlobToComponentStream(field(QString::fromUtf8(name)), &stream));
        EXPECT_FALSE(ComponentFromBlob(field(QString::fromUtf8(name)), target.get()));
    }
    EXPECT_FALSE(BlobToComponentStream(nullptr, &stream));
    // One stream served all the calls above, so its size shows that none of them wrote to it.
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(target->Caption, QString());
}

// Both helpers return the message of a failure instead of raising. An empty string means success
// or a call with nothing to do, such as one for a field that is no blob.
TEST_F(ComponentBlob, blobBytesThroughStreamsReportFailuresAsText)
{
    // The literal is split because a hex escape takes in all hex digits that follow: written
    // together, the b of bytes would become part of the second escape. The content is 2 + 5 = 7
    // bytes.
    TMemoryStream in(QByteArray("\x01\x02"
                                "bytes"));
    // The same stream is loaded again after Edit(), and its whole content has to arrive, so the
    // refused call must not lose any input.
    EXPECT_EQ(LoadBlobFromStream(&in, field(u"DATA"_s)), dbMessage(DbMessage::NotEditing));
    m_dataSet->Edit();
    EXPECT_EQ(LoadBlobFromStream(&in, field(u"DATA"_s)), QString());
    EXPECT_EQ(LoadBlobFromStream(&in, field(u"ID"_s)), QString());
    m_dataSet->Post();
    TMemoryStream out;
    EXPECT_EQ(SaveBlobToStream(field(u"DATA"_s), &out), QString());
    EXPECT_EQ(out.bytes(),
        QByteArray("\x01\x02"
                   "bytes"));
    EXPECT_EQ(SaveBlobToStream(field(u"ID"_s), &out), QString());
    EXPECT_EQ(SaveBlobToStream(nullptr, &out), QString());
    EXPECT_EQ(out.Size(), 7);
    // A missing stream is reported as a failure, unlike the missing field above.
    EXPECT_FALSE(SaveBlobToStream(field(u"DATA"_s), nullptr).isEmpty());
}

TEST_F(ComponentBlob, fieldCachesFillAtTheStartOrWhenEmpty)
{
    // The lower-case name must still find DATA, and MISSING must leave a null entry without
    // disturbing the ones around it.
    const QString names[] = {u"data"_s, u"MISSING"_s, u"ID"_s};
    TField *cache[3] = {};
    EXPECT_TRUE(CacheFindFields(m_dataSet, cache, names));
    EXPECT_EQ(cache[0], field(u"DATA"_s));
    EXPECT_EQ(cache[1], nullptr);
    EXPECT_EQ(cache[2], field(u"ID"_s));

    // A second row moves the data set away from its start. From here on only an empty cache may be
    // filled.
    m_dataSet->Append();
    m_dataSet->Post();
    m_dataSet->Last();
    ASSERT_FALSE(m_dataSet->Bof());
    // A null second entry does not make this cache count as empty, so nothing is looked up and the
    // first entry stays ID instead of becoming FORM.
    TField *kept[2] = {field(u"ID"_s), nullptr};
    const QString other[] = {u"FORM"_s, u"DATA"_s};
    EXPECT_FALSE(CacheFindFields(m_dataSet, kept, other));
    EXPECT_EQ(kept[0], field(u"ID"_s));
    TField *fresh[2] = {};
    EXPECT_TRUE(CacheFieldsByName(m_dataSet, fresh, other));
    EXPECT_EQ(fresh[1], field(u"DATA"_s));
    // The result is false and not an exception, although the names include MISSING: a filled cache
    // is left alone before any name is looked up. The empty cache below does need the lookup and
    // raises.
    EXPECT_FALSE(CacheFieldsByName(m_dataSet, cache, names)) << "filled, and not at the start";
    TField *again[3] = {};
    EXPECT_THROW(CacheFieldsByName(m_dataSet, again, names), EDatabaseError);

    int indexes[2] = {-1, -1};
    FieldIndexesByName(m_dataSet, indexes, other);
    // Indexes count from 0 in the order of the field list in SetUp(): ID 0, FORM 1, DATA 2.
    EXPECT_EQ(indexes[0], 1);
    EXPECT_EQ(indexes[1], 2);
    EXPECT_THROW(FieldIndexesByName(m_dataSet, indexes, names), EDatabaseError);
    EXPECT_FALSE(CacheFindFields(nullptr, fresh, other));
}

} // namespace
} // namespace kiv
