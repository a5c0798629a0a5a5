/*
 * Checks how scripts are taken from stored data, in two ways. TScriptDataSet looks scripts up by
 * name in a table with ROOTID and SCRIPT fields; TKIVCustomScript::LoadSource takes the text or
 * component stream of a single field. The lookup tests hand over a closed table, so the first
 * lookup has to open it, and the table's open or closed state then decides whether it is read
 * again. The last test also executes a script loaded from a blob, with and without a parent.
 */
#include "compbuild_fixture.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamstring.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "script/hosting/tkivmemorystream.h"
#include "script/hosting/tscriptdataset.h"

namespace kiv::hostingtest {
namespace {

// A stored table in memory: the in-memory set drops its rows on Close, so this one puts its
// table's rows back every time it opens, as a query would.
class TScriptTable : public TMemDataSet
{
    KIV_CLASS(TScriptTable, TMemDataSet)

public:
    std::vector<std::pair<QString, QString>> rows;

    // Writes to the open set only and leaves the rows member alone, so a row added by a test this
    // way is gone after the next Close.
    void add(const QString &name, const QString &text)
    {
        Append();
        FieldByName(u"ROOTID"_s)->SetAsString(name);
        FieldByName(u"SCRIPT"_s)->SetAsString(text);
        Post();
    }

protected:
    using TMemDataSet::TMemDataSet;
    void DoAfterOpen() override
    {
        // add() needs the SCRIPT field, so a table made without one opens empty.
        if (FindField(u"SCRIPT"_s))
            for (const auto &[name, text] : rows)
                add(name, text);
        TMemDataSet::DoAfterOpen();
    }
};

class ScriptSource : public HostingTest
{
protected:
    // A closed table of the fields with the rows (name, text).
    TScriptTable *source(const QStringList &fields, std::vector<std::pair<QString, QString>> rows)
    {
        TScriptTable *data = TScriptTable::Create(owner());
        // Only field definitions are made here. SCRIPT becomes a memo of size 0, any other field a
        // string of size 40.
        for (const QString &field : fields)
            data->FieldDefs()->Add(
                field, field == u"SCRIPT"_s ? ftMemo : ftString, field == u"SCRIPT"_s ? 0 : 40);
        data->rows = std::move(rows);
        return data;
    }
};

TEST_F(ScriptSource, ReadsOnceWhileOpenAndAgainAfterAClose)
{
    TScriptTable *data = source({u"ROOTID"_s, u"SCRIPT"_s},
        {{u"Главная"_s, u".Form\r\nNumber = 1"_s}, {u"Other"_s, u"x"_s}});
    const OwnedPtr<TScriptDataSet> scripts(TScriptDataSet::Create(data));
    // Creating the script set must not open the table; the lookup that follows does.
    EXPECT_FALSE(data->Active());
    // The row is stored as "Главная", so this also checks that case is ignored for Cyrillic names.
    TStrings *found = scripts->FindScript(u"ГЛАВНАЯ"_s);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Count(), 2);
    EXPECT_EQ(found->Get(1), u"Number = 1"_s);
    EXPECT_EQ(scripts->ScriptText(u"главная"_s), found->Text());
    EXPECT_EQ(scripts->ScriptCount(), 2);
    EXPECT_TRUE(data->Active());

    // Rows added while open are not seen: an open set is not read again.
    data->add(u"Later"_s, u"y"_s);
    // The two calls report an unknown name differently: FindScript with null, ScriptText with an
    // empty string.
    EXPECT_EQ(scripts->FindScript(u"Later"_s), nullptr);
    EXPECT_EQ(scripts->ScriptText(u"Later"_s), QString());

    // Closed, it is read again from the table as it is now.
    data->Close();
    data->rows = {{u"Later"_s, u"y"_s}};
    ASSERT_NE(scripts->FindScript(u"later"_s), nullptr);
    // The count falls from 2 to 1, so a new reading replaces the earlier scripts instead of adding
    // to them.
    EXPECT_EQ(scripts->ScriptCount(), 1);
    EXPECT_EQ(scripts->FindScript(u"Главная"_s), nullptr);
}

TEST_F(ScriptSource, MissingFieldsOrAFreedDataSetGiveNoScripts)
{
    TScriptTable *noScript = source({u"ROOTID"_s}, {});
    const OwnedPtr<TScriptDataSet> first(TScriptDataSet::Create(noScript));
    EXPECT_EQ(first->FindScript(u"A"_s), nullptr);
    EXPECT_EQ(first->ScriptCount(), 0);

    TScriptTable *data = source({u"ROOTID"_s, u"SCRIPT"_s}, {{u"A"_s, u"x"_s}});
    const OwnedPtr<TScriptDataSet> second(TScriptDataSet::Create(data));
    // The table goes before it was ever read. The script set must notice, or the lookup below
    // would use a dead pointer.
    data->Free();
    EXPECT_EQ(second->DataSet(), nullptr);
    EXPECT_EQ(second->FindScript(u"A"_s), nullptr);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScriptSource, ScriptsComeFromMemoStringListAndBlobSources)
{
    TMemDataSet *data = TMemDataSet::Create(owner());
    data->FieldDefs()->Add(u"M"_s, ftMemo, 0);
    data->FieldDefs()->Add(u"S"_s, ftString, 80);
    data->FieldDefs()->Add(u"B"_s, ftBlob, 0);
    data->CreateDataSet();
    data->Append();
    data->FieldByName(u"M"_s)->SetAsString(u".Box\r\nNumber = 4"_s);
    // This text breaks its lines with a bare LF, the memo above with CRLF; both must come out as
    // two lines.
    data->FieldByName(u"S"_s)->SetAsString(u"!Dlg\nText = 'z'"_s);
    TStringStream text(u"object Box: TScriptTestBox\r\n  Number = 9\r\nend\r\n"_s);
    TMemoryStream binary;
    ObjectTextToBinary(&text, &binary);
    // The conversion leaves the stream at its end, so it is rewound before the field is loaded.
    binary.SetPosition(0);
    static_cast<TBlobField *>(data->FieldByName(u"B"_s))->LoadFromStream(&binary);
    data->Post();

    TKIVCustomScript *memo = TKIVCustomScript::Create(app);
    const OwnedPtr<TKIVCustomScript> ownMemo(memo);
    memo->LoadSource(data->FieldByName(u"M"_s));
    EXPECT_EQ(dumpScript(memo), QStringList {u"0:.;;Box;;;Number = 4;;;0"_s});

    const OwnedPtr<TKIVCustomScript> str(TKIVCustomScript::Create(app));
    str->LoadSource(data->FieldByName(u"S"_s));
    EXPECT_EQ(dumpScript(str.get()), QStringList {u"0:!;;Dlg;;;Text = 'z';;;0"_s});

    const OwnedPtr<TKIVCustomScript> blob(TKIVCustomScript::Create(app));
    blob->LoadSource(data->FieldByName(u"B"_s));
    // The single item has no name, class or text, because the content is held in the item's
    // stream. ASSERT is used since the next line reaches into that item.
    ASSERT_EQ(dumpScript(blob.get()), QStringList {u"0:.;;;;;;;;0"_s});
    auto *stream = dynamic_cast<TKIVMemoryStream *>(blob->Desc(0)->Item(0)->Stream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->bytes(), binary.bytes());

    // The blob's stream is read into the parent when the script runs.
    TScriptTestBox *box = TScriptTestBox::Create(owner());
    // The stream names its object "Box". A different name here shows that the run sets the
    // properties but does not rename an existing parent.
    box->SetName(u"Kept"_s);
    blob->Execute(box);
    EXPECT_EQ(box->m_number, 9);
    EXPECT_EQ(box->Name(), u"Kept"_s);
    EXPECT_FALSE(ScriptBuild().ErrorFlag);

    // Without a parent it makes the box it describes, owned by the application.
    EXPECT_EQ(app->FindComponent(u"Box"_s), nullptr);
    // This is the second run of the same script, so the first must not have used up its stream.
    blob->Execute(nullptr);
    auto *made = dynamic_cast<TScriptTestBox *>(app->FindComponent(u"Box"_s));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_number, 9);
    EXPECT_FALSE(ScriptBuild().ErrorFlag);
}

} // namespace
} // namespace kiv::hostingtest
