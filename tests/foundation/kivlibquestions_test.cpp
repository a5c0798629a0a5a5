/*
 * Checks the yes/no question and the recomputing of lookup fields after a key field changes. The
 * question test scripts the answers, then inspects the request that the presenter received and the
 * log. The lookup tests build a set of titles and a one-record master, switch automatic
 * calculation off, and call RecalcDependentLookups by hand. Work is measured as a difference in
 * the lookup counter, so lookups made while the data is being set up do not count.
 */
#include "dbfixture.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "logfixture.h"
#include "platform/db/tstringfield.h"
#include "support/answeringpresenter.h"

#include <array>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The question is answered by a scripted presenter while a log in a temporary folder listens.
class ConfirmYesNoTest : public LogFixture
{
protected:
    AnsweringPresenter m_presenter;
    // Declared after m_presenter, so it is built from a live presenter and destroyed before it.
    ScopedMessagePresenter m_scopedPresenter {m_presenter};
};

TEST_F(ConfirmYesNoTest, answersTrueOnlyForYesAndWritesNoLogRecord)
{
    struct Row
    {
        const char *name;
        int answer;
        bool confirmed;
    };
    const Row rows[] = {
        {"yes", mrYes, true},
        {"no", mrNo, false},
        {"closedWithoutAButton", mrCancel, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's request, so that the size and first() below speak of this row
        // alone.
        m_presenter.requests.clear();
        m_presenter.addAnswer(row.answer);
        EXPECT_EQ(ConfirmYesNo(u"Удалить документ?"_s), row.confirmed);
        // An ASSERT rather than an EXPECT, because first() needs a list that is not empty.
        ASSERT_EQ(m_presenter.requests.size(), 1);
        const AnsweringPresenter::Request &asked = m_presenter.requests.first();
        EXPECT_TRUE(asked.dialog());
        EXPECT_EQ(asked.text, u"Удалить документ?"_s);
        EXPECT_EQ(asked.type, mtConfirmation);
        EXPECT_EQ(asked.buttons, (TMsgDlgButtons {mbYes, mbNo}));
    }
    EXPECT_EQ(logText(), QString());
    // The same question asked through the logged dialog does reach this log.
    m_presenter.addAnswer(mrYes);
    AskYesNoDialog(u"Удалить документ?"_s);
    // One record here shows that the log was listening, so the empty text checked above means
    // silence and not a log that was never attached.
    EXPECT_EQ(logLines().size(), 1);
}

// Lookup fields keyed on "A", "B;C" and "a;B" over a lookup set that counts its lookups. The
// master does not calculate on its own (AutoCalcFields off), so a key change leaves the lookup
// values as they were until someone recomputes them.
class TCountingLookupSet : public TMemDataSet
{
    KIV_CLASS(TCountingLookupSet, TMemDataSet)

public:
    int lookups = 0;
    Variant Lookup(
        const QString &keyFields, const Variant &keyValues, const QString &resultFields) override
    {
        // Counted before the search, so a lookup that finds no row counts too.
        ++lookups;
        return TMemDataSet::Lookup(keyFields, keyValues, resultFields);
    }

protected:
    using TMemDataSet::TMemDataSet;
};

class DependentLookups : public dbfixture::DataSetTest
{
protected:
    void SetUp() override
    {
        m_titles = TCountingLookupSet::Create(owner());
        for (const char *name : {"K1", "K2", "TITLE"})
            m_titles->FieldDefs()->Add(QString::fromUtf8(name), ftString, 20);
        m_titles->Open();
        // Key 1 and key 5 each stand in two rows. A lookup by K1 alone gives the title of the
        // earlier row, while K1 and K2 together pick one exact row.
        for (const auto &[k1, k2, title] : std::initializer_list<std::array<QString, 3>> {
                 {u"1"_s, u"9"_s, u"один"_s},
                 {u"2"_s, u"3"_s, u"два-три"_s},
                 {u"1"_s, u"2"_s, u"один-два"_s},
                 {u"5"_s, u"7"_s, u"пять"_s},
                 {u"5"_s, u"2"_s, u"пять-два"_s},
             })
            m_titles->AppendRecord({k1, k2, title});

        m_master = TMemDataSet::Create(owner());
        for (const char *name : {"A", "B", "C"})
            addField(QString::fromUtf8(name), fkData);
        m_byA = addLookup(u"L1"_s, u"A"_s, u"K1"_s);
        m_byBC = addLookup(u"L2"_s, u"B;C"_s, u"K1;K2"_s);
        // The lower-case "a" stands for field A, so key names have to be matched without regard to
        // case.
        m_byAB = addLookup(u"L3"_s, u"a;B"_s, u"K1;K2"_s);
        m_master->Open();
        m_master->AppendRecord({u"1"_s, u"2"_s, u"3"_s});
        // Switched off only after the record is in, so the lookups already hold its values. For
        // the record 1, 2, 3 they are: key 1 gives "один", keys 2;3 give "два-три" and keys 1;2
        // give "один-два", the three texts of kOriginal.
        m_master->SetAutoCalcFields(false);
    }

    TField *addField(const QString &name, TFieldKind kind)
    {
        TField *field = TStringField::Create(owner());
        field->SetFieldName(name);
        field->SetSize(20);
        field->SetFieldKind(kind);
        field->SetDataSet(m_master);
        return field;
    }
    TField *addLookup(const QString &name, const QString &keys, const QString &lookupKeys)
    {
        TField *field = addField(name, fkLookup);
        field->SetLookupDataSet(m_titles);
        field->SetKeyFields(keys);
        field->SetLookupKeyFields(lookupKeys);
        field->SetLookupResultField(u"TITLE"_s);
        return field;
    }
    QStringList lookupValues() const
    {
        return {m_byA->AsString(), m_byBC->AsString(), m_byAB->AsString()};
    }
    // Edits the master's field while the lookups keep the values of the record as it was.
    void editField(const QString &name, const QString &value)
    {
        m_master->Edit();
        // Checked both before and after the write: neither entering the edit state nor setting the
        // key may refresh a lookup, or the tests could not tell what RecalcDependentLookups did.
        EXPECT_EQ(lookupValues(), kOriginal);
        m_master->FieldByName(name)->SetAsString(value);
        EXPECT_EQ(lookupValues(), kOriginal);
    }
    // The second lookup would find a new title if it were taken again.
    void retitleTwoThree()
    {
        ASSERT_TRUE(m_titles->Locate(u"K1;K2"_s, VarArrayOf({u"2"_s, u"3"_s}), {}));
        m_titles->Edit();
        m_titles->FieldByName(u"TITLE"_s)->SetAsString(u"два-три новое"_s);
        m_titles->Post();
    }

    const QStringList kOriginal {u"один"_s, u"два-три"_s, u"один-два"_s};
    TCountingLookupSet *m_titles = nullptr;
    TMemDataSet *m_master = nullptr;
    TField *m_byA = nullptr;
    TField *m_byBC = nullptr;
    TField *m_byAB = nullptr;
};

TEST_F(DependentLookups, aKeyChangeRecomputesExactlyTheLookupsKeyedOnIt)
{
    editField(u"A"_s, u"5"_s);
    retitleTwoThree();
    const int before = m_titles->lookups;
    RecalcDependentLookups(m_master->FieldByName(u"A"_s));
    EXPECT_EQ(m_titles->lookups - before, 2);
    // With A set to 5, the first lookup searches for 5 and the third for 5;2, which makes the two
    // lookups counted above. The second is not keyed on A and keeps its old title, although a
    // fresh lookup would now return the new one.
    EXPECT_EQ(lookupValues(), (QStringList {u"пять"_s, u"два-три"_s, u"пять-два"_s}));
}

TEST_F(DependentLookups, onlyAFieldNamedInTheKeysCounts)
{
    editField(u"C"_s, u"7"_s);
    const int before = m_titles->lookups;
    RecalcDependentLookups(nullptr);
    // A lookup field is not a key of another lookup here, so passing it does as little as passing
    // null.
    RecalcDependentLookups(m_byA);
    EXPECT_EQ(m_titles->lookups, before);
    EXPECT_EQ(lookupValues(), kOriginal);
    RecalcDependentLookups(m_master->FieldByName(u"C"_s));
    EXPECT_EQ(m_titles->lookups - before, 1);
    // C is a key of the second lookup only. Its keys are now 2;7, which match no row, so the value
    // becomes empty instead of keeping the old title.
    EXPECT_EQ(lookupValues(), (QStringList {u"один"_s, QString(), u"один-два"_s}));
}

TEST_F(DependentLookups, theLinksHearEachRecomputedField)
{
    struct FieldLink : TDataLink
    {
        QList<TField *> heard;
        void RecordChanged(TField *field) override { heard << field; }
    } link;
    link.SetDataSource(makeSource(m_master));
    RecalcDependentLookups(m_master->FieldByName(u"B"_s));
    // B is named in the keys of the second and third lookups. The exact list also fixes the order
    // and rules out further notices, for B itself or for the whole record.
    EXPECT_EQ(link.heard, (QList<TField *> {m_byBC, m_byAB}));
    // The link is a local object, so it is detached before it goes out of scope.
    link.SetDataSource(nullptr);
}

} // namespace
} // namespace kiv
