#pragma once
#include "db/ConnectionSpec.h"

#include <QString>

// The benchmark's database: an SQLite folder or a PostgreSQL database. When it holds no schema yet,
// the schema is installed and the demo data written for the two years up to `year`, at `scale`
// items per company and month.
class BenchDatabase {
public:
    static db::ConnectionSpec sqlite(const QString& folder, int scale, int year);
    static db::ConnectionSpec postgres(const QString& conninfo, int scale, int year);

private:
    static void generate(const db::ConnectionSpec& endpoint, int scale, int year);
};
