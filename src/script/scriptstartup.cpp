/*
 * Prepares scripting at program start: one routine runs the library registrations it is given in a
 * fixed order, the other publishes program parameters as script constants.
 */
#include "script/scriptstartup.h"

#include "foundation/kivparam.h"
#include "foundation/kivsys.h"
#include "script/scriptregistration.h"
#include "script/trootenv.h"

namespace kiv {

void RegisterScriptLibraries(const TScriptLibraryRegistrations &libraries)
{
    for (void (*procedure)() :
        {libraries.RegisterStdScriptLibraries, libraries.RegisterProgressScriptLib,
            libraries.RegisterGlobalsScriptLib, libraries.RegisterDsProcScriptLib,
            libraries.RegisterControlScriptClasses, libraries.RegisterDataSetsScriptLib}) {
        // A null entry is skipped, so a caller can leave a library out.
        if (procedure)
            procedure();
    }
}

void InstallProgramParams()
{
    TRootEnv *env = CheckNil(RootEnv());
    // An IrParams service already in place ends the call here, so a repeated call replaces neither
    // the hook nor the service.
    if (env->service<IrParams>())
        return;
    setParamConstHook([](const QString &name, const Variant &value, const QString &caption) {
        // A name given twice keeps its first value, and so its first caption.
        ICompItem *item = RegisterConst(name, value);
        if (item && item->GetCaption().isEmpty())
            item->SetCaption(caption);
    });
    env->setService<IrParams>(std::shared_ptr<IrParams>(MakeShared<TrParams>()));
}

} // namespace kiv
