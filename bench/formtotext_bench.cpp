// Memory of converting a large binary form to text. Each run writes a binary form of about
// 100 MB to a temporary file, converts it with ObjectBinaryToText from a file stream into a
// memory stream, and reports the peak resident memory of the conversion against the yardstick
// measured in the same run: the size of the text it produced (the target is below 3x of it).
//
//   formtotext_bench [components|binary|list]   (default: all three, each in its own process)
#include "platform/classes/binarycomponentsink.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamfile.h"
#include "platform/core/streammemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kiv;

constexpr std::int64_t kFormSize = 100 * 1000 * 1000;

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void property(ComponentSink &sink, const char *name, const StreamValue &value)
{
    sink.beginProperty(QString::fromLatin1(name));
    sink.value(value);
    sink.endProperty();
}

// A form of many components as stored forms hold them: captions, numbers, string lists of
// mixed Cyrillic and Latin lines, and binary data.
void writeComponents(ComponentSink &sink, TStream &out)
{
    StreamObjectHead head;
    head.className = QStringLiteral("TForm");
    head.name = QStringLiteral("Form1");
    sink.beginObject(head);
    sink.endProperties();
    const QByteArray data(24 * 1024, '\x5A');
    for (int i = 0; out.Size() < kFormSize; ++i) {
        head.className = QStringLiteral("TPanel");
        head.name = QStringLiteral("Panel%1").arg(i);
        sink.beginObject(head);
        property(
            sink, "Caption", StreamValue::fromString(QStringLiteral("Панель номер %1").arg(i)));
        property(sink, "Ratio", StreamValue::fromFloat(vaExtended, i / 7.0));
        property(sink, "Amount", StreamValue::fromCurrency(Currency::fromRaw(i * 12345LL)));
        sink.beginProperty(QStringLiteral("Lines.Strings"));
        sink.beginList();
        for (int line = 0; line < 200; ++line)
            sink.scalar(StreamValue::fromString(
                QStringLiteral("Строка %1 of panel %2 «текст»").arg(line).arg(i)));
        sink.endList();
        sink.endProperty();
        property(sink, "Data", StreamValue::fromBytes(data));
        sink.endProperties();
        sink.endObject();
    }
    sink.endObject();
}

// One binary property of the whole size.
void writeBinary(ComponentSink &sink, TStream &)
{
    StreamObjectHead head;
    head.className = QStringLiteral("TImage");
    head.name = QStringLiteral("Image1");
    sink.beginObject(head);
    property(sink, "Data", StreamValue::fromBytes(QByteArray(kFormSize, '\x3C')));
    sink.endProperties();
    sink.endObject();
}

// One string list of a million short lines.
void writeList(ComponentSink &sink, TStream &)
{
    StreamObjectHead head;
    head.className = QStringLiteral("TMemo");
    head.name = QStringLiteral("Memo1");
    sink.beginObject(head);
    sink.beginProperty(QStringLiteral("Lines.Strings"));
    sink.beginList();
    for (std::int64_t bytes = 0; bytes < kFormSize; bytes += 100)
        sink.scalar(StreamValue::fromString(QString(96, u'x')));
    sink.endList();
    sink.endProperty();
    sink.endProperties();
    sink.endObject();
}

int run(const char *shape)
{
    const std::function<void(ComponentSink &, TStream &)> writers[]
        = {writeComponents, writeBinary, writeList};
    const char *names[] = {"components", "binary", "list"};
    int which = -1;
    for (int i = 0; i < 3; ++i)
        which = std::strcmp(shape, names[i]) == 0 ? i : which;
    if (which < 0) {
        std::fprintf(stderr, "unknown shape %s\n", shape);
        return 2;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.bin"));
    // The form is written in a child process, so that its memory does not count here.
    const pid_t child = fork();
    if (child == 0) {
        TFileStream out(file, fmCreate);
        BinaryComponentSink sink(&out);
        sink.writeSignature();
        writers[which](sink, out);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const long before = peakKilobytes();
    TFileStream input(file, fmOpenRead);
    TMemoryStream text;
    ObjectBinaryToText(&input, &text);
    const long peak = peakKilobytes();
    const double output = double(text.Size()) / 1024;
    std::printf("%-10s binary %7.1f MB  text %7.1f MB  peak %7.1f MB (before %5.1f MB)  "
                "peak/text %.2f  (peak-before)/text %.2f\n",
        shape, double(input.Size()) / 1e6, double(text.Size()) / 1e6, peak / 1024.0,
        before / 1024.0, peak / output, (peak - before) / output);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        return run(argv[1]);
    // Each shape in a process of its own: a peak is per process.
    for (const char *shape : {"components", "binary", "list"}) {
        const pid_t child = fork();
        if (child == 0)
            _exit(run(shape));
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
