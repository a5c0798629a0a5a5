#pragma once

#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/tpersistent.h"
#include "platform/classes/typeinfo.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace kiv {

KIV_ENUM(TOperation, opInsert, opRemove)
KIV_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning,
    csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
KIV_SET(TComponentState, TComponentStateFlag)

class TReader;
class TWriter;

// A persistent with an owner, a name and free notification.
//
// The owner frees what it owns. Creation (Create, ClassInfo::create): the constructor stores the
// owner, Init runs with Owner() already answering, then the owner inserts the component and every
// component it owns hears opInsert. Free: csDestroying is set (also on everything owned),
// BeforeDestruction runs, every free-notification partner hears opRemove while this object is
// still whole, owned components are freed last-first, the component leaves its owner (whose
// components hear opRemove), then it is deleted.
class TComponent : public TPersistent,
                   public virtual IInterface,
                   public IInterfaceComponentReference
{
    KIV_CLASS(TComponent, TPersistent)

public:
    using TGetChildProc = std::function<void(TComponent *)>;

    static void describe(ClassBuilder<TComponent> &c);

    TComponent *Owner() const { return m_owner; }
    int ComponentCount() const { return int(m_components.size()); }
    // Raises EListError for an index out of range.
    TComponent *Components(int index) const;
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // Takes the component from its present owner first.
    void InsertComponent(TComponent *component);
    void RemoveComponent(TComponent *component);
    void DestroyComponents();
    void Destroying();
    // An owned component by name, ignoring case; nil for the empty name.
    TComponent *FindComponent(const QString &name) const;

    const QString &Name() const { return m_name; }
    // Checks the identifier (Unicode letters allowed) and its uniqueness among the owner's
    // components, ignoring case; raises EComponentError.
    virtual void SetName(const QString &name);
    // Sets the name with no check at all (blanks and Cyrillic are kept).
    void ChangeName(const QString &name);
    std::intptr_t Tag() const { return m_tag; }
    void SetTag(std::intptr_t tag) { m_tag = tag; }
    TComponentState ComponentState() const { return m_state; }

    // Links this component and `component` both ways: either hears opRemove when the other dies.
    void FreeNotification(TComponent *component);
    void RemoveFreeNotification(TComponent *component);
    // Drops the free-notification link on opRemove and forwards both operations to every owned
    // component. Overrides call the inherited one.
    virtual void Notification(TComponent *component, TOperation operation);

    virtual TComponent *GetParentComponent() const;
    virtual bool HasParent() const;
    virtual void SetParentComponent(TComponent *parent);
    virtual void GetChildren(const TGetChildProc &proc, TComponent *root);
    virtual TComponent *GetChildOwner();
    virtual TComponent *GetChildParent();
    virtual void SetChildOrder(TComponent *child, int order);
    // After streaming: clears csLoading. Overrides call the inherited one first.
    virtual void Loaded();
    void SetDesigning(bool designing, bool setChildren = true);
    void SetInline(bool isInline);
    virtual void Updating();
    virtual void Updated();

    // The bound object (the component's COM object slot): interface queries that the class's own
    // table does not answer go there. Not owned.
    IInterface *VCLComObject() const { return m_comObject; }
    void SetVCLComObject(IInterface *object) { m_comObject = object; }

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    TComponent *GetComponent() override { return this; }

    TPersistent *GetOwner() const override { return m_owner; }
    QString GetNamePath() const override { return m_name; }

    // Where a component without a place of its own (a timer, a data set) sat in the designer:
    // Left in the low word, Top in the high word. Stored forms keep it as "Left" and "Top".
    std::int32_t DesignInfo() const { return m_designInfo; }
    void SetDesignInfo(std::int32_t info) { m_designInfo = info; }

protected:
    explicit TComponent(TComponent *owner);
    ~TComponent() override;

    void AfterConstruction() override;
    void runDestruction() override;
    // Streaming: a component with a visual parent takes the reader's parent, then its
    // properties and children are read (TReader::ReadData) or written (TWriter::WriteData).
    virtual void ReadState(TReader *reader);
    virtual void WriteState(TWriter *writer);
    virtual void ValidateRename(
        TComponent *component, const QString &currentName, const QString &newName);
    virtual void ValidateContainer(TComponent *component);
    virtual void ValidateInsert(TComponent *component);
    void setState(TComponentStateFlag flag, bool on) { m_state.set(flag, on); }
    // "Left" and "Top" of the designer position, written when there is one.
    void DefineProperties(TFiler *filer) override;

private:
    friend class TReader;
    friend class TWriter;

    void notifyFreeNotificationPartners();
    void unlinkQuietly();

    // The owner given to the constructor is only pending until AfterConstruction files the
    // component in its list; `m_filed` says whether it stands there (Init may file it, in
    // another owner, itself).
    TComponent *m_owner = nullptr;
    bool m_filed = false;
    std::vector<TComponent *> m_components;
    std::vector<TComponent *> m_freeNotifies;
    QString m_name;
    std::intptr_t m_tag = 0;
    TComponentState m_state;
    IInterface *m_comObject = nullptr;
    std::int32_t m_designInfo = 0;
};

} // namespace kiv
