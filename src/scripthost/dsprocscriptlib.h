#pragma once

#include "script/declarations/teventpackage.h"
#include "script/events/ty.h"

namespace kiv {

// A scenario step that, after its own after-step, resolves the links of every list of the list
// registry once: lists a scenario loaded become usable. The after-step's code is kept.
class tyUpdateLinks : public TY
{
    KIV_CLASS(tyUpdateLinks, TY)
    KIV_TY_STEPS(tyUpdateLinks)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    explicit tyUpdateLinks(TComponent *owner)
        : TY(owner)
    { }
};

// The adapter of the list location data set's OnListEvent. The event's object goes to the
// routine as an object value (0 when there is none), never as a number made of its address.
class TKIVListEventPackage : public TEventPackage
{
    KIV_CLASS(TKIVListEventPackage, TEventPackage)

public:
    static void describe(ClassBuilder<TKIVListEventPackage> &c);
    // Sender and Obj as object values, Event as a 32-bit integer.
    void MKIVListEventNotify(TObject *sender, int event, TObject *obj);
    // Sender as an object value, then the field's name. No component publishes such an event,
    // so nothing binds to it.
    void MKIVListFieldEventNotify(TObject *sender, QString fieldName);

protected:
    using TEventPackage::TEventPackage;
};

// The system's own objects for scripts: the data layer's field classes, then data-set
// parameters, the application object, the settings store, descriptors, the list event package,
// the TY class and its event package. Classes are registered by name when the process holds them.
void RegisterDsProcScriptLib();

// The system's own panels, group boxes, splitter panel and grid as script classes, each by name
// when the process holds it (the widget libraries register them at start-up).
void RegisterControlScriptClasses();

} // namespace kiv
