#pragma once

#include "foundation/tobjectdesc.h"

namespace kiv {

// A descriptor with a caption shown in place of its name. A caption that was never set follows
// the name; once set, it stays when the descriptor is renamed.
class TDisplayedObjectDesc : public TObjectDesc
{
    KIV_CLASS(TDisplayedObjectDesc, TObjectDesc)

public:
    static void describe(ClassBuilder<TDisplayedObjectDesc> &c);

    // Stores the caption when it differs (letter case included); answers whether it did.
    bool StoreCaption(const QString &caption);
    // The caption when it is not empty, else the name.
    QString GetDisplayName() const override;
    // StoreCaption; when it changed, the collection hears that this item changed.
    void SetDisplayName(const QString &caption) override;
    // A caption equal to the name (both empty counts) follows the new name.
    void SetName(const QString &name) override;
    // Written to component streams only when it is not empty and differs from the name.
    virtual bool IsCaptionStored() const;

protected:
    explicit TDisplayedObjectDesc(TCollection *collection)
        : TObjectDesc(collection)
    { }

private:
    QString m_caption;
};

} // namespace kiv
