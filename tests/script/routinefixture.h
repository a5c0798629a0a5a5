#pragma once

#include "modelfixture.h"
#include "platform/core/exceptions.h"
#include "sampleroutines.h"
#include "script/code/tcodeitem.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tframeitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"

#include <initializer_list>
#include <vector>

namespace kiv::scripttest {

using scriptsamples::ParamSpec;

// Script routines written through the code writer into entries of a program class, run through
// their entries as a caller would.
class ScriptRoutines : public DeclarationModel
{
public:
    void SetUp() override
    {
        DeclarationModel::SetUp();
        program = FindOrDeclareCls(u"TRoutinesProgram"_s, root);
    }

    // A routine filed in the program class, with its signature class and an empty code item.
    TEntryItem *function(const QString &name, std::initializer_list<ParamSpec> params = {})
    {
        return scriptsamples::NewRoutine<TFunctionCls>(program, name, params);
    }
    TEntryItem *procedure(const QString &name, std::initializer_list<ParamSpec> params = {})
    {
        return scriptsamples::NewRoutine<TProcedureCls>(program, name, params);
    }
    static TCodeItem *codeOf(TEntryItem *entry) { return scriptsamples::CodeOf(entry); }
    static TParamItem *param(TEntryItem *entry, int index)
    {
        return scriptsamples::ParamOf(entry, index);
    }

    // Calls the entry as native code does.
    static Variant call(TEntryItem *entry, std::vector<Variant> args = {}, TObject *self = nullptr)
    {
        Variant result;
        entry->GetValue(result, self, args.data(), int(args.size()) - 1);
        return result;
    }
    // The message of the platform exception the call raises.
    static QString failureOf(TEntryItem *entry, std::vector<Variant> args = {})
    {
        try {
            call(entry, std::move(args));
        } catch (const Exception &e) {
            return e.message();
        }
        return u"<no exception>"_s;
    }

    TEntryItem *writeFib() { return scriptsamples::WriteFib(program); }
    TEntryItem *writeSum() { return scriptsamples::WriteSum(program); }

    TCls *program = nullptr;
};

} // namespace kiv::scripttest
