/*
 * Keeps the one process-wide compiler factory and gives the root compiler class methods that throw
 * EAbstractError until a derived class overrides them.
 */
#include "script/compiler/tclscompiler.h"

namespace kiv {

namespace {

TClsCompilerClass &installedClsCompiler()
{
    // Initialised to a constant, so it is null even for a caller that runs during static
    // initialisation.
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
    return installedClsCompiler();
}

void SetCompilerClass(TClsCompilerClass compilerClass)
{
    installedClsCompiler() = compilerClass;
}

} // namespace kiv
