/*
 * Supplies data-layer tests with descriptors, data sets and connections, and reads back what the
 * code under test did. Each component made here gets the fixture's one owner component, and
 * descriptors come by name from the fixture's lists, so helpers called with the same name meet in
 * the same list. A link from listen() records the data events of its data set in order, for
 * count() and lastInfo() to search. The last two functions turn log files and an object's
 * properties into text that a test can compare.
 */
#include "support/datafixture.h"

#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"

#include <QDir>
#include <QFile>

namespace kiv::datatest {

void TProbeDataSet::InternalOpen()
{
    // Raised before the base class opens anything, so a refused open leaves openCount as it was.
    if (failOpen)
        throw EDatabaseError(QStringLiteral("open failed"));
    TMemDataSet::InternalOpen();
    ++openCount;
}

int RecordingLink::count(TDataEvent event) const
{
    int n = 0;
    for (const auto &e : events)
        n += e.first == event ? 1 : 0;
    return n;
}

std::intptr_t RecordingLink::lastInfo(TDataEvent event) const
{
    // Walks backwards so the newest match wins. An event recorded with the argument -1 reads the
    // same as no event; count() tells the two apart.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->first == event)
            return it->second;
    }
    return -1;
}

void RecordingLink::DataEvent(TDataEvent event, std::intptr_t info)
{
    // Recorded before the base class handles it, so the entry stays even if that handling raises.
    events.emplace_back(event, info);
    TDataLink::DataEvent(event, info);
}

DataLayerTest::~DataLayerTest()
{
    // A weak reference reads as null once a test has freed the control itself, which prevents a
    // second Free. This body runs before the members are destroyed, so the owner and the
    // descriptor lists still exist here.
    for (const WeakRef<TObject> &control : m_tracked) {
        if (TObject *alive = control.get())
            alive->Free();
    }
}

TProbeDataSet *DataLayerTest::makeDataSet(const QString &name)
{
    TProbeDataSet *dataSet = TProbeDataSet::Create(owner());
    dataSet->SetName(name);
    dataSet->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    dataSet->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
    dataSet->Open();
    return dataSet;
}

RecordingLink &DataLayerTest::listen(TDataSet *dataSet)
{
    TDataSource *source = TDataSource::Create(owner());
    source->SetDataSet(dataSet);
    // Each link has its own heap allocation, so references returned earlier stay valid when the
    // vector grows.
    m_links.push_back(std::make_unique<RecordingLink>());
    m_links.back()->SetDataSource(source);
    return *m_links.back();
}

TConnectionDesc *DataLayerTest::connDesc(const QString &name)
{
    return static_cast<TConnectionDesc *>(connections->ForceItem(name));
}

TDBAliasDesc *DataLayerTest::alias(const QString &name)
{
    auto *found = static_cast<TDBAliasDesc *>(aliases->ForceItem(name));
    found->SetConnDesc(connDesc(name));
    return found;
}

TDataSetDesc *DataLayerTest::list(
    const QString &name, TDBAliasDesc *aliasDesc, const QString &table)
{
    auto *found = static_cast<TDataSetDesc *>(lists->ForceItem(name));
    found->SetAliasDesc(aliasDesc);
    if (!table.isEmpty())
        found->SetTableDesc(static_cast<TDBObjectDesc *>(tables->ForceItem(table)));
    return found;
}

TProbeConnection *DataLayerTest::connect(TConnectionDesc *desc)
{
    TProbeConnection *connection = TProbeConnection::Create(owner());
    TProbeConnControl::Create(connection)->SetDesc(desc);
    return connection;
}

QStringList logLinesIn(const QString &folder)
{
    QDir logs(folder);
    QStringList lines;
    for (const QString &file : logs.entryList(QDir::Files)) {
        QFile f(logs.filePath(file));
        // A file that cannot be opened adds no lines and raises no error.
        if (f.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

QString writtenProperties(TPersistent *object)
{
    TStringStream stream;
    {
        // The inner scope destroys the writer before the stream is read, so anything it writes out
        // on destruction is in the text.
        TWriter writer(&stream, sofText);
        writer.WriteProperties(object);
        writer.WriteListEnd();
    }
    return stream.DataString();
}

} // namespace kiv::datatest
