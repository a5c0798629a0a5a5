// Feeds arbitrary bytes to the script compiler: as a program (CompileProgram) and as a formula
// (CompileFormula), in the script engine started once (root environment, declaration model, the
// compiler installed as the program's start-up installs it).
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - CompileProgram raises, or answers an error text without the compile error's line prefix
//   for a compile error;
// - CompileFormula lets anything but a compile error escape (or the conversion error of a "#"
//   code beyond the integer range);
// - a program entry or its variables stay behind;
// - a registered class is no longer a live class of the model (walked after every input).
// What an input declares is freed again afterwards, so inputs do not depend on one another and
// the model does not grow over a long run.

#include "declarationwalk.h"
#include "env/trootenv.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

using namespace kiv;
using namespace kiv::fuzz;
using namespace Qt::StringLiterals;

namespace {

struct Engine
{
    Engine()
    {
        static int argc = 1;
        static char name[] = "compiler_fuzz";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        setProgramArguments({u"compiler_fuzz"_s});
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        declarations.take(RootCls());
    }

    // Frees what the input declared: new components anywhere below the root class.
    void forgetInput() { declarations.freeAdded(RootCls()); }

    std::unique_ptr<QCoreApplication> app;
    DeclarationSnapshot declarations;
};

Engine &engine()
{
    static Engine instance;
    return instance;
}

void checkModel()
{
    require(fuzz::modelIsClean({ProgramSignatureCls()}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Engine &state = engine();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TRootCls *root = RootCls();

    TMemoryStream program(bytes);
    QString error;
    try {
        error = root->CompileProgram(&program);
    } catch (...) {
        std::abort();
    }
    require(error.isEmpty() || !error.startsWith(u"Syntax error"_s)
        || error.startsWith(u"Syntax error in  ("_s));
    checkModel();

    const QString formula = utf8OrAnsi(bytes);
    try {
        TEntryItem *entry = root->CompileFormula(nullptr, formula);
        entry->Free();
    } catch (const ECompilerError &) {
    } catch (const EConvertError &) {
        // A "#" code beyond the integer range: the platform's conversion error, by decision.
    } catch (...) {
        std::abort();
    }
    checkModel();
    state.forgetInput();
    checkModel();
    return 0;
}
