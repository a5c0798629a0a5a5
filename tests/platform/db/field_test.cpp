// Fields: Null against empty values, conversions, texts and formats, properties, old values.
#include "dbtestfixture.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/rtti.h"
#include "platform/core/formatsettings.h"
#include "platform/core/streammemory.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tfmtbcdfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/db/tstringfield.h"

#include <functional>

namespace kiv::dbtest {
using namespace Qt::StringLiterals;
namespace {

// A field type with its zero value and the text that value must read as. The row proves for its
// type that zero and Null are kept apart.
struct NullCase
{
    TFieldType type;
    Variant zero; // the type's empty or zero value, which is not Null
    const char *zeroText;
};

// Day zero of a date-time is 30.12.1899, so the date types read 0 as that day and ftTime reads it
// as midnight. The ftDateTime row shows that a midnight time is left out of the text.
const NullCase kNullCases[] = {
    {ftString, QString(), ""},
    {ftFixedChar, QString(), ""},
    {ftWideString, QString(), ""},
    {ftMemo, QString(), ""},
    {ftGuid, QString(), ""},
    {ftSmallint, 0, "0"},
    {ftInteger, 0, "0"},
    {ftWord, 0, "0"},
    {ftLargeint, 0, "0"},
    {ftFloat, 0.0, "0"},
    {ftCurrency, 0.0, "0"},
    {ftBCD, Currency(), "0"},
    {ftFMTBcd, QStringLiteral("0"), "0"},
    {ftBoolean, false, "False"},
    {ftDate, Variant::fromDateTime(0), "30.12.1899"},
    {ftTime, Variant::fromDateTime(0), "00:00:00"},
    {ftDateTime, Variant::fromDateTime(0), "30.12.1899"},
    {ftBytes, VarArrayFromBytes(QByteArray()), ""},
    {ftVarBytes, VarArrayFromBytes(QByteArray()), ""},
    {ftBlob, VarArrayFromBytes(QByteArray()), ""},
    {ftGraphic, VarArrayFromBytes(QByteArray()), ""},
    {ftVariant, 0, "0"},
};

class NullAgainstEmpty : public DataSetTest, public ::testing::WithParamInterface<NullCase>
{ };

// Expects a Null field to answer every form of reading asked here with an empty or zero value and
// without an error. The test calls it for an appended, a stored and a cleared field.
void expectNullReads(TField *field)
{
    EXPECT_TRUE(field->IsNull());
    EXPECT_TRUE(field->Value().isNull());
    EXPECT_EQ(field->AsString(), QString());
    EXPECT_EQ(field->Text(), QString());
    // Each conversion is asked only of the types listed in its condition; a blob, for example, is
    // checked for its texts alone.
    if (field->InheritsFrom(TNumericField::classInfo()) || field->DataType() == ftVariant
        || field->DataType() == ftString) {
        EXPECT_EQ(field->AsInteger(), 0);
        EXPECT_EQ(field->AsFloat(), 0.0);
    }
    if (field->DataType() == ftBoolean || field->DataType() == ftString) {
        EXPECT_FALSE(field->AsBoolean());
    }
    if (field->InheritsFrom(TDateTimeField::classInfo())) {
        EXPECT_EQ(field->AsDateTime(), 0.0);
    }
}

// Follows one field through a pending record, two stored rows and a Clear, checking at each stage
// that Null and the zero value are still told apart.
TEST_P(NullAgainstEmpty, NullReadsAsZeroAndTheZeroValueIsNotNull)
{
    const NullCase &c = GetParam();
    // K is a key for finding the rows again, since F itself holds only zero or Null.
    TMemDataSet *dataSet = makeDataSet({{"F", c.type, 10}, {"K", ftInteger}});
    dataSet->Open();
    TField *field = dataSet->FieldByName(QStringLiteral("F"));
    SCOPED_TRACE(field->ClassName().toStdString());
    dataSet->Append();
    expectNullReads(field);

    // From here on the field holds a value, even where that value is an empty string or an empty
    // byte array.
    field->SetValue(c.zero);
    EXPECT_FALSE(field->IsNull());
    EXPECT_FALSE(field->Value().isNull());
    EXPECT_EQ(field->AsString(), QString::fromUtf8(c.zeroText));
    dataSet->FieldByName(QStringLiteral("K"))->SetAsInteger(1);
    dataSet->Post();
    // Unassigned leaves F Null in the second row, which gets K = 2.
    dataSet->AppendRecord({Unassigned(), 2});

    // The cursor has moved to another row, so coming back reads the stored value and not what was
    // left in the edit buffer.
    ASSERT_TRUE(dataSet->Locate(QStringLiteral("K"), 1, {}));
    EXPECT_FALSE(field->IsNull());
    EXPECT_EQ(field->AsString(), QString::fromUtf8(c.zeroText));
    ASSERT_TRUE(dataSet->Locate(QStringLiteral("K"), 2, {}));
    expectNullReads(field);

    // Back to the row with K = 1, whose F holds the zero value, so Clear has something to remove.
    dataSet->First();
    dataSet->Edit();
    field->Clear();
    expectNullReads(field);
    dataSet->Post();
    expectNullReads(field);
}

INSTANTIATE_TEST_SUITE_P(EveryType, NullAgainstEmpty, ::testing::ValuesIn(kNullCases),
    [](const ::testing::TestParamInfo<NullCase> &param) {
        // The type's name serves as the test name, so a type may stand in kNullCases only once.
        return fieldTypeName(param.param.type).toStdString();
    });

class FieldTexts : public DataSetTest
{
protected:
    // Leaves the set in insert state on a fresh record, so the tests can write fields straight
    // away. The name appears as the "Texts: " prefix of the expected messages.
    void SetUp() override
    {
        m_dataSet = makeDataSet(
            {{"I", ftInteger}, {"F", ftFloat}, {"M", ftCurrency}, {"D", ftDate}, {"T", ftDateTime},
                {"B", ftBoolean}, {"S", ftString, 10}, {"BLOB", ftBlob}, {"MEMO", ftMemo}});
        m_dataSet->SetName(QStringLiteral("Texts"));
        m_dataSet->Open();
        m_dataSet->Append();
    }
    TField *field(const char *name) { return m_dataSet->FieldByName(QString::fromUtf8(name)); }

    // The expected texts rest on these settings: a decimal comma, U+00A0 between thousands and
    // dates as dd.mm.yyyy.
    ScopedFormatSettings m_settings {TFormatSettings()};
    TMemDataSet *m_dataSet = nullptr;
};

TEST_F(FieldTexts, DisplayAndEditTextFollowTheFormats)
{
    field("I")->SetAsInteger(1234);
    field("F")->SetAsFloat(1234.5);
    // The raw value counts ten-thousandths: 12345000 / 10000 = 1234.5.
    field("M")->SetAsCurrency(Currency::fromRaw(12345000));
    field("D")->SetAsDateTime(EncodeDate(2024, 3, 5));
    field("T")->SetAsDateTime(EncodeDateTime(2024, 3, 5, 10, 30, 0, 0));
    struct Case
    {
        const char *field;
        const char *displayFormat;
        const char *editFormat;
        QString display;
        QString edit;
    };
    // Display and edit texts are formatted apart. With "0.00" and "0.0" the same 1234.5 shows as
    // 1234,50 and is edited as 1234,5. Without formats a currency field groups thousands and adds
    // its sign for display only, and a date's DisplayFormat leaves its edit text alone.
    const Case cases[] = {
        {"I", "", "", "1234", "1234"},
        {"I", "#,##0", "0", u"1\u00A0234"_qs, "1234"},
        {"F", "", "", "1234,5", "1234,5"},
        {"F", "0.00", "0.0", "1234,50", "1234,5"},
        {"M", "", "", u"1\u00A0234,50 р."_qs, "1234,50"},
        {"D", "", "", "05.03.2024", "05.03.2024"},
        {"D", "dd.mm.yy", "", "05.03.24", "05.03.2024"},
        {"T", "", "", "05.03.2024 10:30:00", "05.03.2024 10:30:00"},
        {"T", "hh:nn", "", "10:30", "05.03.2024 10:30:00"},
    };
    // The rows share one record, so both formats are written on every pass, empty ones included;
    // otherwise a format from an earlier row would still apply.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.displayFormat);
        TField *target = field(c.field);
        SetStrProp(target, QStringLiteral("DisplayFormat"), QString::fromUtf8(c.displayFormat));
        // The date field publishes no EditFormat, as the next test checks, so the property is set
        // only where it exists.
        if (IsPublishedProp(target, QStringLiteral("EditFormat")))
            SetStrProp(target, QStringLiteral("EditFormat"), QString::fromUtf8(c.editFormat));
        EXPECT_EQ(target->DisplayText(), c.display);
        EXPECT_EQ(target->Text(), c.edit);
    }
}

// Asks the type information which properties each field class publishes, since forms and scripts
// that set them by name depend on these answers.
TEST_F(FieldTexts, DateTimeFieldsTakeEditPatternsAsMasksNotFormats)
{
    EXPECT_TRUE(IsPublishedProp(field("D"), QStringLiteral("DisplayFormat")));
    EXPECT_FALSE(IsPublishedProp(field("D"), QStringLiteral("EditFormat")));
    EXPECT_TRUE(IsPublishedProp(field("F"), QStringLiteral("EditFormat")));
    EXPECT_FALSE(IsPublishedProp(field("S"), QStringLiteral("DisplayFormat")));
    EXPECT_TRUE(IsPublishedProp(field("B"), QStringLiteral("DisplayValues")));
}

// Shows texts in brackets and takes "=" in front of an assigned text away.
class TTextHandlers : public TComponent
{
    KIV_CLASS(TTextHandlers, TComponent)

public:
    // Uses square brackets for DisplayText, angle brackets for Text and "-" for Null. It reads
    // AsString, which does not pass through OnGetText; reading Text or DisplayText here would call
    // the handler again.
    void getText(TField *field, QString &text, bool displayText)
    {
        text = (displayText ? QStringLiteral("[%1]") : QStringLiteral("<%1>"))
                   .arg(field->IsNull() ? QStringLiteral("-") : field->AsString());
    }
    // Cuts the first character whatever it is, so the text must come with a leading sign: "=42"
    // stores 42.
    void setText(TField *field, const QString &text) { field->SetAsString(text.mid(1)); }

protected:
    using TComponent::TComponent;
};

TEST_F(FieldTexts, GetAndSetTextHandlersReplaceTheConversions)
{
    TTextHandlers *handlers = TTextHandlers::Create(owner());
    TField *number = field("I");
    number->OnGetText = MakeMethod<&TTextHandlers::getText>(handlers);
    number->OnSetText = MakeMethod<&TTextHandlers::setText>(handlers);
    // The handler is asked for a Null field too; otherwise the text would be empty.
    EXPECT_EQ(number->DisplayText(), QStringLiteral("[-]"));
    // SetEditText is the way in that passes through OnSetText; the conversion then gets "42"
    // without the sign.
    number->SetEditText(QStringLiteral("=42"));
    EXPECT_EQ(number->AsInteger(), 42);
    EXPECT_EQ(number->DisplayText(), QStringLiteral("[42]"));
    EXPECT_EQ(number->Text(), QStringLiteral("<42>"));
    EXPECT_EQ(number->AsString(), QStringLiteral("42"));
}

TEST_F(FieldTexts, TextConversionsAndTheirErrors)
{
    TField *text = field("S");
    TField *flag = field("B");
    text->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(text->AsInteger(), 12);
    text->SetAsString(QStringLiteral("abc"));
    // Reading a text as a number raises EConvertError, while writing an unsuitable text into a
    // typed field raises EDatabaseError further down.
    EXPECT_THROW(text->AsInteger(), EConvertError);
    for (const char *truth : {"T", "true", "y", "Yes"}) {
        text->SetAsString(QString::fromUtf8(truth));
        EXPECT_TRUE(text->AsBoolean()) << truth;
    }
    // A text field takes every other text as false without an error, even "1" and the Russian
    // "да".
    for (const char *lie : {"F", "no", "1", "да", ""}) {
        text->SetAsString(QString::fromUtf8(lie));
        EXPECT_FALSE(text->AsBoolean()) << lie;
    }
    flag->SetAsBoolean(true);
    EXPECT_EQ(flag->AsString(), QStringLiteral("True"));
    // The part before the semicolon stands for true, the part after it for false. DisplayText
    // shows these words and assigned texts are matched against them.
    SetStrProp(flag, QStringLiteral("DisplayValues"), QStringLiteral("Да;Нет"));
    EXPECT_EQ(flag->DisplayText(), QStringLiteral("Да"));
    // Matching ignores case, and a beginning is enough: "нет" finds "Нет" and "д" finds "Да".
    flag->SetAsString(QStringLiteral("нет"));
    EXPECT_FALSE(flag->AsBoolean());
    flag->SetAsString(QStringLiteral("д"));
    EXPECT_TRUE(flag->AsBoolean());
    // "x" begins neither word, so it is refused; a boolean field does not fall back to false as
    // the text field does.
    EXPECT_EQ(messageOf<EDatabaseError>([&] { flag->SetAsString(QStringLiteral("x")); }),
        QStringLiteral("Texts: ")
            + dbMessage(DbMessage::FieldValue, {QStringLiteral("x"), QStringLiteral("B")}));
    EXPECT_EQ(messageOf<EDatabaseError>([&] { field("I")->SetAsString(QStringLiteral("1,5")); }),
        QStringLiteral("Texts: ")
            + dbMessage(DbMessage::FieldValue, {QStringLiteral("1,5"), QStringLiteral("I")}));
    // Blanks around a number are ignored.
    field("I")->SetAsString(QStringLiteral(" 17 "));
    EXPECT_EQ(field("I")->AsInteger(), 17);
    // For a number field empty text means Null, whereas a string field would keep it as an empty
    // value.
    field("I")->SetAsString(QString());
    EXPECT_TRUE(field("I")->IsNull());
}

// A label padded with line breaks for the grid's title rows, or of several title levels, is read
// on one line in every message that names the field.
TEST_F(FieldTexts, MessagesNameAFieldByItsTitleOnOneLine)
{
    // The label as assigned, breaks and blanks included, and the form in which a message must
    // quote it.
    struct Label
    {
        QString label;
        QString line;
    };
    // A break between words becomes one space, and breaks and blanks at the ends fall away. A
    // hyphen before a break is taken as a split word and goes with it: "Дейст-\rвует" reads
    // "Действует".
    const Label labels[] = {
        {QStringLiteral("Дата\r"), QStringLiteral("Дата")},
        {QStringLiteral("Дата\rоплаты\r\r"), QStringLiteral("Дата оплаты")},
        {QStringLiteral(" Сумма \r\n"), QStringLiteral("Сумма")},
        {QStringLiteral("Имя"), QStringLiteral("Имя")},
        {QStringLiteral("Дейст-\rвует"), QStringLiteral("Действует")},
    };
    // One way to provoke an error that names the field. Run must raise EDatabaseError, because the
    // loop examines its message.
    struct Path
    {
        const char *what;
        const char *field;
        std::function<void(TField *)> run;
    };
    const Path paths[] = {
        {"a wrong date typed", "D",
            [](TField *f) { f->SetAsString(QStringLiteral("31.13.2020")); }},
        {"a wrong number typed", "I", [](TField *f) { f->SetAsString(QStringLiteral("x")); }},
        {"a value of the wrong kind", "BLOB", [](TField *f) { (void)f->AsDateTime(); }},
        {"a read-only field written", "S",
            [](TField *f) {
                f->SetReadOnly(true);
                f->SetAsString(QStringLiteral("x"));
            }},
        {"a required field left empty", "S",
            [](TField *f) {
                // S is still Null in the fresh record, so the Post fails on the required check and
                // the insert stays open.
                f->SetRequired(true);
                f->DataSet()->Post();
            }},
        {"a blob stream of a read-only field", "BLOB",
            [](TField *f) {
                f->SetReadOnly(true);
                f->DataSet()->CreateBlobStream(f, bmWrite);
            }},
    };
    for (const Path &path : paths) {
        for (const Label &label : labels) {
            // The pass before left an insert open, and possibly a read-only or required field.
            // Cancelling, resetting both flags and appending gives every pass the same start.
            m_dataSet->Cancel();
            TField *f = field(path.field);
            f->SetReadOnly(false);
            f->SetRequired(false);
            m_dataSet->Append();
            f->SetDisplayLabel(label.label);
            const QString message = messageOf<EDatabaseError>([&] { path.run(f); });
            const QString context = QString::fromUtf8(path.what) + QStringLiteral(": ") + message;
            // The title must stand between single quotes, so a leftover blank at either end fails
            // the check too.
            EXPECT_TRUE(message.contains(u'\'' + label.line + u'\'')) << context.toStdString();
            EXPECT_FALSE(message.contains(u'\r') || message.contains(u'\n'))
                << context.toStdString();
            EXPECT_EQ(f->DisplayName(), label.label) << "what scripts and titles read stays";
        }
    }
}

TEST_F(FieldTexts, IntegerKindsRefuseValuesOutOfTheirRange)
{
    TMemDataSet *small = makeDataSet({{"S", ftSmallint}, {"W", ftWord}});
    small->SetName(QStringLiteral("Small"));
    small->Open();
    small->Append();
    // The message carries the refused value, the field and both bounds: 40000 lies above 32767.
    EXPECT_EQ(messageOf<EDatabaseError>(
                  [&] { small->FieldByName(QStringLiteral("S"))->SetAsInteger(40000); }),
        QStringLiteral("Small: ")
            + dbMessage(DbMessage::FieldRange,
                {QStringLiteral("40000"), QStringLiteral("S"), QStringLiteral("-32768"),
                    QStringLiteral("32767")}));
    // A word field spans 0 to 65535, so -1 is refused while 65535 below is stored whole.
    EXPECT_THROW(small->FieldByName(QStringLiteral("W"))->SetAsInteger(-1), EDatabaseError);
    small->FieldByName(QStringLiteral("W"))->SetAsInteger(65535);
    EXPECT_EQ(small->FieldByName(QStringLiteral("W"))->AsInteger(), 65535);
    // The value travels as a 32-bit integer, wide enough for the upper half of the word range.
    EXPECT_EQ(VarType(small->FieldByName(QStringLiteral("W"))->Value()), varInteger);
}

TEST_F(FieldTexts, BlobsKeepBytesThroughStringsAndStreams)
{
    // Holds every byte value once. Latin-1 maps each byte to the character of the same code and
    // back, so a conversion through any other encoding would show up as a difference.
    QByteArray every;
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    TField *blob = field("BLOB");
    blob->SetAsString(QString::fromLatin1(every));
    EXPECT_EQ(VarArrayToBytes(blob->Value()), every);
    EXPECT_EQ(blob->DataSize(), 256);
    EXPECT_EQ(blob->DisplayText(), QStringLiteral("(BLOB)"));
    {
        // A read stream delivers the stored bytes and refuses writing with a message that names
        // the field.
        std::unique_ptr<TStream> stream = m_dataSet->CreateBlobStream(blob, bmRead);
        EXPECT_EQ(stream->ReadBytes(), every);
        EXPECT_EQ(messageOf<EDatabaseError>([&] { stream->WriteBuffer(QByteArray("x")); }),
            QStringLiteral("Texts: ")
                + dbMessage(DbMessage::BlobStreamReadOnly, {QStringLiteral("BLOB")}));
    }
    {
        // A write stream collects its bytes apart: the field keeps the old content inside this
        // block and takes the new when the stream is destroyed at its end.
        std::unique_ptr<TStream> stream = m_dataSet->CreateBlobStream(blob, bmWrite);
        stream->WriteBuffer(QByteArray("new bytes"));
        EXPECT_EQ(VarArrayToBytes(blob->Value()), every);
    }
    EXPECT_EQ(VarArrayToBytes(blob->Value()), QByteArray("new bytes"));

    auto *memo = static_cast<TMemoField *>(field("MEMO"));
    // The case of the letters tells an empty memo from a filled one: "(Memo)" here, "(MEMO)" once
    // it has text.
    EXPECT_EQ(memo->DisplayText(), QStringLiteral("(Memo)"));
    // This stream is still open when Post runs, yet its text is in the posted row: Post takes over
    // pending blob streams without waiting for their destruction.
    std::unique_ptr<TStream> pending = m_dataSet->CreateBlobStream(memo, bmWrite);
    pending->WriteBuffer(QStringLiteral("текст").toUtf8());
    m_dataSet->Post();
    EXPECT_EQ(memo->AsString(), QStringLiteral("текст"));
    // The size counts bytes and not characters: five Cyrillic letters take two bytes each in
    // UTF-8.
    EXPECT_EQ(memo->DataSize(), 10);
    EXPECT_EQ(memo->DisplayText(), QStringLiteral("(MEMO)"));
    TMemoryStream saved;
    memo->SaveToStream(&saved);
    EXPECT_EQ(saved.bytes(), QStringLiteral("текст").toUtf8());
    // After the Post the set is browsing, and a write stream needs edit or insert state.
    EXPECT_THROW(m_dataSet->CreateBlobStream(memo, bmWrite), EDatabaseError);
}

class FieldProperties : public DataSetTest
{
protected:
    // Two rows with the fields ID and NAME, handed out closed so that a test can add definitions
    // or fields before opening.
    TFixtureDataSet *m_dataSet = namesDataSet({"a", "b"});
};

TEST_F(FieldProperties, IndexMovesAreClamped)
{
    m_dataSet->FieldDefs()->Add(QStringLiteral("EXTRA"), ftFloat);
    m_dataSet->Open();
    TField *extra = m_dataSet->FieldByName(QStringLiteral("extra"));
    EXPECT_EQ(extra->Index(), 2);
    // An index below zero means the first place. EXTRA moves there and the others shift back, so
    // ID is found at 1.
    extra->SetIndex(-5);
    EXPECT_EQ(extra->Index(), 0);
    EXPECT_EQ(m_dataSet->Fields(1)->FieldName(), QStringLiteral("ID"));
    // An index beyond the last means the last place, here 2 of three fields.
    extra->SetIndex(99);
    EXPECT_EQ(extra->Index(), 2);
    // FieldNo counts the definitions from 1 and does not follow the moves: EXTRA was defined
    // third.
    EXPECT_EQ(extra->FieldNo(), 3);
}

TEST_F(FieldProperties, ReadOnlyFieldRefusesAndNamesAreFoundIgnoringCase)
{
    m_dataSet->SetName(QStringLiteral("Names"));
    m_dataSet->Open();
    TField *name = m_dataSet->FieldByName(QStringLiteral("name"));
    name->SetReadOnly(true);
    name->SetDisplayLabel(QStringLiteral("Имя"));
    m_dataSet->Edit();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { name->SetAsString(QStringLiteral("x")); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::FieldReadOnly, {QStringLiteral("Имя")}));
    EXPECT_FALSE(name->CanModify());
    // FindField answers nullptr for an unknown name, FieldByName raises; use the first where a
    // field may be absent.
    EXPECT_EQ(m_dataSet->FindField(QStringLiteral("NOPE")), nullptr);
    EXPECT_EQ(messageOf<EDatabaseError>([&] { m_dataSet->FieldByName(QStringLiteral("NOPE")); }),
        QStringLiteral("Names: ") + dbMessage(DbMessage::FieldNotFound, {QStringLiteral("NOPE")}));
}

TEST_F(FieldProperties, OldValuesSurviveCancelAndBecomeNewAfterPost)
{
    m_dataSet->Open();
    TField *name = m_dataSet->FieldByName(QStringLiteral("NAME"));
    m_dataSet->Edit();
    name->SetAsString(QStringLiteral("x"));
    // During an edit OldValue answers the stored text and NewValue the pending one.
    EXPECT_EQ(name->OldValue().toString(), QStringLiteral("a"));
    EXPECT_EQ(name->NewValue().toString(), QStringLiteral("x"));
    EXPECT_TRUE(m_dataSet->Modified());
    m_dataSet->Cancel();
    EXPECT_EQ(name->AsString(), QStringLiteral("a"));
    m_dataSet->Edit();
    name->SetAsString(QStringLiteral("y"));
    m_dataSet->Post();
    // Post makes the new value the old one, while UpdateStatus still reports the row as modified.
    EXPECT_EQ(name->OldValue().toString(), QStringLiteral("y"));
    EXPECT_EQ(m_dataSet->UpdateStatus(), usModified);
    m_dataSet->Insert();
    // A row just being inserted has no earlier content, so its old value is Null.
    EXPECT_TRUE(name->OldValue().isNull());
}

// Refuses the text "bad".
class TValidator : public TComponent
{
    KIV_CLASS(TValidator, TComponent)

public:
    QString seen;
    // Notes what the field reads while the handler runs, then refuses "bad" by raising.
    void validate(TField *field)
    {
        seen = field->AsString();
        if (seen == u"bad")
            DatabaseError(QStringLiteral("refused"));
    }

protected:
    using TComponent::TComponent;
};

TEST_F(FieldProperties, OnValidateSeesTheNewValueAndARefusalKeepsTheOld)
{
    m_dataSet->Open();
    TValidator *validator = TValidator::Create(owner());
    TField *name = m_dataSet->FieldByName(QStringLiteral("NAME"));
    name->OnValidate = MakeMethod<&TValidator::validate>(validator);
    m_dataSet->Edit();
    name->SetAsString(QStringLiteral("good"));
    EXPECT_EQ(validator->seen, QStringLiteral("good"));
    // During validation the field already reads "bad"; after the refusal it is back at "good", the
    // last accepted value, and not at "a" from the stored row.
    EXPECT_THROW(name->SetAsString(QStringLiteral("bad")), EDatabaseError);
    EXPECT_EQ(validator->seen, QStringLiteral("bad"));
    EXPECT_EQ(name->AsString(), QStringLiteral("good"));
}

TEST_F(FieldProperties, FieldValuesReadAndWriteSeveralFields)
{
    m_dataSet->Open();
    // Several names give an array in the order asked for, here NAME before ID and not in column
    // order.
    const Variant values = m_dataSet->FieldValues(QStringLiteral("NAME;ID"));
    EXPECT_TRUE(VarSameValue(values, VarArrayOf({QStringLiteral("a"), 1})));
    m_dataSet->Edit();
    // Blanks after the semicolon are allowed, and the values pair up with the names by position: 7
    // goes to ID and "z" to NAME.
    m_dataSet->SetFieldValues(QStringLiteral("ID; NAME"), VarArrayOf({7, QStringLiteral("z")}));
    m_dataSet->Post();
    // A single name gives the plain value and not an array of one.
    EXPECT_EQ(m_dataSet->FieldValues(QStringLiteral("NAME")).toString(), QStringLiteral("z"));
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
}

TEST_F(FieldProperties, PersistentFieldsKeepTheirPlaceAndDefaultsFillTheRest)
{
    TField *calc = TStringField::Create(owner());
    calc->SetFieldName(QStringLiteral("LABEL"));
    calc->SetFieldKind(fkCalculated);
    // Attached before opening, so Open keeps this field in first place and creates default fields
    // for the two columns without one.
    calc->SetDataSet(m_dataSet);
    m_dataSet->Open();
    ASSERT_EQ(m_dataSet->FieldCount(), 3);
    EXPECT_TRUE(m_dataSet->DefaultFields());
    EXPECT_EQ(m_dataSet->Fields(0), calc);
    // A calculated field has no column behind it, so its number is 0. NAME keeps number 2 although
    // it now stands at index 2.
    EXPECT_EQ(calc->FieldNo(), 0);
    EXPECT_EQ(m_dataSet->FieldByName(QStringLiteral("NAME"))->FieldNo(), 2);
    // An open set allows neither taking a field away nor changing its kind.
    EXPECT_THROW(calc->SetDataSet(nullptr), EDatabaseError);
    EXPECT_THROW(calc->SetFieldKind(fkData), EDatabaseError);
    m_dataSet->Close();
    // Closing removes the default fields that Open created and leaves the one attached by hand.
    EXPECT_EQ(m_dataSet->FieldCount(), 1);
    calc->SetDataSet(nullptr);
    EXPECT_EQ(m_dataSet->FieldCount(), 0);
}

TEST_F(FieldProperties, AutoIncrementNumbersNewRows)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftAutoInc}, {"NAME", ftString, 10}});
    dataSet->Open();
    dataSet->AppendRecord({Unassigned(), QStringLiteral("a")});
    // A number given explicitly moves the counter on: after 10 the next automatic one is 11 and
    // not 2.
    dataSet->AppendRecord({10, QStringLiteral("b")});
    dataSet->AppendRecord({Unassigned(), QStringLiteral("c")});
    EXPECT_EQ(names(dataSet, "ID"), (QStringList {"1", "10", "11"}));
}

TEST_F(FieldProperties, WideDecimalsKeepTheirExactText)
{
    TMemDataSet *dataSet = makeDataSet({{"N", ftFMTBcd}});
    dataSet->Open();
    dataSet->Append();
    TField *number = dataSet->FieldByName(QStringLiteral("N"));
    // Twenty digits before the comma are more than a double can hold, so the exact text proves
    // that the field stores no double.
    number->SetAsString(QStringLiteral("12345678901234567890,123456"));
    dataSet->Post();
    EXPECT_EQ(number->AsString(), QStringLiteral("12345678901234567890,123456"));
    EXPECT_DOUBLE_EQ(number->AsFloat(), 12345678901234567890.123456);
    // Value still answers a double, so code that needs every digit must read AsString.
    EXPECT_EQ(VarType(number->Value()), varDouble);
    dataSet->Edit();
    // The raw value counts ten-thousandths, so -15 is -0.0015.
    number->SetAsCurrency(Currency::fromRaw(-15));
    EXPECT_EQ(number->AsString(), QStringLiteral("-0,0015"));
    // The comma is the decimal separator here, and a dot is not taken in its place.
    EXPECT_THROW(number->SetAsString(QStringLiteral("1.5")), EDatabaseError);
}

// A decimal column of a known precision takes no text with more decimals than its scale: the
// server rounded "0,005" into a numeric(15,2) to 0,01 with nothing said. A column defined without
// a precision (a set built in code) keeps what it kept before.
TEST_F(FieldProperties, DecimalsBeyondTheColumnsScaleAreRefused)
{
    TMemDataSet *dataSet = makeDataSet({});
    // The scale is passed as the definition's size and the precision is set after it. FREE has a
    // precision of 0 and so stands for a column without a known one.
    const struct
    {
        const char *name;
        TFieldType type;
        int scale;
        int precision;
    } columns[] = {
        {"CREDIT", ftBCD, 2, 15},
        {"QTY", ftBCD, 3, 12},
        {"WHOLE", ftBCD, 0, 10},
        {"WIDE", ftFMTBcd, 6, 20},
        {"FREE", ftBCD, 2, 0},
    };
    for (const auto &column : columns)
        dataSet->FieldDefs()
            ->Add(QString::fromUtf8(column.name), column.type, column.scale)
            ->SetPrecision(column.precision);
    dataSet->Open();
    dataSet->Append();
    // Zeros at the end do not count as decimals: "1,230000" fits a scale of 2 and "5,0" a scale of
    // 0. FREE has a scale of 2 as well but takes "0,005", since its precision is unknown.
    const struct
    {
        const char *field;
        QString typed;
        QString stored; // null: refused
    } cases[] = {
        {"CREDIT", u"0,005"_s, {}},
        {"CREDIT", u"-1000,999"_s, {}},
        {"CREDIT", u"0,01"_s, u"0,01"_s},
        {"CREDIT", u" 1,230000 "_s, u"1,23"_s},
        {"CREDIT", u"-12,5"_s, u"-12,5"_s},
        {"QTY", u"1,23456"_s, {}},
        {"QTY", u"1,234"_s, u"1,234"_s},
        {"WHOLE", u"5,5"_s, {}},
        {"WHOLE", u"5,0"_s, u"5"_s},
        {"WIDE", u"1,1234567"_s, {}},
        {"WIDE", u"1,123456"_s, u"1,123456"_s},
        {"FREE", u"0,005"_s, u"0,005"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        TField *field = dataSet->FieldByName(QString::fromUtf8(c.field));
        // A known value goes in first, so a refusal can be seen to leave it untouched.
        field->SetAsString(u"7"_s);
        if (c.stored.isNull()) {
            EXPECT_THROW(field->SetAsString(c.typed), EDatabaseError);
            EXPECT_EQ(field->AsString(), u"7"_s) << "the value before stays";
        } else {
            field->SetAsString(c.typed);
            EXPECT_EQ(field->AsString(), c.stored);
        }
    }
    try {
        dataSet->FieldByName(u"CREDIT"_s)->SetAsString(u"0,005"_s);
        // Reached only if nothing was raised; without it a missing refusal would pass unnoticed.
        ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError &e) {
        // The set was given no name, so the message starts with the refused text and not with a
        // prefix.
        EXPECT_EQ(e.message(),
            u"'0,005' не является допустимым значением поля 'CREDIT': знаков после запятой "
            u"не больше 2"_s);
    }
}

// A parameter filled from a wide decimal sends every digit: its double Value kept 17 of them,
// and 12345678901234,123456 reached the server as 12345678901234.123.
TEST_F(FieldProperties, AParameterTakesEveryDigitOfAWideDecimal)
{
    TMemDataSet *dataSet = makeDataSet({{"N", ftFMTBcd}, {"C", ftBCD}});
    dataSet->Open();
    dataSet->Append();
    // The wide decimal N goes out as text with a dot as separator, whatever the field's own text
    // shows, and C goes out as Currency: raw 125000 is 12.5. Empty text makes the field Null, and
    // Null is what the parameter gets.
    const struct
    {
        const char *field;
        QString typed;
        Variant sent;
    } cases[] = {
        {"N", u"12345678901234,123456"_s, Variant(u"12345678901234.123456"_s)},
        {"N", u"-0,1234567890123456789"_s, Variant(u"-0.1234567890123456789"_s)},
        {"N", QString(), Null()},
        {"C", u"12,5"_s, Variant(Currency::fromRaw(125000))},
    };
    OwnedPtr<TParams> params {TParams::Create(owner())};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TField *field = dataSet->FieldByName(QString::fromUtf8(c.field));
        field->SetAsString(c.typed);
        // Of the same kind and text: a double beside a text compares equal as numbers.
        const auto same = [](const Variant &a, const Variant &b) {
            return VarType(a) == VarType(b) && a.toString() == b.toString();
        };
        EXPECT_TRUE(same(ParamValueOf(field), c.sent));
        // Created without a type, so the value and its kind come from the field alone. AssignField
        // must give the same as ParamValueOf.
        TParam *param = params->CreateParam(ftUnknown, u"P"_s, ptInput);
        param->AssignField(field);
        EXPECT_TRUE(same(param->Value(), c.sent)) << param->Value().toString().toStdString();
    }
}

TEST_F(FieldProperties, ValidCharactersFollowTheType)
{
    TMemDataSet *dataSet = makeDataSet(
        {{"I", ftInteger}, {"F", ftFloat}, {"C", ftBCD}, {"S", ftString, 5}, {"D", ftDate}});
    dataSet->Open();
    struct Case
    {
        const char *field;
        const char *valid;
        const char *invalid;
    };
    // The sets follow the type: an integer takes digits and signs, a float also the decimal comma
    // and an exponent, a BCD field the comma but no exponent. The string and date rows list no
    // refused characters.
    const Case cases[] = {
        {"I", "09+-", ",.eEa "},
        {"F", "09+-,eE", ".a "},
        {"C", "09+-,", ".eEa "},
        {"S", "a ,Я", ""},
        {"D", "1.:", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const TField *field = dataSet->FieldByName(QString::fromUtf8(c.field));
        for (const QChar ch : QString::fromUtf8(c.valid))
            EXPECT_TRUE(field->IsValidChar(ch)) << QString(ch).toStdString();
        for (const QChar ch : QString::fromUtf8(c.invalid))
            EXPECT_FALSE(field->IsValidChar(ch)) << QString(ch).toStdString();
    }
}

TEST(DataSetClasses, RegisteredByNameWithTheirPublishedNamesAndOrdinals)
{
    // Has to come before FindClass, which finds only registered classes.
    RegisterDbClasses();
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    // The lower-case name is deliberate: class names are found ignoring case. The cast relies on
    // the registered class really being TMemDataSet.
    auto *dataSet
        = static_cast<TMemDataSet *>(FindClass(QStringLiteral("tmemdataset"))->create(owner.get()));
    auto *field
        = static_cast<TField *>(FindClass(QStringLiteral("TFloatField"))->create(owner.get()));
    SetStrProp(field, QStringLiteral("FieldName"), QStringLiteral("PRICE"));
    SetStrProp(field, QStringLiteral("DisplayFormat"), QStringLiteral("0.00"));
    SetOrdProp(field, QStringLiteral("Precision"), 10);
    field->SetDataSet(dataSet);
    std::vector<TComponent *> children;
    // The data set hands out its fields as children, and the field names the set as its parent, so
    // both directions of the link are checked.
    dataSet->GetChildren([&](TComponent *child) { children.push_back(child); }, owner.get());
    EXPECT_EQ(children, std::vector<TComponent *> {field});
    EXPECT_EQ(field->GetParentComponent(), dataSet);
    EXPECT_EQ(GetOrdProp(field, QStringLiteral("Alignment")), taRightJustify);
    EXPECT_EQ(GetOrdProp(dataSet, QStringLiteral("State")), dsInactive);
    // Writing the published Active opens the set just as Open does; having no rows, it stands at
    // EOF at once.
    SetOrdProp(dataSet, QStringLiteral("Active"), 1);
    EXPECT_EQ(GetOrdProp(dataSet, QStringLiteral("State")), dsBrowse);
    EXPECT_EQ(GetOrdProp(dataSet, QStringLiteral("EOF")), 1);
    EXPECT_EQ(GetOrdProp(field, QStringLiteral("DataType")), 6);
    EXPECT_EQ(fieldTypeName(ftDateTime), QStringLiteral("ftDateTime"));
    // These ordinals are fixed numbers to outside code that passes them as integers, so a member
    // put into the middle of an enumeration fails here.
    EXPECT_EQ(int(ftDateTime), 11);
    EXPECT_EQ(int(ftLargeint), 25);
    EXPECT_EQ(int(ftFMTBcd), 37);
    EXPECT_EQ(int(dsOpening), 12);
    EXPECT_EQ(int(deDisabledStateChange), 14);
    EXPECT_EQ(int(fkInternalCalc), 3);
    EXPECT_EQ(int(ptResult), 4);
    EXPECT_EQ(int(ixExpression), 4);
}

// The type information's names come from the same list as the enumeration: every member's name
// reads back as its own ordinal, and nothing lies past the last member.
TEST(DataSetClasses, FieldTypeNamesFollowTheEnumeration)
{
    // The null pointer only selects the enumeration by its type; there is no object behind it.
    const TypeInfo *info = typeInfoOf(static_cast<const TFieldType *>(nullptr));
    EXPECT_EQ(info->maxValue(), ftWideMemo);
    const struct
    {
        TFieldType type;
        const char *name;
    } rows[] = {{ftUnknown, "ftUnknown"}, {ftTypedBinary, "ftTypedBinary"}, {ftCursor, "ftCursor"},
        {ftFixedChar, "ftFixedChar"}, {ftWideString, "ftWideString"}, {ftLargeint, "ftLargeint"},
        {ftFixedWideChar, "ftFixedWideChar"}, {ftWideMemo, "ftWideMemo"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both directions are checked against a name written out by hand, which the loop below
        // cannot do: it would also pass if two names were swapped.
        EXPECT_EQ(GetEnumName(info, row.type), QString::fromLatin1(row.name));
        EXPECT_EQ(GetEnumValue(info, QString::fromLatin1(row.name)), int(row.type));
    }
    for (int ordinal = ftUnknown; ordinal <= ftWideMemo; ++ordinal)
        EXPECT_EQ(GetEnumValue(info, GetEnumName(info, ordinal)), ordinal) << ordinal;
    // One past the last member gives an empty name and no error.
    EXPECT_EQ(GetEnumName(info, ftWideMemo + 1), QString());
}

} // namespace
} // namespace kiv::dbtest
