// Component streams through texts and blob fields: the textual form of a component, properties
// moved one entry at a time, and components stored in blobs.

#include "foundation/kivsys.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "platform/db/tblobfield.h"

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

TBlobField *blobField(TField *field)
{
    return AsClassOrNil<TBlobField>(field);
}

bool isMemo(const TBlobField *blob)
{
    return blob->InheritsFrom(TMemoField::classInfo());
}

// "" when the step succeeds or the field is not a blob field, else the exception's message.
template<class Step> QString blobStep(TField *field, Step step)
{
    TBlobField *blob = blobField(field);
    if (!blob)
        return {};
    try {
        step(blob);
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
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

QString SaveBlobToStream(TField *field, TStream *stream)
{
    return blobStep(field, [stream](TBlobField *blob) { blob->SaveToStream(CheckNil(stream)); });
}

QString LoadBlobFromStream(TStream *stream, TField *field)
{
    return blobStep(field, [stream](TBlobField *blob) { blob->LoadFromStream(CheckNil(stream)); });
}

void StoreComponentInBlob(TComponent *component, TField *field)
{
    TBlobField *blob = blobField(field);
    if (!component || !blob)
        return;
    if (isMemo(blob)) {
        blob->SetAsString(ComponentToText(component));
        return;
    }
    TMemoryStream binary;
    WriteComponent(&binary, component);
    blob->LoadFromStream(&binary);
}

bool BlobToComponentStream(TField *field, TStream *stream)
{
    TBlobField *blob = blobField(field);
    if (!blob || !stream || blob->IsNull())
        return false;
    TMemoryStream content;
    blob->SaveToStream(&content);
    if (content.Size() == 0)
        return false;
    content.SetPosition(0);
    if (isMemo(blob))
        ObjectTextToBinary(&content, stream);
    else
        stream->CopyFrom(&content, 0);
    return true;
}

bool ComponentFromBlob(TField *field, TComponent *component)
{
    TMemoryStream binary;
    if (!BlobToComponentStream(field, &binary))
        return false;
    binary.SetPosition(0);
    ReadComponent(&binary, CheckNil(component));
    return true;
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
