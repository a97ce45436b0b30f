#pragma once
#include "DBText.h"

namespace report {

// A field printed on as many lines as its width needs: words are kept whole (a word wider than
// the box is cut), line breaks of the text are kept, empty lines included. With stretch, the band
// grows by the extra lines.
class DBMemo : public DBText {
public:
    DBMemo(const QString& name, const QString& field);

    Type type() const override { return Type::DBMemo; }

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }

private:
    bool m_stretch = true;
};

} // namespace report
