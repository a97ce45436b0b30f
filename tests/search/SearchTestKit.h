#pragma once
#include "ScriptedDialogs.h"
#include "db/Backend.h"
#include "db/Connection.h"
#include "db/Database.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace grid {
class DataGrid;
}

// What the search suites share: the small test tables on both backends, a message-box and modal
// stand-in that drives a window from inside its modal loop, and a person's gestures.
namespace searchtest {

// One connection per backend, kept for the whole run (the tables are temporary), published as
// "Data_Base" for the case that runs.
//   pessoa: CODIGO, NOME, CIDADE, ATIVO with six rows:
//   1 ANA SILVA RECIFE 1 | 2 BRUNO COSTA NATAL 1 | 3 CARLA DIAS RECIFE 0 |
//   4 DAVI O'NEIL OLINDA 1 | 5 ELISA RAMOS (null) 1 | 6 Fabio Lima natal 0
//   kavro_fis.empresa, the schema's own table (unquoted names), with companyRows();
//   sentinela: one row, which no search may touch.
// `standardStringsOff`: on PostgreSQL, a database whose sessions start with
// standard_conforming_strings off.
class Fixture {
public:
    void use(db::Backend backend, bool standardStringsOff = false);
    void release();
    void exec(const QString& sql);
    qint64 scalar(const QString& sql);

    // codigo_empresa, razao_social, municipio of the companies the fixture writes.
    struct Company {
        int codigo;
        QString razaoSocial;
        QString municipio;
    };
    static QList<Company> companyRows();
    static QStringList companyNamesDescending();

private:
    std::map<int, std::unique_ptr<db::Connection>> m_connections;
    std::unique_ptr<db::Database> m_database;
};

// The control of that name in a window; a missing control ends the run.
template <typename T> T* control(const QObject* window, const char* name)
{
    T* w = window->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void typeInto(QWidget* edit, const QString& text);
void clearEdit(QWidget* edit);
void press(QDialog* window, int key); // to the window's focused control
void clickTitle(grid::DataGrid* grid, int column);
void clickCell(grid::DataGrid* grid, int row, int column);
void clickCheckBox(grid::DataGrid* grid, int row, int column);
void doubleClickCell(grid::DataGrid* grid, int row, int column);
// The texts the grid shows in the column bound to `field`, top to bottom.
QStringList shownColumn(grid::DataGrid* grid, const QString& field);

} // namespace searchtest
