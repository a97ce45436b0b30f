#pragma once
#include "ApuracaoIcms.h"
#include "Exportacao.h"
#include "LeituraEfd.h"

#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace filing {

// What the merge may do beyond placing our lines.
struct OpcoesMescla {
    // Lines this system wrote for the month before (recognised by the SHA-256 of an earlier
    // export of the month, as its closing stores it) are replaced by today's only when set.
    bool substituir = false;
    // An E111 of our code that this system did not write stays; ours goes beside it only when set.
    bool acrescentar = false;
    // E116 left as it is (the file will not validate) instead of made to add up to 13 + 15.
    bool manterE116 = false;
    // The E116 to adjust, by its line in the input file, when the file holds several candidates.
    int linhaE116 = 0;
};

// The ERP's data the merge may need: participants for a 0150 the file lacks, items (and their
// units) for a 0200 (and 0190) it lacks, the state's way of
// paying for an E116 the file lacks, the participant code template, and the SHA-256 of the lines
// earlier exports of the month stored.
struct CadastroMescla {
    QList<ParticipanteErp> participantes;
    QList<ItemErp> itens;
    std::optional<RecolhimentoUf> recolhimento;
    QString modeloParticipante = QStringLiteral("{CNPJ}");
    QStringList hashesAnteriores;
};

struct ResultadoMescla {
    QByteArray arquivo; // the whole new file (mesclar() on bytes only)
    QByteArray blocoE;  // 0000 and block E alone, for the validator's block import
    bool substituiu = false;
    decimal::Decimal valorSubstituido;
    bool jaEstava = false; // the file already held today's lines: nothing added
    // E110 fields 05, 11, 13 and 14 before and after.
    SaldosE110 antes, depois;
    decimal::Decimal debitoEspecial; // field 15
    decimal::Decimal somaE116;       // after the merge
    decimal::Decimal diferencaE116;  // (13 + 15) − Σ E116.VL_OR after the merge: 0 unless kept
    int linhasIncluidas = 0;
    QStringList alteracoesE116;     // every change to E116, in words
    QStringList cadastrosIncluidos; // the 0150, 0190 and 0200 lines written
    QStringList avisos;
    bool convertidoDeUtf8 = false;
    QString sha256Entrada;
};

// Places the export's E111 group in the establishment's EFD file of the month, after the month's
// E110 adjustments, and leaves a file the validator takes: E113 participants mapped to the
// file's 0150 by CNPJ or CPF (a 0150 written from the ERP for one the file lacks), E113 items
// the file's 0200 lacks written from the ERP (with a 0190 for a unit it lacks), E110 fields
// 05, 11, 13 and 14 recomputed, E116 made to add up to fields 13 + 15, and every counter (X990,
// 9900, 9990, 9999) recounted. The file is read twice as a stream, never held whole: plan() reads
// it and decides everything (a refusal throws ErroEfd, and nothing is written); write() reads it
// again and writes the new file, checking that it did not change in between.
class MesclagemEfd {
public:
    MesclagemEfd(const Exportacao& exportacao, const OpcoesMescla& opcoes, const CadastroMescla& cadastro);

    ResultadoMescla planejar(QIODevice& entrada);
    void gravar(QIODevice& entrada, QIODevice& saida) const;

private:
    const Exportacao& m_exp;
    OpcoesMescla m_opcoes;
    CadastroMescla m_cadastro;
    QString m_sha256;
    QList<RegistroEfd> m_blocoE;
    QList<RegistroEfd> m_novos0150;
    QList<RegistroEfd> m_novos0190;
    QList<RegistroEfd> m_novos0200;
    qint64 m_linhasBloco0 = 0;
    QList<QPair<QString, qint64>> m_9900; // type and count, in the order of the new file
    qint64 m_linhasBloco9 = 0;
    qint64 m_total = 0;
    bool m_planejado = false;
};

// The whole merge in memory, for small files and tests.
ResultadoMescla mesclar(const QByteArray& efd, const Exportacao& exportacao, const OpcoesMescla& opcoes = {},
                        const CadastroMescla& cadastro = {});

} // namespace filing
