#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TStream;

// Component streams as whole: conversion between the forms, the resource header of form files,
// and reading or writing a component through a stream or a file.

// Text form (at the input's position) to binary form (with its signature), and back. Errors
// raise EParserError or EReadError ending with " on line N"; a binary input without the
// signature raises EInvalidImage "Invalid stream format".
void ObjectTextToBinary(TStream *input, TStream *output);
void ObjectBinaryToText(TStream *input, TStream *output);

// The resource header of form files: byte $FF, type word 10, the upper-case name closed by a
// zero byte, flags word $1030, then the size of the binary stream that follows as a dword.
// Reading checks it and skips it; a stream without it raises EInvalidImage
// "Invalid stream format".
void ReadResourceHeader(TStream *stream);
void ObjectResourceToText(TStream *input, TStream *output);
// The resource is named after the class of the text's object.
void ObjectTextToResource(TStream *input, TStream *output);

// The whole binary form of a component (TWriter::WriteRootComponent), and reading one back into
// `instance` or, when it is nil, into a new component that the caller frees. Reading takes the
// text form as well.
void WriteComponent(TStream *stream, TComponent *instance);
TComponent *ReadComponent(TStream *stream, TComponent *instance);
// The same behind a resource header (named after the class when `name` is empty).
void WriteComponentRes(TStream *stream, const QString &name, TComponent *instance);
TComponent *ReadComponentRes(TStream *stream, TComponent *instance);
void WriteComponentResFile(const QString &fileName, TComponent *instance);
TComponent *ReadComponentResFile(const QString &fileName, TComponent *instance);

} // namespace kiv
