/*
 * Prepares the databases the search tests run on and turns a person's gestures into Qt key and
 * mouse events. Fixture::use() opens or reuses a connection, publishes it and fills it the first
 * time; exec() and scalar() name no connection of their own, so they belong between use() and
 * release(). The gesture functions take their points from the grid's current layout, so the grid
 * needs its size and columns before a click.
 */
#include "SearchTestKit.h"

#include "TestDatabases.h"

#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/QueryModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace searchtest {

// The names carry the characters a search could misread: percent, quote, underscore, backslash,
// exclamation and question mark. Suites expect particular codes, such as 2 for "50%off", so
// changing a row changes their results.
QList<Fixture::Company> Fixture::companyRows()
{
    return {{1, QStringLiteral("ALFA COMERCIO LTDA"), QStringLiteral("RECIFE")},
            {2, QStringLiteral("BETA 50% OFF S/A"), QStringLiteral("NATAL")},
            {3, QStringLiteral("GAMA O'BRIEN ME"), QStringLiteral("OLINDA")},
            {4, QStringLiteral("DELTA_TESTE EIRELI"), QString()},
            {5, QStringLiteral("EPSILON BARRA\\INVERTIDA"), QStringLiteral("recife")},
            {6, QStringLiteral("ZETA !EXCLAMA? LTDA"), QStringLiteral("PAULISTA")}};
}

QStringList Fixture::companyNamesDescending()
{
    QStringList names;
    for (const Company& c : companyRows())
        names << c.razaoSocial;
    std::sort(names.begin(), names.end(), std::greater<QString>());
    return names;
}

void Fixture::use(db::Backend backend, bool standardStringsOff)
{
    // The old Database goes first, because make_unique below would otherwise build a second one
    // under the same name while it still exists.
    m_database.reset();
    const bool off = standardStringsOff && backend == db::Backend::Postgres;
    // Two slots per backend, the odd one for standard strings off: a backend value of 1 uses keys
    // 2 and 3. The reference stays valid in a std::map, so assigning to it below fills the slot.
    auto& c = m_connections[int(backend) * 2 + (off ? 1 : 0)];
    const bool fresh = !c;
    if (fresh) {
        const db::ConnectionSpec endpoint = testdb::freshDatabase(backend);
        if (off) {
            // A setting made with ALTER DATABASE reaches only sessions started afterwards, so a
            // separate connection makes it before the lasting one is opened.
            auto admin = db::Connection::open(endpoint);
            admin->exec(
                QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off")
                    .arg(admin->endpoint().pgConninfo.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0)));
        }
        c = db::Connection::open(endpoint);
    }
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // The map keeps ownership of the connection. It is declared before m_database and therefore
    // destroyed after it.
    m_database->attachHandle(c.get());
    // A reused connection still has its tables, and creating them again would fail.
    if (!fresh)
        return;
    exec(QStringLiteral("CREATE TEMP TABLE pessoa (\"CODIGO\" INTEGER, \"NOME\" VARCHAR(60), \"CIDADE\" VARCHAR(60),"
                        " \"ATIVO\" INTEGER)"));
    exec(QStringLiteral("INSERT INTO pessoa VALUES (1, 'ANA SILVA', 'RECIFE', 1), (2, 'BRUNO COSTA', 'NATAL', 1),"
                        " (3, 'CARLA DIAS', 'RECIFE', 0), (4, 'DAVI O''NEIL', 'OLINDA', 1),"
                        " (5, 'ELISA RAMOS', NULL, 1), (6, 'Fabio Lima', 'natal', 0)"));
    for (const Company& e : companyRows()) {
        db::Query q;
        q.setSql(QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, municipio) VALUES (:c, :r, :m)"));
        q.setInteger(QStringLiteral("c"), e.codigo);
        q.setString(QStringLiteral("r"), e.razaoSocial);
        // A null city must be stored as NULL, not as an empty text.
        q.setValue(QStringLiteral("m"), e.municipio.isNull() ? QVariant() : QVariant(e.municipio));
        q.execSql();
    }
    exec(QStringLiteral("CREATE TABLE sentinela (marca INTEGER)"));
    exec(QStringLiteral("INSERT INTO sentinela VALUES (1)"));
}

// Only the published Database goes; the connections stay open for the next use().
void Fixture::release() { m_database.reset(); }

void Fixture::exec(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.execSql();
}

qint64 Fixture::scalar(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    return q.field(0).asInteger();
}

void typeInto(QWidget* edit, const QString& text) { QTest::keyClicks(edit, text); }

// Deletes through the keyboard, so the edit signals textEdited, which clear() would not. A widget
// that is not a QLineEdit is left alone.
void clearEdit(QWidget* edit)
{
    if (auto* e = qobject_cast<QLineEdit*>(edit)) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
    }
}

void press(QDialog* window, int key)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

void clickTitle(grid::DataGrid* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    // The middle of the section keeps clear of the resize handles at its edges: a section at 100
    // that is 60 wide is clicked at 130.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void clickCell(grid::DataGrid* grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->queryModel()->index(row, column)).center());
}

void clickCheckBox(grid::DataGrid* grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->checkBoxRect(row, column).center());
}

void doubleClickCell(grid::DataGrid* grid, int row, int column)
{
    const QPoint at = grid->visualRect(grid->queryModel()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click may accept the row and destroy the window with its grid. QPointer then
    // becomes null and the release is skipped.
    QPointer<QWidget> viewport(grid->viewport());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    if (viewport)
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

QStringList shownColumn(grid::DataGrid* grid, const QString& field)
{
    grid::QueryModel* m = grid->queryModel();
    const int column = m->columnOfField(field);
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, column)).toString();
    return out;
}

} // namespace searchtest
