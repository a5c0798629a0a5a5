#pragma once

#include "foundation/tcopersistent.h"

namespace kiv {

class TViewFields;
class TViewedFieldDesc;

// The settings of one property in one view. It sits in its property's field views and in at most
// one view's columns, and leaves both when freed.
class TFieldView : public TCoPersistent
{
    KIV_CLASS(TFieldView, TCoPersistent)

public:
    TViewedFieldDesc *Prop() const { return m_prop; }
    TViewFields *ViewFields() const { return m_viewFields; }
    bool Indexed() const { return m_indexed; }
    int StoredIndex() const { return m_index; }

    // The position in the view's columns; -1 outside any.
    virtual int GetIndex() const;
    // Moves it within the view's columns; nothing outside any.
    virtual void SetIndex(int index);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool PropertyVisible() const { return m_propertyVisible; }
    void SetPropertyVisible(bool visible);
    int DisplayWidth() const { return m_displayWidth; }
    void SetDisplayWidth(int width);

protected:
    // Joins the property's field views and, when its list has views, the end of the columns of
    // the view at its position there.
    explicit TFieldView(TViewedFieldDesc *prop)
        : m_prop(prop)
    { }

    void Init() override;
    void runDestruction() override;
    virtual void FieldViewChanged() { }
    int positionInView() const;
    void leaveView();

    TViewedFieldDesc *m_prop;
    bool m_indexed = false;
    int m_index = 0;
    TViewFields *m_viewFields = nullptr;

private:
    // A waiting default view is made with the place it would have joined at.
    friend class TViewedFieldDesc;

    bool m_visible = true;
    bool m_propertyVisible = true;
    int m_displayWidth = 0;
};

// The settings of a property in view 0, which keeps its columns ordered by (index, name).
class TDefaultFieldView : public TFieldView
{
    KIV_CLASS(TDefaultFieldView, TFieldView)

public:
    static void describe(ClassBuilder<TDefaultFieldView> &c);

    int GetIndex() const override;
    // Raises "Представление должно быть проиндексировано" when a probed column is not indexed
    // and "Дублирование представления поля" for another column of the same index and name;
    // the field view then belongs to no view.
    void SetIndex(int index) override;

protected:
    using TFieldView::TFieldView;

private:
    void placeByIndex(int index);
};

} // namespace kiv
