/*
 * Tests the free functions that work on a data set through whatever interfaces it offers:
 * parameters, SQL text, procedure texts, list ids, refresh hooks and compressed documents. Most
 * tests drive a TProcProbe, which records what reaches it, or an ordinary data set that lacks the
 * interfaces and must be left alone. The SQL rewriting depends on a server kind that is shared
 * state, so the fixture resets it around each test. The document tests write files to a temporary
 * folder, load them into a blob field and compare the bytes. The last two tests need no fixture,
 * as they only convert or digest text.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "platform/core/compression.h"
#include "platform/core/exceptions.h"
#include "platform/core/random.h"
#include "platform/core/streammemory.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tdatasource.h"
#include "procfixture.h"
#include "support/datafixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace dshelpers_test {

using datatest::DataLayerTest;
using datatest::messageOf;
using proctest::TProcProbe;

class KivDSHelpers : public DataLayerTest
{
protected:
    // The server kind outlives a test, so it is reset both before and after. A test that sets
    // PostgreSQL would otherwise change how the next one rewrites its text.
    KivDSHelpers() { ResetDatabaseKind(); }
    ~KivDSHelpers() override
    {
        probe.reset();
        ResetDatabaseKind();
    }

    OwnedPtr<TProcProbe> probe {TProcProbe::Create(nullptr)};
};

// A helper and the check that it did nothing. Where a helper returns no value, the lambda just
// returns true, so such a case fails only if a call raises or crashes.
struct SilentCase
{
    const char *name;
    std::function<bool(TDataSet *)> answersEmpty;
};

// Each case runs twice, once on a data set without the needed interfaces and once on nullptr. Both
// must give the empty answer rather than an error, so callers need not test the data set first.
TEST_F(KivDSHelpers, EachHelperIsSilentWithoutItsInterface)
{
    const std::vector<SilentCase> cases = {
        {"GetParamValue", [](TDataSet *d) { return GetParamValue(d, u"A"_s).isNull(); }},
        {"GetParamValueByIndex", [](TDataSet *d) { return GetParamValueByIndex(d, 0).isNull(); }},
        {"GetParamTextByIndex", [](TDataSet *d) { return GetParamTextByIndex(d, 0).isEmpty(); }},
        {"ParamCountOf", [](TDataSet *d) { return ParamCountOf(d) == 0; }},
        {"SetParamValue",
            [](TDataSet *d) {
                SetParamValue(d, u"A"_s, 1, ftUnknown);
                SetParamValueByIndex(d, 0, 1, ftUnknown);
                return true;
            }},
        {"GetQuerySQL", [](TDataSet *d) { return GetQuerySQL(d).isEmpty(); }},
        {"SetQuerySQL and ExecQuerySQL",
            [](TDataSet *d) {
                SetQuerySQL(d, u"SELECT 1"_s);
                ExecQuerySQL(d);
                return GetQuerySQL(d).isEmpty();
            }},
        {"select procedure texts",
            [](TDataSet *d) {
                SetSelectProcName(d, u"f"_s);
                SetSelectProcParams(d, u":A"_s);
                SetSelectProcData(d, u"f :A"_s);
                SetProcParamsOf(d, u":A"_s);
                return GetSelectProcName(d).isEmpty() && GetSelectProcParams(d).isEmpty()
                    && GetSelectProcData(d).isEmpty() && GetSelectProcParamsOf(d).isEmpty();
            }},
        {"list id",
            [](TDataSet *d) {
                SetDataSetListID(d, u"GOODS"_s);
                return GetDataSetListID(d).isEmpty();
            }},
        {"list caption", [](TDataSet *d) { return GetListCaptionOf(d).isEmpty(); }},
        {"data-set hooks",
            [](TDataSet *d) {
                RefreshDataSet(d);
                RememberDataSetKey(d);
                ClearDataSetCaches(d);
                return true;
            }},
        {"LocateLookup",
            [](TDataSet *d) {
                // A lookup that finds no interface must return false and also leave the caller's
                // field name as it was.
                QString fields = u"ID"_s;
                Variant values = 1;
                return !LocateLookup(d, fields, values, {}) && fields == u"ID"_s;
            }},
        {"transaction scopes",
            [](TDataSet *d) {
                EndTransactionScope(d);
                CancelTransactionScope(d);
                return true;
            }},
        {"factory",
            [](TDataSet *d) {
                // This fixture installs no data set factory, so the shortcuts have nothing to ask
                // and return null even when given a real owner.
                return !NewQueryDataSet(d) && !NewSelectProcDataSet(d) && !NewProcListDataSet(d);
            }},
    };
    TDataSet *plain = makeDataSet(u"Plain"_s);
    for (const SilentCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.answersEmpty(plain));
        EXPECT_TRUE(c.answersEmpty(nullptr)) << "nil data set";
    }
    EXPECT_EQ(DataSetOf(nullptr), nullptr);
    EXPECT_EQ(CreateProcList(nullptr, u"L"_s, u"GOODS"_s, {}, {}, nullptr), nullptr);
    EXPECT_EQ(CreateProcListFor(nullptr, u"L"_s, u"GOODS"_s, {}, {}, nullptr), nullptr);
}

TEST_F(KivDSHelpers, ParametersAreReadAndWrittenByNameAndIndex)
{
    probe->SetName(u"Orders"_s);
    probe->SetSQLText(u"SELECT :A, :B"_s);
    TParams *params = probe->Params();
    // Only A gets a value. B stays Null so that the text read at index 1 shows how a Null turns
    // into an empty string.
    params->ParamByName(u"A"_s)->SetAsString(u"first"_s);
    EXPECT_EQ(ParamCountOf(probe.get()), 2);
    EXPECT_EQ(GetParamValue(probe.get(), u"a"_s), Variant(u"first"_s));
    EXPECT_EQ(GetParamTextByIndex(probe.get(), 0), u"first"_s);
    EXPECT_EQ(GetParamTextByIndex(probe.get(), 1), u""_s) << "a Null reads as empty";
    // With two parameters the valid indexes are 0 and 1. Reading at 2 or -1 quietly gives Null,
    // whereas reading an unknown name raises an error that begins with the data set's name.
    EXPECT_TRUE(GetParamValueByIndex(probe.get(), 2).isNull());
    EXPECT_TRUE(GetParamValueByIndex(probe.get(), -1).isNull());
    EXPECT_EQ(messageOf([&] { GetParamValue(probe.get(), u"C"_s); }),
        u"Orders: Parameter \"C\" not found"_s);

    // ftUnknown leaves the type to the value: 7 is an integer, so the untyped B becomes ftInteger.
    SetParamValueByIndex(probe.get(), 1, 7, ftUnknown);
    EXPECT_EQ(params->Items(1)->DataType(), ftInteger);
    EXPECT_EQ(params->Items(1)->Value(), Variant(7));
}

// Follows one parameter through three writes. With ftUnknown the value 42 turns a string parameter
// into ftInteger; a Null then carries no type, so ftInteger stays; an explicit ftString finally
// wins although the value 5 is an integer.
TEST_F(KivDSHelpers, SetParamValueWithTypeZeroSwitchesAStringParameterToInteger)
{
    probe->SetSQLText(u"SELECT :A"_s);
    TParam *a = probe->Params()->ParamByName(u"A"_s);
    a->SetAsString(u"text"_s);
    SetParamValue(probe.get(), u"A"_s, 42, ftUnknown);
    EXPECT_EQ(a->DataType(), ftInteger);
    EXPECT_EQ(a->Value(), Variant(42));
    SetParamValue(probe.get(), u"A"_s, Variant::null(), ftUnknown);
    EXPECT_EQ(a->DataType(), ftInteger) << "a Null tells no type";
    SetParamValue(probe.get(), u"A"_s, 5, ftString);
    EXPECT_EQ(a->DataType(), ftString) << "the code given wins over the value";
}

// Writing is stricter than reading: a bad index raises here, while GetParamValueByIndex answers
// Null for it. The message names the data set, the index asked for and the number of parameters.
TEST_F(KivDSHelpers, AnUnknownParameterOrIndexSetsNothingAndSaysWhich)
{
    probe->SetName(u"Orders"_s);
    probe->SetSQLText(u"SELECT :A, :B"_s);
    TParams *params = probe->Params();
    EXPECT_EQ(messageOf([&] { SetParamValue(probe.get(), u"C"_s, 1, ftUnknown); }),
        u"Orders: Parameter \"C\" not found"_s);
    // The first index past the end and the first below the start.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(messageOf([&] { SetParamValueByIndex(probe.get(), index, 1, ftUnknown); }),
            u"Orders: Параметр с номером %1 не найден (всего параметров: 2)"_s.arg(index));
    }
    // A failed write must leave no trace, neither a value nor a type, on the parameters that do
    // exist.
    for (int i = 0; i < params->Count(); ++i) {
        EXPECT_TRUE(params->Items(i)->Value().isNull());
        EXPECT_EQ(params->Items(i)->DataType(), ftUnknown);
    }
}

TEST_F(KivDSHelpers, TheDataSetHooksGoThroughItsInterfaces)
{
    // Refreshing a closed data set does nothing. The counter is therefore still 0 here and reaches
    // 1 only with the second call, after Open.
    RefreshDataSet(probe.get());
    EXPECT_EQ(probe->requeries, 0) << "closed";
    probe->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
    probe->Open();
    RefreshDataSet(probe.get());
    RememberDataSetKey(probe.get());
    ClearDataSetCaches(probe.get());
    EXPECT_EQ(probe->requeries, 1);
    EXPECT_EQ(probe->remembered, 1);
    EXPECT_EQ(probe->cleared, 1);

    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(probe.get());
    EXPECT_EQ(DataSetOf(source), probe.get());

    SetQuerySQL(probe.get(), u"SELECT :X"_s);
    EXPECT_EQ(GetQuerySQL(probe.get()), u"SELECT :X"_s);
}

// SetSelectProcData splits its text at the first blank into name and parameters, whereas
// SetSelectProcName takes its argument whole, blank included. GetSelectProcData joins the two
// parts again with one blank, so the name "g h" and the parameters ":C" read back as "g h :C".
TEST_F(KivDSHelpers, TheSelectProcedureTextsGoThroughTheExecutor)
{
    TDataSet *exec = probe.get();
    SetSelectProcData(exec, u"dbo.f :A, :B"_s);
    EXPECT_EQ(GetSelectProcName(exec), u"dbo.f"_s);
    EXPECT_EQ(GetSelectProcParams(exec), u":A, :B"_s);
    SetSelectProcName(exec, u"g h"_s);
    EXPECT_EQ(GetSelectProcName(exec), u"g h"_s) << "the name is passed whole";
    SetProcParamsOf(exec, u":C"_s);
    EXPECT_EQ(GetSelectProcParamsOf(exec), u":C"_s);
    EXPECT_EQ(GetSelectProcData(exec), u"g h :C"_s);
}

TEST_F(KivDSHelpers, TheListIDIsTheBoundListsName)
{
    OwnedPtr<TKIVAliasList> program {AliasListOf(nullptr)};
    OwnedPtr<TDBDescList> descs {TDBDescList::Create()};
    auto *list = static_cast<TDBListDesc *>(descs->ForceItem(u"GOODS"_s));
    // The list id is not set anywhere in this test; it comes from the name of the descriptor bound
    // to the probe's list control.
    probe->ListControl()->SetDesc(list);
    EXPECT_EQ(GetDataSetListID(probe.get()), u"GOODS"_s);
    // Reset by hand instead of at the end of the scope, so that ClearAliasLists runs after all
    // three are gone. The probe goes first, while the descriptor its control is bound to still
    // exists.
    probe.reset();
    descs.reset();
    program.reset();
    ClearAliasLists();
}

// One text and its expected parts. The params are compared even when hasParams is false, so a text
// without parameters must also leave them empty.
struct SplitCase
{
    const char *name;
    QString text;
    QString procName;
    QString params;
    bool hasParams;
};

// Each line break counts as one blank, and only the blanks before the first parameter are dropped.
// In "EXEC f\r\n  :A,\r\n :B" the second break becomes a blank and joins the blank already before
// :B, which gives ":A,  :B" with two. EXEC is removed only as a whole word, in either case, so
// EXECUTE_LOG stays a name.
TEST_F(KivDSHelpers, SplitExecTextSeparatesNameAndParameters)
{
    const std::vector<SplitCase> cases = {
        {"schema-qualified", u"EXEC dbo.f :A, :B"_s, u"dbo.f"_s, u":A, :B"_s, true},
        {"lower-case exec without parameters", u"exec f"_s, u"f"_s, {}, false},
        {"line breaks inside", u"EXEC f\r\n  :A,\r\n :B"_s, u"f"_s, u":A,  :B"_s, true},
        {"leading blanks and line breaks", u"\r\n  EXEC  sch.proc_x :ID"_s, u"sch.proc_x"_s,
            u":ID"_s, true},
        {"no EXEC word keeps the first characters", u"dbo.f :A"_s, u"dbo.f"_s, u":A"_s, true},
        {"a word beginning with EXEC is a name", u"EXECUTE_LOG :A"_s, u"EXECUTE_LOG"_s, u":A"_s,
            true},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a part the function fails to set cannot pass with the
        // previous case's value.
        QString procName;
        QString params;
        EXPECT_EQ(SplitExecText(c.text, procName, params), c.hasParams);
        EXPECT_EQ(procName, c.procName);
        EXPECT_EQ(params, c.params);
    }
}

struct FitCase
{
    const char *name;
    QString text;
    QString fitted;
};

// Regression: the first five characters were dropped from every text, so "COMMIT" became a call
// of "T", and only the lower-case "select * from " escaped the rewrite.
const std::vector<FitCase> &pgFitCases()
{
    // Built on the first call and then shared by two tests, so it is returned as const; a test
    // that needs more cases adds them to a copy.
    static const std::vector<FitCase> cases = {
        {"EXEC with two arguments", u"EXEC s.f :A, :B"_s, u"select * from s.f(:A, :B)"_s},
        {"lower-case exec", u"exec f :A"_s, u"select * from f(:A)"_s},
        {"line breaks inside", u"EXEC f\r\n:A,\n:B"_s, u"select * from f(:A, :B)"_s},
        {"COMMIT", u"COMMIT"_s, u"COMMIT"_s},
        {"upper-case select", u"SELECT * FROM f()"_s, u"SELECT * FROM f()"_s},
        {"lower-case select", u"select * from f(1)"_s, u"select * from f(1)"_s},
        {"UPDATE statement", u"UPDATE LISTS SET X = 1 WHERE ID = :ID"_s,
            u"UPDATE LISTS SET X = 1 WHERE ID = :ID"_s},
        {"empty", QString(), QString()},
    };
    return cases;
}

// On PostgreSQL a leading EXEC turns into a select from the function, with the parameters in
// parentheses: "exec f :A" gives "select * from f(:A)". A text that does not start with EXEC
// passes through unchanged, as does each text on the other server kinds.
TEST_F(KivDSHelpers, FitExecTextToServerRewritesOnlyExecTextsOnPostgreSQL)
{
    SetServerKind(TDatabaseKind::PostgreSQL);
    std::vector<FitCase> cases = pgFitCases();
    // Added to the copy and not to the shared table, because the ExecQuerySQL test reads that
    // table too and expects text after a semicolon to stay.
    cases.push_back(
        {"second statement dropped", u"EXEC f :A; EXEC g :B"_s, u"select * from f(:A)"_s});
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitExecTextToServer(c.text), c.fitted);
    }
    for (TDatabaseKind kind : {TDatabaseKind::Other, TDatabaseKind::Oracle}) {
        SetServerKind(kind);
        EXPECT_EQ(FitExecTextToServer(u"EXEC f :A"_s), u"EXEC f :A"_s);
    }
}

// A text, the server kind it is run for, and the one text that must reach execution.
struct ExecCase
{
    const char *name;
    TDatabaseKind server;
    QString text;
    QString executed;
};

// TDatabaseKind::Other takes the SQL Server path here, where a bare statement is wrapped in BEGIN
// TRAN and COMMIT TRAN and one already wrapped is not wrapped twice. Oracle gets its text
// untouched, and PostgreSQL gets the same rewriting as FitExecTextToServer for the shared cases.
TEST_F(KivDSHelpers, ExecQuerySQLFitsTheTextThenPreparesAndExecutes)
{
    std::vector<ExecCase> cases = {
        {"SQL Server wraps in a transaction", TDatabaseKind::Other, u"UPDATE T SET X = 1"_s,
            u"BEGIN TRAN UPDATE T SET X = 1 COMMIT TRAN"_s},
        {"SQL Server keeps a wrapped text", TDatabaseKind::Other,
            u"BEGIN TRAN UPDATE T SET X = 1 COMMIT TRAN"_s,
            u"BEGIN TRAN UPDATE T SET X = 1 COMMIT TRAN"_s},
        {"Oracle keeps the text", TDatabaseKind::Oracle, u"EXEC f :A"_s, u"EXEC f :A"_s},
        {"PostgreSQL keeps what follows \"; EXEC\"", TDatabaseKind::PostgreSQL,
            u"EXEC f :A; EXEC g"_s, u"select * from f(:A; EXEC g)"_s},
    };
    // Reuses the PostgreSQL table so that both functions are held to the same results. The empty
    // text is left out, since the loop below expects one executed text for each case.
    for (const FitCase &c : pgFitCases())
        if (!c.text.isEmpty())
            cases.push_back({c.name, TDatabaseKind::PostgreSQL, c.text, c.fitted});
    for (const ExecCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetServerKind(c.server);
        // A fresh probe for each case, so the list of executed texts and the prepare count start
        // empty and must end with exactly one entry and 1.
        OwnedPtr<TProcProbe> query {TProcProbe::Create(nullptr)};
        query->SetSQLText(c.text);
        ExecQuerySQL(query.get());
        EXPECT_EQ(query->executed, QStringList {c.executed});
        EXPECT_EQ(query->prepared, 1);
    }
}

// Documents are written to files of a temporary folder and read back through a blob field.
class KivDocuments : public DataLayerTest
{
protected:
    // Append puts the data set into insert state, which a field needs before it accepts a value.
    // The record is never posted; the tests work on the blob of this one pending row.
    KivDocuments()
    {
        documents = TProbeDataSetWithBlob();
        documents->Append();
    }

    datatest::TProbeDataSet *TProbeDataSetWithBlob()
    {
        datatest::TProbeDataSet *dataSet = datatest::TProbeDataSet::Create(owner());
        dataSet->FieldDefs()->Add(u"DOC"_s, ftBlob, 0);
        dataSet->Open();
        return dataSet;
    }
    // The cast relies on DOC being defined as ftBlob in TProbeDataSetWithBlob.
    TBlobField *blob() { return static_cast<TBlobField *>(documents->FieldByName(u"DOC"_s)); }
    // Creates or overwrites the file, so the round trip test can use one name for all its cases.
    // The QFile closes when the method returns, so the bytes are flushed before a caller reads the
    // path. EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a
    // value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Removes itself and the files in it when the fixture is destroyed.
    QTemporaryDir folder;
    datatest::TProbeDataSet *documents = nullptr;
};

// Reseeds on each call, so equal sizes give equal bytes. Random bytes hardly compress, which makes
// the compressed stream about as long as the file or longer.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    setRandomSeed(20261215);
    for (char &byte : bytes)
        byte = char(Random(256));
    return bytes;
}

QByteArray longText(qsizetype size)
{
    const QByteArray line = QStringLiteral("Строка документа № %1, ёлка и ель.\n").toUtf8();
    QByteArray text;
    text.reserve(size);
    for (int n = 0; text.size() < size; ++n)
        text += line;
    // The cut falls at a byte count and may split a two-byte Cyrillic letter. The result is
    // exactly size bytes long but need not be valid UTF-8, so compare it as bytes and not as text.
    text.truncate(size);
    return text;
}

struct DocumentCase
{
    const char *name;
    QByteArray content;
};

// Regression: the compressed bytes went into a buffer of the file's size, so small and
// incompressible files lost their end.
TEST_F(KivDocuments, EveryFileRoundTripsThroughABlob)
{
    // The sizes cover both directions of compression. A zlib stream carries a two-byte header and
    // a four-byte checksum, so a 1-byte file grows when compressed and random data does not
    // shrink, while the repeated lines of the 10 MiB text shrink a great deal. The empty file must
    // load successfully and read back as empty.
    const std::vector<DocumentCase> cases = {
        {"1-byte file", QByteArray("x")},
        {"64 KiB of random bytes", randomBytes(64 * 1024)},
        {"10 MiB text", longText(10 * 1024 * 1024)},
        {"empty file", QByteArray()},
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(u"doc.bin"_s, c.content);
        ASSERT_TRUE(LoadBlobFromFile(path, blob()));
        EXPECT_EQ(zlibDecompress(blob()->bytesValue()), c.content) << "a bare zlib stream";
        EXPECT_EQ(CompressedBlobToString(blob()), c.content);
    }
}

TEST_F(KivDocuments, TheCompressedStreamStartsAtItsBeginning)
{
    const QByteArray content = longText(5000);
    const QString path = write(u"doc.txt"_s, content);
    std::unique_ptr<TMemoryStream> stream = LoadCompressedFile(path);
    ASSERT_NE(stream, nullptr);
    // A caller that copies from the current position would get nothing if the stream were left at
    // its end after writing.
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->bytes(), zlibCompress(content));
    // The expected size is that of the file itself, 5000 bytes here, not that of the compressed
    // stream.
    EXPECT_NE(LoadCompressedFile(path, content.size()), nullptr);
}

// "content" is 7 bytes long, so 6 and 8 miss it by one on either side. A wrong size is an ordinary
// negative answer, null or false, while a file that cannot be opened raises EFOpenError.
TEST_F(KivDocuments, ADifferentSizeGivesNothingAndAMissingFileRaises)
{
    const QString path = write(u"doc.txt"_s, QByteArray("content"));
    EXPECT_EQ(LoadCompressedFile(path, 6), nullptr);
    // Stored beforehand so that an untouched blob can be told from one that was cleared or
    // overwritten.
    blob()->setBytesValue(QByteArray("kept"));
    EXPECT_FALSE(LoadBlobFromFile(path, blob(), 8));
    EXPECT_EQ(blob()->bytesValue(), QByteArray("kept")) << "nothing stored";
    EXPECT_THROW(LoadCompressedFile(folder.filePath(u"missing.txt"_s)), EFOpenError);
}

TEST_F(KivDocuments, BytesThatDoNotDecompressComeBackAsTheyAre)
{
    const QByteArray compressed = zlibCompress(longText(4000));
    // The first case is no zlib stream at all. Cutting 4 bytes removes just the closing checksum,
    // and cutting at half loses content too. In all three the stored bytes must come back whole,
    // never the part that could be decompressed.
    const std::vector<DocumentCase> cases = {
        {"plain text", QStringLiteral("Обычный текст без сжатия").toUtf8()},
        {"truncated stream", compressed.left(compressed.size() - 4)},
        {"stream cut in the middle", compressed.left(compressed.size() / 2)},
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        blob()->setBytesValue(c.content);
        EXPECT_EQ(CompressedBlobToString(blob()), c.content);
    }
    // A cleared field gives an empty array, the same answer as for a stored empty file.
    blob()->Clear();
    EXPECT_EQ(CompressedBlobToString(blob()), QByteArray());
}

// The text mixes letters with Ё, ё and №, which sit apart from the main alphabet in both code
// pages: Ё is A8 in 1251 and F0 in 866, № is B9 and FC. Comparing dos with windows rules out a
// conversion that changes nothing, which the round trip alone would let through.
TEST(KivDSTexts, CodePagesRoundTripCyrillicWithNumeroAndYo)
{
    const QString text = u"Ёлка №5: ёж, Щука и ЪЫЬ"_s;
    const AnsiString windows = toAnsi(text);
    const AnsiString dos = CP1251ToCP866(windows);
    EXPECT_EQ(fromCodePage(dos, CodePage::Dos866), text);
    EXPECT_NE(dos, windows);
    EXPECT_EQ(CP866ToCP1251(dos), windows);
}

// The empty string gives the well-known MD5 of no bytes. The Cyrillic text makes the encoding
// count, since its bytes in code page 1251 would give another digest.
TEST(KivDSTexts, MD5HexOfDigestsTheUtf8Bytes)
{
    EXPECT_EQ(MD5HexOf(QString()), u"d41d8cd98f00b204e9800998ecf8427e"_s);
    // md5 of the UTF-8 bytes of the text, as any MD5 tool gives it.
    EXPECT_EQ(MD5HexOf(u"Привет, мир"_s), u"464899b4b50fc966ad2753ca039e7378"_s);
}

} // namespace dshelpers_test
} // namespace kiv
