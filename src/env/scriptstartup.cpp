/*
 * Runs the script library registrations handed in by the layers above, and makes sure the root
 * environment has program parameters whose entries reach the script host as constants.
 */
#include "env/scriptstartup.h"

#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "foundation/kivsys.h"

namespace kiv {

void RegisterScriptLibraries(const TScriptLibraryRegistrations &libraries)
{
    for (void (*procedure)() :
        {libraries.RegisterStdScriptLibraries, libraries.RegisterProgressScriptLib,
            libraries.RegisterGlobalsScriptLib, libraries.RegisterDsProcScriptLib,
            libraries.RegisterControlScriptClasses, libraries.RegisterDataSetsScriptLib}) {
        if (procedure)
            procedure();
    }
}

void InstallProgramParams()
{
    TRootEnv *env = CheckNil(RootEnv());
    // The hook is set ahead of both branches below, so it is in place whether existing parameters
    // are published or new ones are created.
    setParamConstHook([](const QString &name, const Variant &value, const QString &caption) {
        // A name given twice keeps its first value, and so its first caption.
        ICompItem *item = RegisterConst(name, value);
        if (item && item->GetCaption().isEmpty())
            item->SetCaption(caption);
    });
    if (IrParams *installed = env->service<IrParams>()) {
        // Created earlier in start-up, before the script host existed.
        TrParams *params = TrParams::current();
        // Both sides are compared as IrParams pointers, so only the current TrParams object that
        // itself fills the slot is published; any other implementation found there is left alone.
        if (params && static_cast<IrParams *>(params) == installed)
            params->PublishParams();
        return;
    }
    env->setService<IrParams>(std::shared_ptr<IrParams>(MakeShared<TrParams>()));
}

} // namespace kiv
