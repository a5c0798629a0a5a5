#pragma once

#include <QString>

#include <functional>

namespace kiv {

class TComponent;
class TReader;
class TStream;
class TWriter;

using TReaderProc = std::function<void(TReader *)>;
using TWriterProc = std::function<void(TWriter *)>;
using TStreamProc = std::function<void(TStream *)>;

// What readers and writers of components share: the stream, the root whose components are
// read or written, and the definition of custom data (TPersistent::DefineProperties).
class TFiler
{
public:
    TFiler(const TFiler &) = delete;
    TFiler &operator=(const TFiler &) = delete;
    virtual ~TFiler();

    // Custom data stored beside the published properties under `name`. A reader calls readData
    // when the entry being read has this name; a writer calls writeData when hasData, and
    // writeData writes exactly one value (a list counts as one).
    virtual void DefineProperty(const QString &name, const TReaderProc &readData,
        const TWriterProc &writeData, bool hasData)
        = 0;
    // The same for binary data, handed over as a stream.
    virtual void DefineBinaryProperty(const QString &name, const TStreamProc &readData,
        const TStreamProc &writeData, bool hasData)
        = 0;

    TStream *Stream() const { return m_stream; }
    // The component whose published methods name event handlers and whose owned components
    // answer references by name.
    TComponent *Root() const { return m_root; }
    void SetRoot(TComponent *root);
    // The root references are resolved and written against (an inline frame while its
    // components are read or written).
    TComponent *LookupRoot() const { return m_lookupRoot; }

protected:
    explicit TFiler(TStream *stream);

    TStream *m_stream;
    TComponent *m_root = nullptr;
    TComponent *m_lookupRoot = nullptr;
};

} // namespace kiv
