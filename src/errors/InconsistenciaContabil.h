#pragma once

// The server's package of online-accounting inconsistencies, as the error window drives it.
class InconsistenciaContabil {
public:
    // Writes the session's pending inconsistencies into KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO.
    static void grava();
    // Resets the package and deletes every row of the table, as one unit: either both happen
    // or neither does.
    static void zera();
};
