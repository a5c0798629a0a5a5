#include "script/compiler/tclscompiler.h"

namespace kiv {

namespace {

TClsCompilerClass &tclscompiler_installed()
{
    static TClsCompilerClass compilerClass = nullptr;
    return compilerClass;
}

} // namespace

EAbstractError::EAbstractError()
    : Exception(QStringLiteral("Abstract Error"))
{ }

TClsCompiler::~TClsCompiler() = default;

void TClsCompiler::RaiseAbstractError()
{
    throw EAbstractError();
}

void TClsCompiler::CompileModule(TEntryItem *)
{
    RaiseAbstractError();
}

void TClsCompiler::CompileSingleStatement(TEntryItem *)
{
    RaiseAbstractError();
}

TClsCompilerClass CompilerClass()
{
    return tclscompiler_installed();
}

void SetCompilerClass(TClsCompilerClass compilerClass)
{
    tclscompiler_installed() = compilerClass;
}

} // namespace kiv
