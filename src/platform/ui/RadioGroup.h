#pragma once
#include <QStringList>
#include <QWidget>

class QButtonGroup;

// Radio buttons in columns, read and set by item index; borderless and transparent.
class RadioGroup : public QWidget {
    Q_OBJECT
public:
    RadioGroup(const QStringList& items, int columns, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QStringList items() const { return m_items; }
    // Names the group and each of its buttons for a screen reader: a button by its caption, its
    // description the group's name with the caption.
    void describe(const QString& name, const QString& description);

private:
    QStringList m_items;
    QButtonGroup* m_group;
};
