#pragma once

#include "controls/text/ttextformat.h"

#include <vector>

namespace kiv {

class TTextVector;

// The title of one vector; its format values describe the title cell, its parent format is the
// vector, which keeps the title's assigned flags. Titles may form a tree (a parent title and its
// children), kept consistent when one is freed.
class TTextTitle : public TTextFormat
{
    KIV_CLASS(TTextTitle, TTextFormat)

public:
    static void describe(ClassBuilder<TTextTitle> &c);

    TTextVector *Vector() const;
    QString Caption() const;
    virtual void SetCaption(const QString &caption);
    // The glyph drawn in the title (-1 none) and its indentation in glyph widths. Setting either
    // repaints nothing.
    int IndIndex() const;
    virtual void SetIndIndex(int index);
    int IndOffset() const;
    virtual void SetIndOffset(int offset);
    bool IsCaptionStored() const;
    bool IsIndIndexStored() const;
    bool IsIndOffsetStored() const;

    TTextTitle *ParentTitle() const { return m_parentTitle; }
    void SetParentTitle(TTextTitle *parent);
    const std::vector<TTextTitle *> &ChildTitles() const { return m_childTitles; }

    TAlignment GetDefaultAlignment() const override;
    TTextFormat *GetBaseFormat() override;
    void ResetValues() override;
    void Assign(TPersistent *source) override;

protected:
    explicit TTextTitle(TCollection *collection);
    TTextTitle(TCollection *collection, TTextFormat *parent);
    ~TTextTitle() override;

    void runDestruction() override;

private:
    bool isSet(int bit) const;
    void mark(int bit, bool on);

    QString m_caption;
    int m_indIndex = -1;
    int m_indOffset = -1;
    // The flags of a title without a vector.
    unsigned m_ownFlags = 0;
    TTextTitle *m_parentTitle = nullptr;
    std::vector<TTextTitle *> m_childTitles;
};

// The title of vectors a data-aware grid makes by itself: its presence marks the vectors as not
// customised.
class TPassthroughVectorTitle : public TTextTitle
{
    KIV_CLASS(TPassthroughVectorTitle, TTextTitle)

protected:
    using TTextTitle::TTextTitle;
};

} // namespace kiv
