// bench_efd: the EFD file's merge and check against a plain read and a plain copy of the file.
//   bench_efd [--mb N] [--dir DIR] [--repeat R] [--manter]
// Generates a month's EFD file of about N MB (default 1024; see Gerador) in a temporary folder
// under DIR (default the system's), then runs each step R times (default 3) as a child process
// of its own, the best wall time counting (the output of the run before removed first, so that
// every write makes a new file): the floors, a plain read of the file, the same read
// with the SHA-256 of its bytes (which the check records and the merge compares between its two
// reads) and a plain copy (read and write in 1 MiB blocks, the new file synced to disk as the
// merge's safe write does),
// then the merge (`efd mescla`'s file work: plan, second read, the new file written aside,
// synced and put in place) and the check of the merged file (`efd confere`'s file work; every
// check must agree). The export merged and checked is built from fixed figures, so that no
// database takes part. Wall time, CPU time (user + system of the child) and peak memory
// (its maximum resident set) per step, with the ratios: merge / copy, check / read and check /
// read with SHA-256. The folder is
// removed at the end unless --manter.
//   bench_efd --passo leitura|sha|copia|confere|mescla IN [OUT]
// runs one step in this process (what the children run).
#include "FilingSamples.h"
#include "Gerador.h"

#include "filing/ConferenciaEfd.h"
#include "filing/Exportacao.h"
#include "filing/MesclagemEfd.h"
#include "report/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kBloco = 1 << 20;

// Own consumption of March 2025 for 11.222.333/0001-81 (SP), the filing suites' sample month:
// 1.234,57 to reverse over two credited inputs.
filing::Exportacao exportacao() { return filing::exportar(amostra::marco()); }

[[noreturn]] void falhar(const QString& texto)
{
    std::fprintf(stderr, "bench_efd: %s\n", qPrintable(texto));
    std::exit(1);
}

int abrir(const QString& caminho, int modo)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), modo | O_CLOEXEC, 0600);
    if (fd < 0)
        falhar(QStringLiteral("não foi possível abrir %1").arg(caminho));
    return fd;
}

// The floors: read() in blocks of the readers' size; with `sha` also the SHA-256 of the bytes
// (OpenSSL's, as the reader's), for the copy write() of each block and an fsync at the end.
int lerOuCopiar(const QString& de, const QString& para, bool sha = false)
{
    EVP_MD_CTX* contexto = EVP_MD_CTX_new();
    if (!contexto || EVP_DigestInit_ex(contexto, EVP_sha256(), nullptr) != 1)
        falhar(QStringLiteral("SHA-256"));
    std::vector<char> buffer(kBloco);
    const int in = abrir(de, O_RDONLY);
    const int out = para.isEmpty() ? -1 : abrir(para, O_WRONLY | O_CREAT | O_TRUNC);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0)
            falhar(QStringLiteral("leitura"));
        if (n == 0)
            break;
        total += n;
        if (sha)
            EVP_DigestUpdate(contexto, buffer.data(), size_t(n));
        for (ssize_t feito = 0; out >= 0 && feito < n;) {
            const ssize_t w = ::write(out, buffer.data() + feito, size_t(n - feito));
            if (w <= 0)
                falhar(QStringLiteral("gravação"));
            feito += w;
        }
    }
    if (out >= 0 && (::fsync(out) != 0 || ::close(out) != 0))
        falhar(QStringLiteral("gravação"));
    ::close(in);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(contexto, resumo, &tamanho);
    EVP_MD_CTX_free(contexto);
    std::printf("%lld bytes%s%s\n", static_cast<long long>(total), sha ? ", SHA-256 " : "",
                sha ? QByteArray(reinterpret_cast<const char*>(resumo), tamanho).toHex().constData() : "");
    return 0;
}

int conferir(const QString& arquivo)
{
    const filing::Exportacao e = exportacao();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        falhar(QStringLiteral("não foi possível ler %1").arg(arquivo));
    QString sha;
    const QList<filing::Verificacao> v = filing::conferir(f, e, &sha);
    for (const filing::Verificacao& x : v)
        if (!x.ok)
            std::printf("DIFERENÇA %s | %s | %s | %s\n", qPrintable(x.grupo), qPrintable(x.item), qPrintable(x.esperado),
                        qPrintable(x.noArquivo));
    const int n = filing::diferencas(v);
    std::printf("%lld verificações, %d diferença(s), SHA-256 %s\n", static_cast<long long>(v.size()), n, qPrintable(sha));
    return n == 0 ? 0 : 1;
}

int mesclar(const QString& de, const QString& para)
{
    const filing::Exportacao e = exportacao();
    QFile in(de);
    if (!in.open(QIODevice::ReadOnly))
        falhar(QStringLiteral("não foi possível ler %1").arg(de));
    filing::MesclagemEfd m(e, {}, {});
    const filing::ResultadoMescla r = m.planejar(in);
    report::safefile::write(para, [&](QIODevice& out) {
        if (!in.seek(0))
            throw std::runtime_error("seek");
        m.gravar(in, out);
    });
    std::printf("%d linha(s) incluída(s); E110 campo 13: %s -> %s; %s\n", r.linhasIncluidas,
                qPrintable(filing::valorBr(r.antes.recolher)), qPrintable(filing::valorBr(r.depois.recolher)),
                qPrintable(r.alteracoesE116.join(QLatin1Char(' '))));
    return 0;
}

struct Medida {
    double wall = 0, cpu = 0, mb = 0;
};

// One step as a child process: wall time around it, CPU and peak memory from its rusage.
Medida filho(const QStringList& args, bool mostrar)
{
    QList<QByteArray> nativos{QFile::encodeName(QCoreApplication::applicationFilePath())};
    for (const QString& a : args)
        nativos << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& a : nativos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid < 0)
        falhar(QStringLiteral("fork"));
    if (pid == 0) {
        if (!mostrar) {
            const int nulo = ::open("/dev/null", O_WRONLY);
            ::dup2(nulo, 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage uso{};
    if (::wait4(pid, &status, 0, &uso) != pid)
        falhar(QStringLiteral("wait4"));
    Medida m;
    m.wall = double(t.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        falhar(QStringLiteral("o passo %1 falhou (status %2)").arg(args.join(QLatin1Char(' '))).arg(status));
    m.cpu = double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    m.mb = double(uso.ru_maxrss) / 1024.0;
    return m;
}

QString argumento(const QStringList& args, const QString& nome, const QString& padrao)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : padrao;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        const qsizetype passo = args.indexOf(QStringLiteral("--passo"));
        if (passo >= 0) {
            const QString qual = args.value(passo + 1), in = args.value(passo + 2), out = args.value(passo + 3);
            if (qual == QLatin1String("leitura"))
                return lerOuCopiar(in, QString());
            if (qual == QLatin1String("sha"))
                return lerOuCopiar(in, QString(), true);
            if (qual == QLatin1String("copia"))
                return lerOuCopiar(in, out);
            if (qual == QLatin1String("confere"))
                return conferir(in);
            if (qual == QLatin1String("mescla"))
                return mesclar(in, out);
            falhar(QStringLiteral("passo desconhecido: %1").arg(qual));
        }
        const qint64 mb = argumento(args, QStringLiteral("--mb"), QStringLiteral("1024")).toLongLong();
        const int repeticoes = std::max(1, argumento(args, QStringLiteral("--repeat"), QStringLiteral("3")).toInt());
        QTemporaryDir pasta(
            QDir(argumento(args, QStringLiteral("--dir"), QDir::tempPath())).filePath(QStringLiteral("bench-efd-XXXXXX")));
        if (!pasta.isValid())
            falhar(QStringLiteral("não foi possível criar a pasta temporária"));
        pasta.setAutoRemove(!args.contains(QStringLiteral("--manter")));
        const QString base = pasta.filePath(QStringLiteral("efd.txt")), copia = pasta.filePath(QStringLiteral("copia.txt")),
                      mesclado = pasta.filePath(QStringLiteral("mesclado.txt"));
        QElapsedTimer t;
        t.start();
        const qint64 linhas = gerarEfd(base, mb);
        std::printf("Arquivo: %s, %lld linhas, %.1f MB, gerado em %.1f s\n", qPrintable(base), static_cast<long long>(linhas),
                    double(QFileInfo(base).size()) / (1024.0 * 1024.0), double(t.elapsed()) / 1000.0);
        struct Passo {
            const char* nome;
            QStringList args;
            Medida melhor;
        };
        std::vector<Passo> passos{
            {"leitura", {QStringLiteral("--passo"), QStringLiteral("leitura"), base}, {}},
            {"leitura + SHA-256", {QStringLiteral("--passo"), QStringLiteral("sha"), base}, {}},
            {"cópia + fsync", {QStringLiteral("--passo"), QStringLiteral("copia"), base, copia}, {}},
            {"mescla", {QStringLiteral("--passo"), QStringLiteral("mescla"), base, mesclado}, {}},
            {"confere", {QStringLiteral("--passo"), QStringLiteral("confere"), mesclado}, {}},
        };
        const auto floor = [](const QStringList& a) {
            return a.at(1) == QLatin1String("leitura") || a.at(1) == QLatin1String("sha") || a.at(1) == QLatin1String("copia");
        };
        for (int r = 0; r < repeticoes; ++r)
            for (Passo& p : passos) {
                // Both writers make a new file: the one of the run before goes first, untimed.
                if (p.args.size() > 3)
                    QFile::remove(p.args.at(3));
                const Medida m = filho(p.args, r == 0 && !floor(p.args));
                if (r == 0 || m.wall < p.melhor.wall)
                    p.melhor = m;
                std::printf("  %-18s run %d: %7.2f s wall %7.2f s CPU %7.1f MB\n", p.nome, r + 1, m.wall, m.cpu, m.mb);
            }
        std::printf(
            "\n| step | wall s | CPU s | peak MB | against | ratio (wall) | ratio (CPU) |\n|---|---|---|---|---|---|---|\n");
        const auto linha = [](const Passo& p, const Passo* piso) {
            std::printf(
                "| %s | %.2f | %.2f | %.1f | %s | %s | %s |\n", p.nome, p.melhor.wall, p.melhor.cpu, p.melhor.mb,
                piso ? piso->nome : "", piso ? qPrintable(QString::asprintf("%.2fx", p.melhor.wall / piso->melhor.wall)) : "",
                piso && piso->melhor.cpu > 0 ? qPrintable(QString::asprintf("%.2fx", p.melhor.cpu / piso->melhor.cpu)) : "");
        };
        for (std::size_t i = 0; i < 3; ++i)
            linha(passos[i], nullptr);
        linha(passos[3], &passos[2]);
        linha(passos[4], &passos[0]);
        linha(passos[4], &passos[1]);
        std::printf("Goal: mescla within 2x the copy, confere within 2x the read (wall), peak memory under 100 MB.\n");
        return 0;
    } catch (const std::exception& e) {
        falhar(QString::fromStdString(e.what()));
    }
}
