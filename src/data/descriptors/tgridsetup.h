#pragma once

#include "data/descriptors/tlistdescview.h"

#include <QString>

#include <array>

namespace kiv {

// A view that is also a stored grid set-up: its identifier, a user flag and up to ten numbered
// user settings.
class TGridSetup : public TListDescView
{
    KIV_CLASS(TGridSetup, TListDescView)

public:
    static constexpr int MaxUserProps = 10;

    static void describe(ClassBuilder<TGridSetup> &c);

    int UserPropCount() const { return m_userPropCount; }
    // The stored set-up's ID; 0 for the built-in views.
    int SetupID() const { return m_setupID; }
    void SetSetupID(int id) { m_setupID = id; }
    bool IsUser() const { return m_isUser; }
    void SetIsUser(bool user) { m_isUser = user; }

    // Replaces the value of that key or appends an entry; an 11th key raises
    // "Превышено количество свойств пользовательских настроек" and keeps the ten.
    void SetUserProp(int key, const QString &value);
    // The caller keeps within 0 .. UserPropCount() - 1.
    int UserPropID(int index) const { return m_keys.at(index); }
    const QString &UserPropValue(int index) const { return m_values.at(index); }

protected:
    using TListDescView::TListDescView;

private:
    int m_userPropCount = 0;
    int m_setupID = 0;
    bool m_isUser = false;
    std::array<int, MaxUserProps> m_keys {};
    std::array<QString, MaxUserProps> m_values;
};

// The views of a final list.
class TGridSetups : public TListDescViews
{
    KIV_CLASS(TGridSetups, TListDescViews)

public:
    TGridSetup *ViewAt(int index)
    {
        return static_cast<TGridSetup *>(TListDescViews::ViewAt(index));
    }
    TGridSetup *AddView() { return static_cast<TGridSetup *>(TListDescViews::AddView()); }

protected:
    explicit TGridSetups(TViewedListDesc *listDesc)
        : TListDescViews(listDesc, TGridSetup::classInfo())
    { }
};

} // namespace kiv
