#pragma once

#include "env/kivclsintf.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"

#include <QString>

namespace kiv {

class TComp;
class TCls;

// A named item of the declaration model: owned by the class or entry that declares it and filed
// by name in its master's name index. The item leaves that index when it is freed.
class TCompItem : public TComponent, public virtual ICompItem
{
    KIV_CLASS(TCompItem, TComponent)

public:
    static void describe(ClassBuilder<TCompItem> &c);

    QString GetCaption() override { return m_caption; }
    void SetCaption(const QString &caption) override { m_caption = caption; }

    // The item's value class.
    TCls *Cls() const { return m_cls.get(); }
    void SetCls(TCls *cls);
    // The value class's name, " " when none. Setting a name no class has yet declares a
    // placeholder class of that name under the root class.
    QString ClsName() const;
    void SetClsName(const QString &name);
    // The container whose name index holds the item.
    TComp *Master() const { return m_master.get(); }

    // A rename files the item again under its new name; without a master yet, an owner that is
    // a container files it and becomes its master.
    void SetName(const QString &name) override;

protected:
    explicit TCompItem(TComponent *owner);
    void runDestruction() override;
    // Files the item under its present name, having been filed under `oldName`.
    void refile(const QString &oldName);

private:
    friend class TComp;

    QString m_caption;
    WeakRef<TCls> m_cls;
    WeakRef<TComp> m_master;
};

// Runs `setUp` (naming, typing) on a component just created; when it raises, the component is
// freed before the exception goes on, so that no half-made item stays behind.
template<class T, class SetUp> T *SetUpOrFree(T *component, SetUp &&setUp)
{
    try {
        setUp(component);
    } catch (...) {
        component->Free();
        throw;
    }
    return component;
}

} // namespace kiv
