/*
 * Keeps the chosen key apart from the list, so that it outlives a reload. A change of index by the
 * user updates m_key, while refresh() and select() set m_selecting so that their own index changes
 * leave it alone.
 */
#include "LookupComboBox.h"

#include "db/Query.h"

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_selecting && index >= 0)
            m_key = itemData(index);
    });
}

void LookupComboBox::setListSource(db::Query* query, const QString& keyField, const QString& listField)
{
    m_query = query;
    m_keyField = keyField;
    m_listField = listField;
}

void LookupComboBox::refresh()
{
    // Clearing the box and adding its first item both change the index, which would otherwise
    // replace the key with the first row's.
    m_selecting = true;
    clear();
    if (m_query && m_query->isOpen()) {
        for (m_query->first(); !m_query->eof(); m_query->next())
            addItem(m_query->fieldByName(m_listField).asString(), m_query->fieldByName(m_keyField).value());
    }
    m_selecting = false;
    select();
}

void LookupComboBox::setKeyValue(const QVariant& key)
{
    m_key = key;
    select();
}

void LookupComboBox::select()
{
    int found = -1;
    // Keys are compared as text, so the number 5 matches "5"; the first match wins, and a null key
    // matches no row.
    for (int i = 0; i < count() && !m_key.isNull(); ++i)
        if (itemData(i).toString() == m_key.toString()) {
            found = i;
            break;
        }
    m_selecting = true;
    setCurrentIndex(found);
    m_selecting = false;
}

QString LookupComboBox::displayText() const { return currentIndex() >= 0 ? currentText() : QString(); }
