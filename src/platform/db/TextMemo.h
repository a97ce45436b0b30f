#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <string>

namespace db {

// The last text read per column, kept with the value made of it. The items of one document repeat
// its texts (number, series, category, dates): a repeated text is handed on shared instead of
// being decoded and allocated again for every item.
class TextMemo {
public:
    void reset(int columns) { m_last = QVector<Entry>(columns); }

    // The value of `n` bytes at `p` in `column`: `decode(p, n)` when they differ from the last ones.
    template <typename Decode> const QVariant& value(int column, const char* p, int n, Decode&& decode)
    {
        Entry& e = m_last[column];
        const auto size = static_cast<std::size_t>(n);
        if (e.filled && e.bytes.size() == size && std::memcmp(e.bytes.data(), p, size) == 0)
            return e.value;
        e.bytes.assign(p, size);
        e.value = decode(p, n);
        e.filled = true;
        return e.value;
    }

    // Puts `v` in `out` unless `out` already shares its text (the row before read the same one in
    // the same place): a copy costs two atomic operations and two indirect calls per value.
    static void assign(QVariant& out, const QVariant& v)
    {
        if (out.metaType() == v.metaType() && v.metaType().id() == QMetaType::QString
            && static_cast<const QString*>(out.constData())->isSharedWith(*static_cast<const QString*>(v.constData())))
            return;
        out = v;
    }

private:
    struct Entry {
        std::string bytes; // keeps its storage from row to row
        QVariant value;
        bool filled = false;
    };
    QVector<Entry> m_last;
};

} // namespace db
