#pragma once
#include "TextComponent.h"

namespace report {

// A fixed text; handlers may change its caption.
class Label : public TextComponent {
public:
    explicit Label(const QString& name, const QString& caption = {});

    Type type() const override { return Type::Label; }
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

private:
    QString m_caption;
};

} // namespace report
