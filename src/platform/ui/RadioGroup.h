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

private:
    QStringList m_items;
    QButtonGroup* m_group;
};
