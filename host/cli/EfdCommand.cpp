/*
 * Exports, merges, checks or summarises credit reversals for the EFD from the command line. runEfd
 * takes the action from the first argument and hands the rest to one handler, which validates its
 * options before it opens a Sessao. The month actions turn a Pedido into a filing::Exportacao and
 * work from that; the year summary loads its own data. The filing calls receive no session object,
 * so the Sessao has to exist before them and stay alive until the handler ends. Messages go
 * through imprimir to one process-wide stream, which has to be chosen before the first line is
 * printed.
 */
#include "CliCommon.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RoleStep.h"
#include "estorno/FonteRelatorio.h"
#include "filing/CadastroEfd.h"
#include "filing/ConferenciaEfd.h"
#include "filing/FonteApuracao.h"
#include "filing/MemoriaCalculo.h"
#include "filing/MesclagemEfd.h"
#include "filing/PlanilhaSecoes.h"
#include "filing/ResumoAno.h"
#include "report/Document.h"
#include "report/PdfWriter.h"
#include "report/Report.h"
#include "report/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>

namespace {

// What identifies one month's reversal. The default of tipo matters: pedido() leaves it in place
// when the option says consumo and assigns it just for credito.
struct Pedido {
    int empresa = 0;
    int ano = 0;
    int mes = 0;
    filing::TipoEstorno tipo = filing::TipoEstorno::ConsumoProprio;
};

// Reads a whole-number option. The pattern is matched against the trimmed text, so " 03 " passes
// as 03, while the error shows the value as it was typed, through terminalText. An absent option
// fails with the same UsageError as a malformed one.
int inteiro(const CliOptions& o, const QString& nome, const QRegularExpression& forma, const QString& explicacao)
{
    const QString v = o.value(nome).trimmed();
    if (!o.has(nome) || !forma.match(v).hasMatch())
        throw UsageError(QStringLiteral("--%1 %2, não '%3'").arg(nome, explicacao, terminalText(o.value(nome))));
    return v.toInt();
}

Pedido pedido(const CliOptions& o)
{
    // Nine digits at most keep the code inside an int: 999999999 is below 2147483647, so toInt
    // cannot overflow.
    static const QRegularExpression empresa(QStringLiteral("^[0-9]{1,9}$"));
    // Four digits and a year: 0000 is none.
    static const QRegularExpression ano(QStringLiteral("^(?!0000)[0-9]{4}$"));
    // Two digits are required: 03 gives 3, while 3, 00 and 13 are refused.
    static const QRegularExpression mes(QStringLiteral("^(0[1-9]|1[0-2])$"));
    Pedido p;
    p.empresa = inteiro(o, QStringLiteral("empresa"), empresa, QStringLiteral("precisa do código da empresa"));
    p.ano = inteiro(o, QStringLiteral("ano"), ano, QStringLiteral("precisa de um ano de quatro algarismos, de 0001 a 9999"));
    p.mes = inteiro(o, QStringLiteral("mes"), mes, QStringLiteral("vai de 01 a 12 (um mês por arquivo)"));
    // Compared as typed, without the trimming that inteiro does, and case matters: "Credito" is
    // refused.
    const QString tipo = o.value(QStringLiteral("tipo"));
    if (tipo == QLatin1String("credito"))
        p.tipo = filing::TipoEstorno::Credito;
    else if (tipo != QLatin1String("consumo"))
        throw UsageError(QStringLiteral("--tipo é consumo ou credito, não '%1'").arg(terminalText(tipo)));
    return p;
}

// Returns the option exactly as given, untrimmed, since it is used as a file name. An option
// present with an empty value is refused just like an absent one.
QString obrigatorio(const CliOptions& o, const QString& nome, const QString& oQue)
{
    if (!o.has(nome) || o.value(nome).isEmpty())
        throw UsageError(QStringLiteral("informe --%1 %2").arg(nome, oQue));
    return o.value(nome);
}

// Guards the EFD file against being written over by an output. It compares resolved paths first
// and then the file identity on disk, because different paths can lead to the same data.
bool mesmoArquivo(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath follows symbolic links but is empty for a file that does not exist, as a
    // new output usually does not. Without the fallback to the absolute path, two missing files
    // would both give an empty string and count as the same one.
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    if (ca == cb)
        return true;
    // Two names of one file (a hard link) are the same file too.
    struct stat sa {
    }, sb{};
    // A file that does not exist makes stat fail, and the answer is then false. Inode numbers are
    // unique just within one device, so both numbers have to agree.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The month's EFD file as given, open for reading; merge reads it twice, so it must be a file.
void abrirEfd(QFile& f, bool duasLeituras)
{
    // A name that does not exist passes both checks below and fails at open(), where errorString()
    // gives the reason.
    const QFileInfo info(f.fileName());
    if (info.exists() && info.isDir())
        throw std::runtime_error(QStringLiteral("%1 é uma pasta, não um arquivo EFD").arg(f.fileName()).toStdString());
    // A pipe is drained by its first reading and cannot be rewound. mesclarArquivo passes true
    // because it seeks back to the start after planning; conferirArquivo passes false, so this
    // check does not stop it from reading a FIFO.
    if (duasLeituras && info.exists() && !info.isFile())
        throw std::runtime_error(QStringLiteral("%1 não é um arquivo comum (dispositivo ou FIFO): a mescla lê o arquivo EFD "
                                                "duas vezes")
                                     .arg(f.fileName())
                                     .toStdString());
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("não foi possível ler %1: %2").arg(terminalText(f.fileName()), f.errorString()).toStdString());
}

// QIODevice::write may take fewer bytes than asked, or return -1. Either case is thrown from
// inside the callback, so that safefile::write does not see a normal return with an incomplete
// file.
void gravar(const QString& nome, const QByteArray& bytes)
{
    report::safefile::write(nome, [&](QIODevice& out) {
        if (out.write(bytes) != bytes.size())
            throw std::runtime_error(QStringLiteral("não foi possível gravar %1: %2").arg(nome, out.errorString()).toStdString());
    });
}

// Writes one CSV by itself, for confere and resumo. exportarLinhas puts its CSV in a batch
// instead, because there it has to appear together with the other outputs.
void gravarCsv(const QString& nome, const filing::DocumentoSecoes& d)
{
    report::safefile::write(nome, [&](QIODevice& out) { filing::gravarCsv(d, out); });
}

// Where the command's messages go: standard error when standard output carries a file.
FILE*& mensagens()
{
    // Handed out by reference so that exportarLinhas can assign stderr to it. The change lasts for
    // the rest of the process.
    static FILE* saida = stdout;
    return saida;
}

// One line of a message; what it carries from the database or the files has its control
// characters shown, not run (a line feed too: one call, one line).
void imprimir(const QString& texto) { std::fprintf(mensagens(), "%s\n", terminalText(texto).toLocal8Bit().constData()); }

// The calculation record as PDF into `saida`; returns its page count.
int memoriaEmPdf(const filing::DocumentoSecoes& memoria, QIODevice& saida)
{
    // The device type is set before generate(), which produces the pages. The count returned comes
    // from the same Document that was written, so the number shown to the user agrees with the
    // PDF.
    filing::RelatorioPronto pronto = filing::montarRelatorio(memoria);
    pronto.layout->setDeviceType(report::Report::DevicePdf);
    const std::shared_ptr<report::Document> documento = pronto.layout->generate();
    report::PdfWriter::write(*documento, saida, pronto.layout->documentName());
    return documento->pageCount();
}

// What the month files, printed beside the lines: the amount and the E110 field it goes to, the
// NF-e de ajuste to issue, the notes.
void resumo(const filing::Exportacao& e)
{
    imprimir(
        QStringLiteral("Estabelecimento %1 (%2), %3, %4")
            .arg(filing::cnpjFormatado(e.estabelecimento.cnpj), e.estabelecimento.uf, e.periodo(), filing::nomeTipo(e.tipo)));
    // Any other situation ends here with its reason. The lines below dereference e.ajuste without
    // a test, so they rely on Lancar meaning that an adjustment is present.
    if (e.situacao != filing::Situacao::Lancar) {
        imprimir(QStringLiteral("Nada a lançar: %1").arg(e.motivo));
        return;
    }
    imprimir(QStringLiteral("%1 %2: R$ %3 -> E110 campo %4")
                 .arg(filing::codigoModo(e.ajuste->modo), e.ajuste->codigo, filing::valorBr(e.valor), e.nomeCampoE110()));
    // The adjustment invoice is optional even when there is an amount to file, so its absence just
    // leaves these two lines out.
    if (e.nfe) {
        imprimir(QStringLiteral("NF-e de ajuste a emitir: valor R$ %1, CFOP %2, data %3")
                     .arg(filing::valorBr(e.nfe->valor), e.nfe->cfop, e.nfe->data.toString(QStringLiteral("dd/MM/yyyy"))));
        imprimir(QStringLiteral("  Informações adicionais: %1").arg(e.nfe->informacoes));
    }
    for (const QString& a : e.avisos)
        imprimir(QStringLiteral("Aviso: %1").arg(a));
}

// Keeps the database open for as long as a handler runs. The constructor opens the connection,
// takes the server role step on it and then attaches the raw handle to the Database named
// Data_Base. Handlers hold it as a local variable and never pass it on.
class Sessao {
public:
    explicit Sessao(const CliOptions& o) : m_conexao(db::Connection::open(o.connection())), m_base(QStringLiteral("Data_Base"))
    {
        db::serverRoleStep(*m_conexao);
        m_base.attachHandle(m_conexao.get());
    }

private:
    // Declaration order matters: members are destroyed in reverse, so m_base goes first, while the
    // connection behind its handle still exists. Swapping the two would leave m_base with a
    // dangling pointer during destruction.
    std::unique_ptr<db::Connection> m_conexao;
    db::Database m_base;
};

// Shared by mescla and confere. A refused month comes back as an ordinary result with its situacao
// set, not as an exception; exportarLinhas makes its own call because it reads through another
// base and stops on a refusal.
filing::Exportacao exportacaoDe(const Pedido& p)
{
    return filing::exportar(filing::carregarApuracao(p.empresa, p.ano, p.mes, p.tipo));
}

// Options common to the three month actions. Each handler copies the list before appending its own
// names, since << changes the list it is applied to. The year summary does not use it, having no
// month or type.
const QStringList kComuns{QStringLiteral("db"),  QStringLiteral("pg"),  QStringLiteral("empresa"),
                          QStringLiteral("ano"), QStringLiteral("mes"), QStringLiteral("tipo")};

// estornos efd exporta ... --out FILE [--memo FILE.pdf] [--csv FILE] [--xlsx FILE] [--fechar sim]
// "-" as --out or --csv writes that output to standard output, and the messages to standard error.
int exportarLinhas(const QStringList& args)
{
    // The file names and the closing flag are checked in full before the session opens, so a
    // mistyped command costs no database work and leaves no file behind.
    const CliOptions o(args, QStringList(kComuns) << QStringLiteral("out") << QStringLiteral("memo") << QStringLiteral("csv")
                                                  << QStringLiteral("xlsx") << QStringLiteral("fechar"));
    const Pedido p = pedido(o);
    const QString saida = obrigatorio(o, QStringLiteral("out"), QStringLiteral("ARQUIVO para as linhas"));
    const bool fechar = o.has(QStringLiteral("fechar"));
    // Closing writes to the database, so the option has to carry the literal word sim; any other
    // value is an error and not a silent no.
    if (fechar && o.value(QStringLiteral("fechar")) != QLatin1String("sim"))
        throw UsageError(QStringLiteral("--fechar sim registra o fechamento do mês"));
    o.requireFileName(QStringLiteral("memo"), QStringLiteral("a memória de cálculo em PDF vai para um arquivo"));
    o.requireFileName(QStringLiteral("xlsx"), QStringLiteral("a memória de cálculo em planilha vai para um arquivo"));
    const QString csv = o.value(QStringLiteral("csv"));
    const bool linhasNaSaida = report::safefile::isStandardOutput(saida);
    // Two files sent to one stream would run into each other and neither could be read back.
    if (linhasNaSaida && report::safefile::isStandardOutput(csv))
        throw UsageError(QStringLiteral("--out - e --csv -: só uma das saídas vai para a saída padrão"));
    // Done before the first imprimir, so that no message line ends up inside the file being piped
    // out.
    if (linhasNaSaida || report::safefile::isStandardOutput(csv))
        mensagens() = stderr;
    // An output that is no file to replace (a device, a FIFO, a folder) is refused before the work.
    for (const QString& arquivo : {saida, o.value(QStringLiteral("memo")), csv, o.value(QStringLiteral("xlsx"))})
        if (!arquivo.isEmpty() && !report::safefile::isStandardOutput(arquivo))
            report::safefile::checkedTarget(arquivo);
    Sessao sessao(o);
    // The statements' rows from the standby when one is configured; a month being closed reads the
    // primary's own rows, which its closing is stamped against.
    const estorno::FonteRelatorio fonte(QStringLiteral("Data_Base"), fechar ? estorno::FonteRelatorio::Finalidade::Fechamento
                                                                            : estorno::FonteRelatorio::Finalidade::Leitura);
    // Reads through fonte.base() where exportacaoDe would take no base. fonte has to outlive this
    // call and the comparison of factor bases further down, which uses the same source.
    const filing::Exportacao e = filing::exportar(filing::carregarApuracao(p.empresa, p.ano, p.mes, p.tipo, fonte.base()));
    // Stops a refused month before any output is written or any closing recorded. A month that
    // merely has nothing to file goes on and still gets its files. The padding gives two digits:
    // month 3 of 2024 reads 03/2024.
    if (e.situacao == filing::Situacao::Recusada)
        throw std::runtime_error(QStringLiteral("%1/%2 não pode ser lançado: %3")
                                     .arg(p.mes, 2, 10, QLatin1Char('0'))
                                     .arg(p.ano)
                                     .arg(e.motivo)
                                     .toStdString());

    // User and server time are read once and used for both the calculation record and the closing,
    // so the two carry the same name and instant.
    const QString usuario = filing::usuarioDaSessao();
    const QDateTime agora = filing::relogioDoServidor();
    // Read before any new closing is stored. Were it read after gravarFechamento, the comparison
    // below would set the month against itself and find no change.
    const std::optional<filing::Fechamento> fechado = filing::ultimoFechamento(e.estabelecimento.cnpj, p.ano, p.mes, p.tipo);
    // One document feeds the PDF, the CSV and the spreadsheet, so they agree with each other. The
    // section on factor bases has to be added before the writers run, and applies just to the
    // credit type.
    filing::DocumentoSecoes memoria = filing::memoriaDeCalculo(e, usuario, agora, fechado);
    if (p.tipo == filing::TipoEstorno::Credito)
        filing::acrescentarBasesFator(memoria, filing::compararBasesFator(p.empresa, p.ano, p.mes, fonte.base()));

    // The lines, the record and its CSV belong together: all are written aside first and put in
    // place together, so that a failure in any leaves every earlier file as it was.
    report::safefile::Batch arquivos;
    const QByteArray bytes = e.bytes();
    arquivos.writeOrStandardOutput(saida, [&](QIODevice& out) {
        if (out.write(bytes) != bytes.size())
            throw std::runtime_error(out.errorString().toStdString());
    });
    int paginas = 0;
    // paginas is captured by reference and gets its value when the callback runs; it is read for
    // the message after commit().
    if (o.has(QStringLiteral("memo")))
        arquivos.write(o.value(QStringLiteral("memo")), [&](QIODevice& out) { paginas = memoriaEmPdf(memoria, out); });
    if (o.has(QStringLiteral("csv")))
        arquivos.writeOrStandardOutput(csv, [&](QIODevice& out) { filing::gravarCsv(memoria, out); });
    // The spreadsheet writer needs a path and not an open device, hence writeByPath in place of
    // write.
    if (o.has(QStringLiteral("xlsx")))
        arquivos.writeByPath(
            o.value(QStringLiteral("xlsx")), [&](const QString& caminho) { filing::gravarXlsx(memoria, caminho); }, QByteArray());
    // The messages and the closing come after this point: if commit() throws, no file is announced
    // and the month is not recorded as closed.
    arquivos.commit();

    resumo(e);
    imprimir(QStringLiteral("%1: %2 linha(s)").arg(linhasNaSaida ? QStringLiteral("saída padrão") : saida).arg(e.linhas.size()));
    // When the lines have already gone to standard output they are not repeated among the
    // messages.
    if (!linhasNaSaida)
        for (const QString& l : e.linhas)
            imprimir(QStringLiteral("  ") + l);
    if (o.has(QStringLiteral("memo")))
        imprimir(QStringLiteral("%1: memória de cálculo, %2 página(s)").arg(o.value(QStringLiteral("memo"))).arg(paginas));
    if (o.has(QStringLiteral("csv")))
        imprimir(QStringLiteral("%1: memória de cálculo em CSV")
                     .arg(report::safefile::isStandardOutput(csv) ? QStringLiteral("saída padrão") : csv));
    if (o.has(QStringLiteral("xlsx")))
        imprimir(QStringLiteral("%1: memória de cálculo em planilha").arg(o.value(QStringLiteral("xlsx"))));
    // Compares the previous closing with the figures just calculated. An empty list is reported as
    // nothing changed; otherwise the number of changes is followed by one line for each, with the
    // difference left out where it has no text.
    if (fechado) {
        const QList<filing::Movimentacao> m = filing::oQueMudou(*fechado, e);
        imprimir(QStringLiteral("Fechamento nº %1 de %2 por %3: %4")
                     .arg(fechado->id)
                     .arg(fechado->dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), fechado->usuario,
                          m.isEmpty() ? QStringLiteral("nada mudou desde então")
                                      : QStringLiteral("%1 mudança(s) desde então:").arg(m.size())));
        for (const filing::Movimentacao& x : m)
            imprimir(QStringLiteral("  %1: %2 -> %3%4")
                         .arg(x.item, x.fechado, x.agora,
                              x.diferenca.isEmpty() ? QString() : QStringLiteral(" (diferença %1)").arg(x.diferenca)));
    }
    if (fechar) {
        // A month with nothing to file is closed too: its zero is a result.
        filing::gravarFechamento(filing::fechamentoDe(e, usuario, agora));
        // Reads the closing back, because its number, version and the one it replaces are not
        // known from the object that was saved. fechado cannot serve here: it was loaded before
        // the save and holds the earlier closing, if there was one.
        const std::optional<filing::Fechamento> novo = filing::ultimoFechamento(e.estabelecimento.cnpj, p.ano, p.mes, p.tipo);
        if (!novo)
            throw std::runtime_error("o fechamento não foi registrado");
        // A zero in substitui stands for no replaced closing, and that part of the message is then
        // left out.
        imprimir(QStringLiteral("Fechamento nº %1 (versão %2%3) registrado: R$ %4, SHA-256 %5")
                     .arg(novo->id)
                     .arg(novo->versao)
                     .arg(novo->substitui ? QStringLiteral(", substitui o nº %1").arg(novo->substitui) : QString())
                     .arg(filing::valorBr(novo->valor), novo->sha256));
    }
    return 0;
}

// estornos efd mescla ... --efd IN --out OUT [--substituir sim] [--acrescentar sim]
//                       [--e116 manter] [--e116-linha N]
int mesclarArquivo(const QStringList& args)
{
    const CliOptions o(args, QStringList(kComuns)
                                 << QStringLiteral("efd") << QStringLiteral("out") << QStringLiteral("substituir")
                                 << QStringLiteral("acrescentar") << QStringLiteral("e116") << QStringLiteral("e116-linha"));
    const Pedido p = pedido(o);
    const QString entrada = obrigatorio(o, QStringLiteral("efd"), QStringLiteral("ARQUIVO da EFD do mês"));
    const QString saida = obrigatorio(o, QStringLiteral("out"), QStringLiteral("ARQUIVO novo"));
    const QFileInfo info(saida);
    // The block E file sits beside the new one and takes its name from it. Only the last suffix is
    // dropped: efd.03.txt gives efd.03-bloco-e.txt.
    const QString blocoE = QDir::cleanPath(info.dir().filePath(info.completeBaseName() + QStringLiteral("-bloco-e.txt")));
    // The input is read again while the output is being written, so the two cannot be the same
    // file, whether by path, link or hard link.
    if (mesmoArquivo(entrada, saida))
        throw UsageError(QStringLiteral("--out deve ser outro arquivo: o arquivo da EFD nunca é sobrescrito"));
    // The derived name can hit the input even when --out does not: with --efd mar-bloco-e.txt and
    // --out mar.txt, the block E file would land on the EFD itself.
    if (mesmoArquivo(entrada, blocoE))
        throw UsageError(
            QStringLiteral("--out %1 gravaria o bloco E em %2, que é o arquivo da EFD: escolha outro nome").arg(saida, blocoE));
    filing::OpcoesMescla opcoes;
    // An absent option gives false and the word sim gives true; anything else throws, so a typing
    // slip never passes for a no.
    auto simOuNada = [&](const QString& nome, const QString& explicacao) {
        if (o.has(nome) && o.value(nome) != QLatin1String("sim"))
            throw UsageError(QStringLiteral("--%1 sim %2").arg(nome, explicacao));
        return o.has(nome);
    };
    opcoes.substituir = simOuNada(QStringLiteral("substituir"),
                                  QStringLiteral("troca o E111 que uma exportação anterior do mês gravou"));
    opcoes.acrescentar = simOuNada(QStringLiteral("acrescentar"),
                                   QStringLiteral("lança o estorno ao lado de um E111 de mesmo código que não é deste sistema"));
    // Saying ajustar has the same effect as leaving the option out: manterE116 keeps the value
    // OpcoesMescla starts with.
    if (o.has(QStringLiteral("e116"))) {
        if (o.value(QStringLiteral("e116")) == QLatin1String("manter"))
            opcoes.manterE116 = true;
        else if (o.value(QStringLiteral("e116")) != QLatin1String("ajustar"))
            throw UsageError(
                QStringLiteral("--e116 é ajustar (o padrão) ou manter, não '%1'").arg(o.value(QStringLiteral("e116"))));
    }
    if (o.has(QStringLiteral("e116-linha"))) {
        static const QRegularExpression linha(QStringLiteral("^[1-9][0-9]{0,9}$"));
        opcoes.linhaE116 = inteiro(o, QStringLiteral("e116-linha"), linha,
                                   QStringLiteral("é o número da linha do E116 no arquivo"));
        // The two options contradict each other, one choosing the E116 to adjust and the other
        // asking for none to be touched, so neither is given precedence.
        if (opcoes.manterE116)
            throw UsageError(QStringLiteral("--e116-linha ajusta um E116; --e116 manter não ajusta nenhum"));
    }
    QFile in(entrada);
    // Opened before the session, so an unreadable file is reported without connecting to the
    // database.
    abrirEfd(in, true);
    Sessao sessao(o);
    const filing::Exportacao e = exportacaoDe(p);
    // Registration data is loaded just when there is an adjustment to insert; in the other
    // situations the merge gets an empty object.
    const filing::CadastroMescla cadastro = e.situacao == filing::Situacao::Lancar ? filing::carregarCadastro(e)
                                                                                   : filing::CadastroMescla{};
    filing::MesclagemEfd mescla(e, opcoes, cadastro);
    // First reading: works out the whole result, including the block E bytes, without touching
    // either output. A file that cannot be merged therefore fails here with nothing to undo.
    const filing::ResultadoMescla r = mescla.planejar(in);

    // Both files or neither: the block E file is put in place last inside the new file's own
    // write, and put back as it was should the new file then fail.
    QTemporaryFile copia(QDir::cleanPath(QFileInfo(blocoE).dir().filePath(QStringLiteral(".bloco-e-XXXXXX"))));
    // Remembered now because the rollback needs the earlier state: a file that existed is restored
    // from the copy, one that did not is simply removed.
    const bool havia = QFileInfo(blocoE).isFile();
    if (havia) {
        QFile antigo(blocoE);
        if (!copia.open() || !antigo.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("não foi possível guardar %1 antes de trocá-lo").arg(blocoE).toStdString());
        // Copied in pieces of at most 1 << 20 = 1048576 bytes, so memory use does not grow with
        // the file.
        while (!antigo.atEnd())
            if (copia.write(antigo.read(1 << 20)) < 0)
                throw std::runtime_error(
                    QStringLiteral("não foi possível guardar %1 antes de trocá-lo").arg(blocoE).toStdString());
        copia.flush();
    }
    // Becomes true once gravar has returned. If gravar itself throws, it stays false and the
    // handler below leaves the block E path alone.
    bool blocoGravado = false;
    try {
        report::safefile::write(saida, [&](QIODevice& out) {
            // planejar has moved the read position, and gravar has to start again from the first
            // byte.
            if (!in.seek(0))
                throw std::runtime_error(QStringLiteral("não foi possível reler %1").arg(entrada).toStdString());
            mescla.gravar(in, out);
            gravar(blocoE, r.blocoE);
            blocoGravado = true;
        });
    } catch (...) {
        // Reached with true when the block E file was replaced but finishing the main file failed
        // afterwards. Leaving it would pair a new block E with a main file that was never put in
        // place.
        if (blocoGravado) {
            if (havia) {
                // The new file is removed first because Qt's rename does not overwrite an existing
                // target. After the rename the temporary object owns the restored file, so
                // auto-removal is switched off; otherwise its destructor would delete what was
                // just put back.
                QFile::remove(blocoE);
                if (copia.rename(blocoE))
                    copia.setAutoRemove(false);
            } else
                QFile::remove(blocoE);
        }
        // Rethrows the original exception, so the user sees why the write failed and not the
        // cleanup.
        throw;
    }
    resumo(e);
    if (r.convertidoDeUtf8)
        imprimir(QStringLiteral("%1 estava em UTF-8: o arquivo novo está em ISO-8859-1, como a EFD pede.").arg(entrada));
    // An identical E111 already in the input is a success, not an error: the new file and the
    // block E file have been written all the same.
    if (r.jaEstava)
        imprimir(
            QStringLiteral("%1: o E111 deste estorno já estava no arquivo, igual ao de agora; nada foi incluído").arg(saida));
    else
        imprimir(QStringLiteral("%1: %2 linha(s) incluída(s)%3")
                     .arg(saida)
                     .arg(r.linhasIncluidas)
                     .arg(r.substituiu ? QStringLiteral(", E111 anterior deste sistema de R$ %1 substituído")
                                             .arg(filing::valorBr(r.valorSubstituido))
                                       : QString()));
    // An EFD record line starts with a pipe followed by its four-character code, so mid(1, 4)
    // takes 0150 from "|0150|...".
    for (const QString& c : r.cadastrosIncluidos)
        imprimir(QStringLiteral("%1 incluído: %2").arg(c.mid(1, 4), c));
    imprimir(QStringLiteral("%1: registro 0000 e bloco E para importação do bloco").arg(blocoE));
    // The eight values are substituted in one pass, as before and after pairs, so their order has
    // to follow the field numbers in the text.
    imprimir(QStringLiteral("E110 campo 05: %1 -> %2; campo 11: %3 -> %4; campo 13: %5 -> %6; campo 14: %7 -> %8")
                 .arg(filing::valorBr(r.antes.estornosCredito), filing::valorBr(r.depois.estornosCredito),
                      filing::valorBr(r.antes.saldoApurado), filing::valorBr(r.depois.saldoApurado),
                      filing::valorBr(r.antes.recolher), filing::valorBr(r.depois.recolher),
                      filing::valorBr(r.antes.credorTransportar), filing::valorBr(r.depois.credorTransportar)));
    for (const QString& a : r.alteracoesE116)
        imprimir(a);
    // The text states an equality, so it is printed just when the difference is zero and no E116
    // was altered.
    if (r.alteracoesE116.isEmpty() && r.diferencaE116 == 0)
        imprimir(QStringLiteral("E116 sem alteração: soma %1 = campos 13 + 15 do E110").arg(filing::valorBr(r.somaE116)));
    for (const QString& a : r.avisos)
        imprimir(QStringLiteral("Aviso: %1").arg(a));
    return 0;
}

// The check is recorded (the file by its SHA-256 and the result), for the year's summary.
void registrarConferencia(const filing::Exportacao& e, const QString& arquivo, const QString& sha256,
                          const QList<filing::Verificacao>& v)
{
    // Without a CNPJ there is no establishment to file the check under, so it is skipped silently;
    // the results have already been shown.
    if (e.estabelecimento.cnpj.isEmpty())
        return;
    filing::Conferencia c;
    c.cnpj = e.estabelecimento.cnpj;
    c.ano = e.ano;
    c.mes = e.mes;
    c.tipo = e.tipo;
    // The folder is dropped and the name kept; the SHA-256 is what ties the record to the exact
    // content.
    c.arquivo = QFileInfo(arquivo).fileName();
    c.sha256 = sha256;
    c.verificacoes = static_cast<int>(v.size());
    c.diferencas = filing::diferencas(v);
    const int id = filing::gravarConferencia(c);
    // The number is filled in first, then both texts in a single pass, so a file name that happens
    // to contain %3 is printed as it is.
    imprimir(QStringLiteral("Conferência nº %1 registrada: %2, SHA-256 %3").arg(id).arg(c.arquivo, c.sha256));
}

// estornos efd confere ... --efd FILE [--pdf FILE] [--csv FILE]
int conferirArquivo(const QStringList& args)
{
    const CliOptions o(args, QStringList(kComuns) << QStringLiteral("efd") << QStringLiteral("pdf") << QStringLiteral("csv"));
    const Pedido p = pedido(o);
    const QString arquivo = obrigatorio(o, QStringLiteral("efd"), QStringLiteral("ARQUIVO da EFD do mês"));
    QFile efd(arquivo);
    abrirEfd(efd, false);
    Sessao sessao(o);
    const filing::Exportacao e = exportacaoDe(p);
    QString sha256;
    // The hash comes back through the last argument of the same call that does the comparison; it
    // is needed for the record and for the report's description of the file.
    const QList<filing::Verificacao> v = filing::conferir(efd, e, &sha256);
    for (const filing::Verificacao& x : v)
        imprimir(x.ok ? QStringLiteral("OK         %1 | %2").arg(x.grupo, x.item)
                      : QStringLiteral("DIFERENÇA  %1 | %2 | esperado %3 | no arquivo %4%5")
                            .arg(x.grupo, x.item, x.esperado, x.noArquivo,
                                 x.diferenca.isEmpty() ? QString() : QStringLiteral(" | diferença %1").arg(x.diferenca)));
    const int n = filing::diferencas(v);
    imprimir(n == 0 ? QStringLiteral("Todas as %1 verificações conferem.").arg(v.size())
                    : QStringLiteral("%1 diferença(s) em %2 verificações.").arg(n).arg(v.size()));
    // Recorded before the optional PDF and CSV, so a report that cannot be written does not lose
    // the check. A check that found differences is recorded as well.
    registrarConferencia(e, arquivo, sha256, v);
    if (o.has(QStringLiteral("pdf")) || o.has(QStringLiteral("csv"))) {
        const filing::DocumentoSecoes d = filing::documentoConferencia(
            e, v, QStringLiteral("%1 (SHA-256 %2)").arg(QFileInfo(arquivo).fileName(), sha256), filing::usuarioDaSessao(),
            filing::relogioDoServidor());
        // gravarPdf runs while the message is being built and returns the page count, so the line
        // appears just after a successful write.
        if (o.has(QStringLiteral("pdf")))
            imprimir(QStringLiteral("%1: %2 página(s)")
                         .arg(o.value(QStringLiteral("pdf")))
                         .arg(filing::gravarPdf(d, o.value(QStringLiteral("pdf")))));
        if (o.has(QStringLiteral("csv"))) {
            gravarCsv(o.value(QStringLiteral("csv")), d);
            imprimir(QStringLiteral("%1: conferência em CSV").arg(o.value(QStringLiteral("csv"))));
        }
    }
    // A difference is a failed check: scripts and the accountant's batch see it in the exit code.
    return n == 0 ? 0 : 1;
}

// estornos efd resumo (--db DIR|--pg CONNINFO) --empresa N --ano Y [--pdf FILE] [--csv FILE]
int resumoDoAno(const QStringList& args)
{
    // There is no month or type here: the summary covers a whole year of one company.
    const CliOptions o(args, QStringList{QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("empresa"),
                                         QStringLiteral("ano"), QStringLiteral("pdf"), QStringLiteral("csv")});
    static const QRegularExpression empresa(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression ano(QStringLiteral("^[0-9]{4}$"));
    const int codigo = inteiro(o, QStringLiteral("empresa"), empresa, QStringLiteral("precisa do código da empresa"));
    const int y = inteiro(o, QStringLiteral("ano"), ano, QStringLiteral("precisa de um ano de quatro algarismos"));
    // An empty file name is refused before the database is opened.
    for (const QString& nome : {QStringLiteral("pdf"), QStringLiteral("csv")})
        if (o.has(nome) && o.value(nome).isEmpty())
            throw UsageError(QStringLiteral("--%1 pede o nome do ARQUIVO").arg(nome));
    Sessao sessao(o);
    const filing::ResumoAno r = filing::carregarResumo(codigo, y);
    // With no file requested the summary goes to the terminal and the handler ends; the user and
    // the clock are queried just for a document.
    if (!o.has(QStringLiteral("pdf")) && !o.has(QStringLiteral("csv"))) {
        for (const QString& l : filing::textoResumo(r))
            imprimir(l);
        return 0;
    }
    // Built once, so that a PDF and a CSV asked for together show the same user, time and figures.
    const filing::DocumentoSecoes d = filing::documentoResumo(r, filing::usuarioDaSessao(), filing::relogioDoServidor());
    if (o.has(QStringLiteral("pdf")))
        imprimir(QStringLiteral("%1: resumo do ano, %2 página(s)")
                     .arg(o.value(QStringLiteral("pdf")))
                     .arg(filing::gravarPdf(d, o.value(QStringLiteral("pdf")))));
    if (o.has(QStringLiteral("csv"))) {
        gravarCsv(o.value(QStringLiteral("csv")), d);
        imprimir(QStringLiteral("%1: resumo do ano em CSV").arg(o.value(QStringLiteral("csv"))));
    }
    return 0;
}

} // namespace

// Returns the handler's exit code, which is 1 when confere finds differences. Failures leave as
// exceptions: UsageError for a bad command line and std::runtime_error for database errors.
int runEfd(const QStringList& args)
{
    if (args.isEmpty())
        throw UsageError(QStringLiteral("efd pede exporta, mescla, confere ou resumo"));
    const QString acao = palavraAtual(args.first());
    // Handlers get the arguments without the action word. A DbError is turned into a runtime_error
    // with its message, so the caller needs no knowledge of the database layer.
    try {
        if (acao == QLatin1String("exporta"))
            return exportarLinhas(args.mid(1));
        if (acao == QLatin1String("mescla"))
            return mesclarArquivo(args.mid(1));
        if (acao == QLatin1String("confere"))
            return conferirArquivo(args.mid(1));
        if (acao == QLatin1String("resumo"))
            return resumoDoAno(args.mid(1));
    } catch (const db::DbError& e) {
        throw std::runtime_error(e.message().toStdString());
    }
    // Reached when no action matched, since each branch above returns.
    throw UsageError(QStringLiteral("efd pede exporta, mescla, confere ou resumo, não '%1'").arg(acao));
}
