#include "shell/windows/kivdsgn.h"

#include "controls/text/ttextstyles.h"
#include "data/connections/tkivaliaslist.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/supports.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdsgn {

// The component behind a service of the root environment; nil when there is none.
TComponent *componentBehind(IInterface *service)
{
    auto *reference = service ? Supports<IInterfaceComponentReference>(service) : nullptr;
    return reference ? reference->GetComponent() : nullptr;
}

} // namespace kivdsgn

void TKIVDesignerForm::AddRoots()
{
    inherited::AddRoots();
    TRootEnv *env = RootEnv();
    if (env)
        AddObjectNode(
            nullptr, kivdsgn::componentBehind(static_cast<IInterface *>(env->service<IrApp>())));
    AddObjectNode(nullptr, TextStyles());
    // Looked up without AliasListOf, which would make a list where none exists yet.
    IAliasListRef *aliasRef = AliasListRefOf(this);
    if (TKIVAliasList *aliases = aliasRef ? aliasRef->GetAliasList() : nullptr) {
        AddObjectNode(
            nullptr, aliases, DescribeComponent(u"KIVAliases"_s, u"Список алиасов KIV"_s, aliases));
    }
    if (env)
        AddObjectNode(nullptr, kivdsgn::componentBehind(env->Host()));
}

} // namespace kiv
