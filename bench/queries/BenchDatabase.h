#pragma once
#include "db/ConnectionSpec.h"

#include <QString>

// The benchmark's database: an SQLite folder or a PostgreSQL database. When it holds no schema yet,
// the schema is installed and the demo data written for `year` and the `years` before it, at
// `scale` items per company and month; on PostgreSQL with the documents partitioned by year when
// `partitioned` is set. A database already filled is used as it stands.
class BenchDatabase {
public:
    static db::ConnectionSpec sqlite(const QString& folder, int scale, int year, int years = 1);
    static db::ConnectionSpec postgres(const QString& conninfo, int scale, int year, int years = 1, bool partitioned = false);

private:
    static void generate(const db::ConnectionSpec& endpoint, int scale, int year, int years);
};
