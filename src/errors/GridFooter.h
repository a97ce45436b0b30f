#pragma once
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QTableView;

// A grid's footer: a strip under the view with summaries that stand under their columns and
// follow them as columns are resized or scrolled. A count summary shows the view's number of
// rows in a display format such as "Total:,0".
class GridFooter : public QFrame {
    Q_OBJECT
public:
    GridFooter(QTableView* view, QWidget* parent = nullptr);

    // Adds a row count under `column`; the label takes `objectName`.
    QLabel* addCountSummary(int column, const QString& displayFormat, const QString& objectName);
    // The text shown under `column`; empty when it has no summary.
    QString summaryText(int column) const;

    static QString formatCount(qint64 count, const QString& displayFormat);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Summary {
        int column;
        QString format;
        QLabel* label;
    };
    void refresh();
    void place();

    QTableView* m_view;
    QList<Summary> m_summaries;
};
