#pragma once
#include "Component.h"

#include <QImage>

namespace report {

// A picture in a frame. Stretched, it fills the frame (keeping the aspect ratio only when asked);
// otherwise it keeps its size at the screen's 96 dots per inch. Centred, it stands in the middle
// of the frame; else at its top-left corner. An image without a picture prints nothing.
class Image : public Component {
public:
    explicit Image(const QString& name);

    Type type() const override { return Type::Image; }

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; }
    void clearPicture() { m_picture = QImage(); }

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool keep) { m_keepAspect = keep; }
    bool center() const { return m_center; }
    void setCenter(bool center) { m_center = center; }

private:
    QImage m_picture;
    bool m_stretch = true;
    bool m_keepAspect = false;
    bool m_center = true;
};

} // namespace report
