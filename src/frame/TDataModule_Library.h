#pragma once
#include "db/Database.h"
#include "ui/LangDispatcher.h"
#include "ui/Localizer.h"

#include <QObject>
#include <memory>

// What every window of the module shares: the connection Database1 published as "Data_Base",
// the language dispatcher and the grid kit's localizer.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override; // closes a connection of its own, drops an adopted one

    db::Database& Database1() { return *m_database; }
    ui::LangDispatcher& siLangDispatcher_Main() { return m_lang; }
    ui::Localizer& cxLocalizer() { return m_localizer; }

    // The settings a connection of its own starts with, until the host's list replaces them.
    static db::ParamList designTimeParams();
    // Folder whose "traducaodevexpress.ini" the localizer reads (the host executable's folder).
    static QString translationFolder();

    void SetEmpresa(double codigo_empresa);

private:
    void DataModuleCreate();
    void Database1AfterConnect(db::Database& sender);

    ui::LangDispatcher m_lang;
    std::unique_ptr<db::Database> m_database;
    ui::Localizer m_localizer;
};

extern TDataModule_Library* DataModule_Library;
