#pragma once

#include "platform/forms/kernel/tgraphiccontrol.h"

#include <memory>

namespace kiv {

class TPicture;

// Shows a picture: at its size, centred, or stretched. Its Canvas draws into the picture's
// bitmap (made as large as the image when there is none).
class TImage : public TGraphicControl
{
    KIV_CLASS(TImage, TGraphicControl)

public:
    static void describe(ClassBuilder<TImage> &c);

    TPicture *Picture() const { return m_picture.get(); }
    void SetPicture(TPicture *picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);
    bool Center() const { return m_center; }
    void SetCenter(bool center);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool proportional);
    TCanvas *Canvas();

protected:
    explicit TImage(TComponent *owner);
    ~TImage() override;

    void Paint(TCanvas *canvas) override;
    void AdjustSize() override;

private:
    void pictureChanged(TObject *sender);
    QRect destination() const;

    std::unique_ptr<TPicture> m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_transparent = false;
    bool m_proportional = false;
};

} // namespace kiv
