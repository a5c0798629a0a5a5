#pragma once

#include "platform/core/exceptions.h"

#include <memory>

namespace kiv {

class TEntryItem;
class TStream;

// The platform's error for an operation a class declares but does not implement.
class EAbstractError : public Exception
{
public:
    EAbstractError();
};

// The compiler as the root class sees it: made on a source stream, it compiles a whole module or
// one statement into an entry and is then freed. It holds no data; the levels of the chain below
// it add the grammar, and an operation not implemented yet at a level raises EAbstractError.
class TClsCompiler
{
public:
    virtual ~TClsCompiler();

    virtual void CompileModule(TEntryItem *entry);
    virtual void CompileSingleStatement(TEntryItem *entry);

protected:
    TClsCompiler() = default;
    [[noreturn]] static void RaiseAbstractError();
};

// The class reference the root class makes its compilers through: given the source stream
// (positioned at its start; it stays the caller's).
using TClsCompilerClass = std::unique_ptr<TClsCompiler> (*)(TStream *source);

// Nil until the declaration model's start-up installs the statement compiler.
TClsCompilerClass CompilerClass();
void SetCompilerClass(TClsCompilerClass compilerClass);

} // namespace kiv
