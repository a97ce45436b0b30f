/*
 * Puts together a year of monthly exports, closings and file checks, and shows it as a document or
 * as plain text. carregarResumo runs the export for each month and type, looks up the latest
 * closing and check, and has linhaResumo join them into a row; documentoResumo and textoResumo
 * then only format those rows. gravarConferencia adds a check to the table that ultimaConferencia
 * reads, so a new check appears the next time the year is loaded.
 */
#include "ResumoAno.h"

#include "FonteApuracao.h"
#include "MemoriaCalculo.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"

namespace filing {

using decimal::Decimal;

namespace {

// Month first with two digits: year 2026 and month 3 give "03/2026".
QString mesAno(int ano, int mes) { return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano); }
QString dia(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy")); }
QString quando(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

// An amount appears only when it would be filed or is exactly 0; a month with nothing to file but
// a nonzero amount says so in words, so that the figure is not taken for a filed one. A refusal
// falls through to the last line.
QString agoraTexto(const LinhaResumo& l)
{
    switch (l.situacao) {
    case Situacao::Lancar: return valorBr(l.valor);
    case Situacao::NadaALancar: return l.valor == 0 ? QStringLiteral("0,00") : QStringLiteral("nada a lançar");
    case Situacao::Recusada: break;
    }
    return QStringLiteral("recusado");
}

// This order sets the order of the loaded rows, of the tables in the document and of the blocks in
// the text.
QList<TipoEstorno> tipos() { return {TipoEstorno::ConsumoProprio, TipoEstorno::Credito}; }

QString textoCampo(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); }

} // namespace

// The movement is worked out only against a closing. An empty movement therefore means "unchanged"
// only when fechado is set, and readers must test fechado first.
LinhaResumo linhaResumo(const Exportacao& e, const std::optional<Fechamento>& fechado,
                        const std::optional<Conferencia>& conferido)
{
    LinhaResumo l;
    l.mes = e.mes;
    l.tipo = e.tipo;
    l.situacao = e.situacao;
    l.motivo = e.motivo;
    l.valor = e.valor;
    l.fechado = fechado;
    if (fechado)
        l.movimento = oQueMudou(*fechado, e);
    l.conferido = conferido;
    return l;
}

// Sums up the movement by the wording of its items, so the texts compared here must match those
// that oQueMudou produces. An item that is neither the amount, the configuration nor a SHA-256
// counts as one document.
QString movimentoCurto(const LinhaResumo& l)
{
    if (!l.fechado)
        return QStringLiteral("não fechado");
    if (l.movimento.isEmpty())
        return QStringLiteral("nada mudou");
    QStringList partes;
    int documentos = 0;
    for (const Movimentacao& m : l.movimento) {
        // The plus is added here when the amount did not fall: 115,00 now against 100,00 closed,
        // with a difference of "15,00", reads "valor +15,00". For a fall the difference is printed
        // as it came.
        if (m.item == QLatin1String("Valor do estorno"))
            partes
                << QStringLiteral("valor %1%2").arg(l.valor >= l.fechado->valor ? QStringLiteral("+") : QString(), m.diferenca);
        else if (m.item.startsWith(QLatin1String("Configuração")))
            partes << QStringLiteral("configuração");
        else if (!m.item.startsWith(QLatin1String("SHA-256")))
            ++documentos;
    }
    if (documentos > 0)
        partes << (documentos == 1 ? QStringLiteral("1 documento") : QStringLiteral("%1 documentos").arg(documentos));
    // Reached when the only items were SHA-256 ones: the content differs although no amount,
    // configuration or document was reported.
    if (partes.isEmpty())
        partes << QStringLiteral("linhas");
    return QStringLiteral("mudou: ") + partes.join(QStringLiteral("; "));
}

// Zero differences read "confere em 18/12/2026"; two read "2 dif. em 18/12/2026". A missing check
// is kept apart from a clean one.
QString conferenciaCurta(const LinhaResumo& l)
{
    if (!l.conferido)
        return QStringLiteral("não conferido");
    const Conferencia& c = *l.conferido;
    return c.diferencas == 0 ? QStringLiteral("confere em %1").arg(dia(c.dataHora))
                             : QStringLiteral("%1 dif. em %2").arg(c.diferencas).arg(dia(c.dataHora));
}

// Makes one table per reversal type, then a legend and the signature block as lists of pairs.
// Nothing is loaded or recalculated here apart from the yearly totals.
DocumentoSecoes documentoResumo(const ResumoAno& r, const QString& usuario, const QDateTime& emitido)
{
    DocumentoSecoes d;
    d.titulo = QStringLiteral("Estorno de Créditos de ICMS - Resumo do Ano na EFD");
    d.codigo = QStringLiteral("EFD003");
    const Estabelecimento& est = r.estabelecimento;
    QStringList empresas;
    for (const Empresa& e : est.empresas)
        empresas << QString::number(e.codigo);
    d.identificacao << QStringLiteral("Estabelecimento: %1 - %2").arg(cnpjFormatado(est.cnpj), est.razaoSocial)
                    << QStringLiteral("UF: %1    Inscrição estadual: %2    Empresas do CGC: %3    Ano: %4")
                           .arg(est.uf, est.inscricaoEstadual, empresas.join(QStringLiteral(", ")))
                           .arg(r.ano);
    d.usuario = usuario;
    for (TipoEstorno tipo : tipos()) {
        SecaoRelatorio s{nomeTipo(tipo),
                         true,
                         {QStringLiteral("Mês"), QStringLiteral("Valor agora"), QStringLiteral("Valor fechado"),
                          QStringLiteral("Fechado em"), QStringLiteral("Desde então"), QStringLiteral("Arquivo mesclado")},
                         {}};
        // The two totals may cover different months. With January at 100,00 now and 90,00 closed,
        // and February refused now but closed at 50,00, they come to 100,00 and 140,00.
        Decimal agora, fechado;
        for (const LinhaResumo& l : r.linhas) {
            if (l.tipo != tipo)
                continue;
            // The extra words go into the first column, the one that wraps. A closed month that
            // has moved shows its movement even if it is refused now; the reason for a refusal,
            // cut to its first line and 90 characters, shows only otherwise.
            QString mes = mesAno(r.ano, l.mes);
            // The movement in words where the short column cannot hold it.
            if (l.fechado && !l.movimento.isEmpty())
                mes += QStringLiteral("  ") + movimentoCurto(l);
            else if (l.situacao == Situacao::Recusada)
                mes += QStringLiteral("  recusado: ") + l.motivo.section(QLatin1Char('\n'), 0, 0).left(90);
            s.linhas << QStringList{mes,
                                    agoraTexto(l),
                                    l.fechado ? valorBr(l.fechado->valor) : QStringLiteral("—"),
                                    l.fechado ? dia(l.fechado->dataHora) : QStringLiteral("não fechado"),
                                    !l.fechado              ? QStringLiteral("—")
                                    : l.movimento.isEmpty() ? QStringLiteral("nada mudou")
                                                            : QStringLiteral("mudou"),
                                    conferenciaCurta(l)};
            // Only amounts that would really be filed count; a refused month may still carry a
            // value in its row.
            if (l.situacao == Situacao::Lancar)
                agora += l.valor;
            if (l.fechado)
                fechado += l.fechado->valor;
        }
        // Added even when the type has no rows, so the table is never empty. Twelve months and the
        // total make 13 rows, few enough for montarRelatorio to keep the table on one page.
        s.linhas << QStringList{
            QStringLiteral("Total do ano"), valorBr(agora), valorBr(fechado), QString(), QString(), QString()};
        d.secoes << s;
    }
    // Built as pairs (tabela false), hence without captions; it explains three of the table's
    // columns to whoever reads the printed page.
    SecaoRelatorio nota{QStringLiteral("Leitura"), false, {}, {}};
    nota.linhas << QStringList{QStringLiteral("Valor agora"),
                               QStringLiteral("o que a exportação do mês lançaria hoje, dos demonstrativos")};
    nota.linhas << QStringList{QStringLiteral("Fechado em"), QStringLiteral("o último fechamento do mês e o seu valor")};
    nota.linhas << QStringList{QStringLiteral("Arquivo mesclado"),
                               QStringLiteral("a última conferência de um arquivo da EFD do mês (efd confere), com o seu "
                                              "resultado; o SHA-256 do arquivo está no CSV e na saída de texto")};
    d.secoes << nota;
    SecaoRelatorio assinatura{QStringLiteral("Emissão e responsáveis"), false, {}, {}};
    assinatura.linhas << QStringList{QStringLiteral("Emitido por"), QStringLiteral("%1 em %2").arg(usuario, quando(emitido))};
    // Appending a list of rows adds its three rows one by one, after the line that says who issued
    // the document and when.
    assinatura.linhas << linhasDeAssinatura(usuario);
    d.secoes << assinatura;
    return d;
}

// Gives in full what the document shortens: closing number and user, each movement with its old
// and new value, and the checked file with its hash. Details follow their month on lines indented
// further.
QStringList textoResumo(const ResumoAno& r)
{
    QStringList out;
    out << QStringLiteral("Estabelecimento %1 (%2), ano %3")
               .arg(cnpjFormatado(r.estabelecimento.cnpj), r.estabelecimento.uf)
               .arg(r.ano);
    for (TipoEstorno tipo : tipos()) {
        out << nomeTipo(tipo);
        for (const LinhaResumo& l : r.linhas) {
            if (l.tipo != tipo)
                continue;
            QString linha = QStringLiteral("  %1  agora %2").arg(mesAno(r.ano, l.mes), agoraTexto(l));
            if (l.fechado)
                linha += QStringLiteral("  fechado %1 em %2 por %3 (nº %4)  %5")
                             .arg(valorBr(l.fechado->valor), quando(l.fechado->dataHora), l.fechado->usuario)
                             .arg(l.fechado->id)
                             .arg(movimentoCurto(l));
            else
                linha += QStringLiteral("  não fechado");
            linha += QStringLiteral("  ") + conferenciaCurta(l);
            out << linha;
            // Line breaks in the reason become spaces, so that it stays a single line of output.
            if (l.situacao == Situacao::Recusada)
                out << QStringLiteral("      recusado: %1").arg(QString(l.motivo).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            for (const Movimentacao& m : l.movimento)
                out << QStringLiteral("      %1: %2 -> %3").arg(m.item, m.fechado, m.agora);
            if (l.conferido)
                out << QStringLiteral("      conferido: %1, SHA-256 %2, %3 verificações, %4 diferença(s), por %5 em %6")
                           .arg(l.conferido->arquivo, l.conferido->sha256)
                           .arg(l.conferido->verificacoes)
                           .arg(l.conferido->diferencas)
                           .arg(l.conferido->usuario, quando(l.conferido->dataHora));
        }
    }
    return out;
}

// Runs the export 24 times, twelve months for each of two types, one after another; an exception
// in any month ends the whole load.
ResumoAno carregarResumo(int codigoEmpresa, int ano, const QString& base)
{
    ResumoAno r;
    r.empresa = codigoEmpresa;
    r.ano = ano;
    for (TipoEstorno tipo : tipos()) {
        for (int mes = 1; mes <= 12; ++mes) {
            const Exportacao e = exportar(carregarApuracao(codigoEmpresa, ano, mes, tipo, base));
            // The establishment comes from the first export that names a CNPJ, since a month may
            // come back without one.
            if (r.estabelecimento.cnpj.isEmpty())
                r.estabelecimento = e.estabelecimento;
            // Closings and checks are looked up by CNPJ, so a month without one gets neither and
            // shows as not closed and not checked.
            const QString cnpj = e.estabelecimento.cnpj;
            r.linhas << linhaResumo(e, cnpj.isEmpty() ? std::nullopt : ultimoFechamento(cnpj, ano, mes, tipo, base),
                                    cnpj.isEmpty() ? std::nullopt : ultimaConferencia(cnpj, ano, mes, tipo, base));
        }
    }
    return r;
}

// Records the result of a check as a new row; earlier checks of the same month stay, and
// ultimaConferencia picks the newest.
int gravarConferencia(const Conferencia& c, const QString& base)
{
    // The user and the time are the database's own, as for a closing; on the server only the
    // routine writes a check.
    db::Query q(base);
    const db::Backend backend = q.database().connection().dialect().backend();
    // Both statements use the same parameter names, so the bindings below serve either. The casts
    // give the server the argument types of the routine. In the other branch the number is the
    // highest so far plus one; MAX over an empty table still yields a row, with null, which
    // COALESCE turns into 0, so the first check is number 1.
    if (backend == db::Backend::Postgres)
        q.setSql(QStringLiteral("SELECT kavro_fis.grava_conferencia(CAST(:CGC AS text), CAST(:ANO AS integer), "
                                "CAST(:MES AS integer), CAST(:TIPO AS text), CAST(:ARQUIVO AS text), CAST(:HASH AS text), "
                                "CAST(:VERIFICACOES AS integer), CAST(:DIFERENCAS AS integer)) AS ID"));
    else
        q.setSql(QStringLiteral("INSERT INTO KAVRO_FIS.EFD_CONFERENCIA (ID_CONFERENCIA, CGC, ANO, MES, TIPO_ESTORNO, ARQUIVO, "
                                "HASH_ARQUIVO, VERIFICACOES, DIFERENCAS, USUARIO, DATA_HORA) "
                                "SELECT COALESCE(MAX(ID_CONFERENCIA), 0) + 1, :CGC, :ANO, :MES, :TIPO, :ARQUIVO, :HASH, "
                                ":VERIFICACOES, :DIFERENCAS, kavro_user(), strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') "
                                "FROM KAVRO_FIS.EFD_CONFERENCIA"));
    vincularMes(q, c.cnpj, c.ano, c.mes, c.tipo);
    // Keeps the last 260 characters, because the end of a long path holds the file's name.
    q.setString(QStringLiteral("ARQUIVO"), c.arquivo.right(260));
    q.setString(QStringLiteral("HASH"), c.sha256);
    q.setInteger(QStringLiteral("VERIFICACOES"), c.verificacoes);
    q.setInteger(QStringLiteral("DIFERENCAS"), c.diferencas);
    return gravarNumerado(q);
}

// Sorts by number descending and reads only the first row, so "latest" means the highest number,
// not the latest time. Without a check for the month the result is empty.
std::optional<Conferencia> ultimaConferencia(const QString& cnpj, int ano, int mes, TipoEstorno tipo, const QString& base)
{
    db::Query q(base);
    q.setSql(
        QStringLiteral("SELECT ID_CONFERENCIA, ARQUIVO, HASH_ARQUIVO, VERIFICACOES, DIFERENCAS, USUARIO, DATA_HORA "
                       "FROM KAVRO_FIS.EFD_CONFERENCIA WHERE CGC = :CGC AND ANO = :ANO AND MES = :MES AND TIPO_ESTORNO = :TIPO "
                       "ORDER BY ID_CONFERENCIA DESC"));
    vincularMes(q, cnpj, ano, mes, tipo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Conferencia c;
    // Read by position: ID_CONFERENCIA has to stay the first column of the SELECT. The other
    // columns are read by name.
    c.id = static_cast<int>(q.field(0).asInteger());
    // The key is copied from the arguments, as the query filters on it and does not select it.
    c.cnpj = cnpj;
    c.ano = ano;
    c.mes = mes;
    c.tipo = tipo;
    c.arquivo = textoCampo(q, "ARQUIVO");
    c.sha256 = textoCampo(q, "HASH_ARQUIVO");
    c.verificacoes = static_cast<int>(q.fieldByName(QStringLiteral("VERIFICACOES")).asInteger());
    c.diferencas = static_cast<int>(q.fieldByName(QStringLiteral("DIFERENCAS")).asInteger());
    c.usuario = textoCampo(q, "USUARIO");
    c.dataHora = q.fieldByName(QStringLiteral("DATA_HORA")).asDateTime();
    return c;
}

} // namespace filing
