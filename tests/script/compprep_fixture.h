#pragma once

#include "compbuild_fixture.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tentryitem.h"
#include "script/hosting/tsiteinstancecls.h"

namespace kiv::hostingtest {

// The hosting fixture with the compiler installed and a native procedure Note(V) that records
// what the scripts hand it.
class PreparationTest : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        SetCompilerClass(&TCodeCompiler::Create);
        root = RootCls();
        notes().clear();
        static constexpr std::uint8_t kOneValue[] = {0};
        root->AddProc(u"Note"_s, &note, kOneValue);
    }
    void TearDown() override
    {
        SetCompilerClass(nullptr);
        HostingTest::TearDown();
    }

    static QStringList &notes()
    {
        static QStringList list;
        return list;
    }
    static void note(Variant &, TObject *, Variant *args, int)
    {
        notes().append(args[0].toString());
    }

    // Prepares with the code lines (nil for none); answers the compile error's text.
    QString prepare(TComponent *component, const QStringList &code, bool bind = false,
        const QString &codeName = QString())
    {
        TStringList lines;
        lines.AddStrings(code);
        return root->PrepareComponent(code.isEmpty() ? nullptr : &lines, component, bind, codeName);
    }
    static TSiteInstanceCls *siteOf(TComponent *component)
    {
        return dynamic_cast<TSiteInstanceCls *>(FindClsByName(SiteClassName(component)));
    }
    // Calls the routine with no arguments; answers its result.
    static Variant call(TCls *cls, const QString &name)
    {
        TCompItem *item = nullptr;
        auto *entry = cls && cls->FindItem(name, item) ? dynamic_cast<TEntryItem *>(item) : nullptr;
        if (!entry)
            return Variant(u"<none>"_s);
        Variant result;
        entry->GetValue(result, nullptr, nullptr, -1);
        return result;
    }

    TRootCls *root = nullptr;
};

} // namespace kiv::hostingtest
