#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tpersistent.h"
#include "platform/core/exceptions.h"

#include <QByteArray>
#include <QRect>

class QPainter;

namespace kiv {

// A picture file or data that holds no image Qt can read.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

// A picture that the program's resources do not hold.
class EResNotFound : public Exception
{
public:
    using Exception::Exception;
};

// A picture that can draw itself: bitmaps and icons.
class TGraphic : public TPersistent
{
    KIV_CLASS(TGraphic, TPersistent)

public:
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    // Draws the picture scaled into the rectangle.
    virtual void Draw(QPainter &painter, const QRect &target) const = 0;

    // Reads any image format Qt knows; raises EInvalidGraphic when the file holds none.
    virtual void LoadFromFile(const QString &fileName) = 0;
    virtual void SaveToFile(const QString &fileName) const = 0;
    // The bytes stored forms keep for the picture (its Data property).
    virtual QByteArray SaveData() const = 0;
    virtual void LoadData(const QByteArray &data) = 0;

    TNotifyEvent OnChange;

protected:
    TGraphic() = default;
    virtual void Changed();

private:
    bool m_transparent = false;
};

} // namespace kiv
