#pragma once

#include "platform/dbcontrols/tdbcontrol.h"
#include "platform/forms/graphics/timage.h"

namespace kiv {

class TPicture;

// A picture kept in a binary field as the bytes of an image file (any format Qt reads; written
// as BMP). Bytes that hold no image show nothing; assigning a picture edits the field.
class TDBImage : public TImage, public TDBFieldControl
{
    KIV_CLASS(TDBImage, TImage)

public:
    static void describe(ClassBuilder<TDBImage> &c);

    // Assigns the picture and marks the change (refused when the field cannot be edited).
    void SetPicture(TPicture *picture);

    Variant editorValue() const override;
    bool valueIsNull() const override { return valueIsEmpty(); }
    bool valueIsEmpty() const override;

protected:
    explicit TDBImage(TComponent *owner);

private:
    void dataChange(TObject *sender);
    void editingChange(TObject *) { }
    void updateData(TObject *sender);
    QByteArray imageBytes() const;
};

} // namespace kiv
