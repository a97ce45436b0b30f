/*
 * Builds one radio button per caption and uses the caption's position as the button's id in the
 * button group, so reading and setting the choice need no table of their own.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "ui/Accessible.h"

RadioGroup::RadioGroup(const QStringList& items, int columns, QWidget* parent)
    : QWidget(parent), m_items(items), m_group(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        b->setObjectName(QStringLiteral("%1_Item%2").arg(objectName()).arg(i));
        m_group->addButton(b, i);
        // Rows fill from left to right: with 3 columns, item 4 goes to row 1, column 1.
        grid->addWidget(b, i / columns, i % columns);
    }
}

void RadioGroup::describe(const QString& name, const QString& description)
{
    ui::describe(this, name, description);
    for (QAbstractButton* b : m_group->buttons())
        ui::describe(b, b->text(), QStringLiteral("%1: %2").arg(ui::readableCaption(name), ui::readableCaption(b->text())));
}

// -1 while no button is checked.
int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // An index without a button, -1 included, leaves the choice as it was.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}
