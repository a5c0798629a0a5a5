// Component streams through texts: the textual form of a component, and properties moved one
// entry at a time.

#include "foundation/kivsys.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"

namespace kiv {

namespace {

// A stream holding only the signature says nothing about the component.
constexpr std::int64_t kSignatureSize = 4;

// The textual form written into `output`; false (nothing written) when the binary form holds no
// more than the signature.
bool writeTextForm(TComponent *component, TStream *output)
{
    TMemoryStream binary;
    WriteComponent(&binary, component);
    if (binary.Size() <= kSignatureSize)
        return false;
    binary.SetPosition(0);
    ObjectBinaryToText(&binary, output);
    return true;
}

} // namespace

bool ComponentFromText(const QString &text, TComponent *component)
{
    TStringStream input(text);
    TMemoryStream binary;
    ObjectTextToBinary(&input, &binary);
    binary.SetPosition(0);
    ReadComponent(&binary, CheckNil(component));
    return true;
}

QString ComponentToText(TComponent *component)
{
    if (!component)
        return {};
    TStringStream text;
    if (!writeTextForm(component, &text))
        return {};
    return text.DataString();
}

void ComponentToTextStream(TComponent *component, TStream *stream)
{
    if (component && stream)
        writeTextForm(component, stream);
}

void StreamComponentProperties(TComponent *component, TFiler *filer)
{
    if (!component)
        return;
    if (auto *reader = dynamic_cast<TReader *>(filer))
        reader->ReadProperty(component);
    else if (auto *writer = dynamic_cast<TWriter *>(filer))
        writer->WriteProperties(component);
}

} // namespace kiv
