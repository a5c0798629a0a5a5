#pragma once

#include "controls/text/ttextformat.h"

namespace kiv {

class TTextGrid;
class TTextTitle;

// What a vector (and its title, which keeps its flags here) has been given explicitly.
KIV_ENUM(TVectorValue, vvCaption, vvIndIndex, vvIndOffset, vvWidth, vvReadOnly, vvImageDisplay)
KIV_SET(TVectorValues, TVectorValue)

// One vector of a text grid: a field shown along the grid (a column, a row when flipped). Its own
// format values describe its data cells; it owns its title.
class TTextVector : public TTextFormat
{
    KIV_CLASS(TTextVector, TTextFormat)

public:
    static void describe(ClassBuilder<TTextVector> &c);

    // The grid of its TTextVectors; nil elsewhere.
    TTextGrid *GetGrid() const;
    TVectorValues VectorValues() const { return m_vectorValues; }
    void SetVectorValue(TVectorValue value, bool on) { m_vectorValues.set(value, on); }

    bool ImageDisplay() const;
    virtual void SetImageDisplay(bool on);
    bool ReadOnly() const { return GetReadOnly(); }
    virtual bool GetReadOnly() const;
    virtual void SetReadOnly(bool on);
    TTextTitle *Title() const { return m_title; }
    void SetTitle(TTextTitle *title);
    // -1 for a hidden vector of an unflipped grid, else the width (height when flipped).
    int Width() const;
    virtual void SetWidth(int width);
    // The width whether shown or not: what stored forms keep.
    int StoredWidth() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    virtual QString GetDefaultCaption() const;
    virtual bool GetDefaultImageDisplay() const;
    virtual int GetDefaultIndIndex() const;
    virtual int GetDefaultIndOffset() const;
    virtual bool GetDefaultReadOnly() const;
    virtual int GetDefaultWidth() const;

    TTextFormat *GetBaseFormat() override;
    void ResetValues() override;
    // From a vector of this class: the layout only (AssignLayout); otherwise the format values.
    void Assign(TPersistent *source) override;

protected:
    explicit TTextVector(TCollection *collection);
    ~TTextVector() override;

    void Init() override;
    void runDestruction() override;
    virtual TTextTitle *CreateTitle();
    // Width and read-only when the source assigned them, the title, and visibility.
    virtual void AssignLayout(TTextVector *source);

private:
    TVectorValues m_vectorValues;
    bool m_imageDisplay = false;
    bool m_readOnly = false;
    TTextTitle *m_title = nullptr;
    int m_width = 64;
    bool m_visible = true;
};

} // namespace kiv
