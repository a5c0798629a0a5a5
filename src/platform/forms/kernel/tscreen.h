#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/formstypes.h"

#include <QMetaObject>

#include <memory>
#include <vector>

namespace kiv {

class TCustomForm;
class TDataModule;
class TStringList;
class TWinControl;

// The screen: the program's forms (the most recently activated first), its data modules, the
// active form and control, the pointer shown over every form, the installed font families and
// the size of the screen at 96 pixels per inch.
class TScreen : public TComponent
{
    KIV_CLASS(TScreen, TComponent)

public:
    TCustomForm *ActiveForm() const { return m_activeForm.get(); }
    TWinControl *ActiveControl() const { return m_activeControl.get(); }
    int FormCount() const { return int(m_forms.size()); }
    // Raises EListError for an index out of range.
    TCustomForm *Forms(int index) const;
    int DataModuleCount() const { return int(m_dataModules.size()); }
    TDataModule *DataModules(int index) const;
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    // The installed font families.
    TStringList *Fonts();
    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return 96; }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    // What forms and data modules report of themselves.
    void addForm(TCustomForm *form);
    void removeForm(TCustomForm *form);
    void formActivated(TCustomForm *form);
    void addDataModule(TDataModule *module);
    void removeDataModule(TDataModule *module);
    // A form or data module by name, ignoring case (the global resolver of stored references).
    TComponent *findByName(const QString &name) const;

protected:
    explicit TScreen(TComponent *owner);
    ~TScreen() override;

    void Init() override;
    void BeforeDestruction() override;

private:
    void focusChanged(QWidget *now);

    std::vector<TCustomForm *> m_forms;
    std::vector<TDataModule *> m_dataModules;
    WeakRef<TCustomForm> m_activeForm;
    WeakRef<TWinControl> m_activeControl;
    TCursor m_cursor = crDefault;
    std::unique_ptr<TStringList> m_fonts;
    QMetaObject::Connection m_focusConnection;
};

} // namespace kiv
