/*
 * Adds the credit-reversal lines of an export to an existing EFD file in two passes, without
 * holding the whole file. The planning pass sums up the input, keeps only its 0000 and block E as
 * records, and works out the missing registrations, the new block E, the recalculated E110, the
 * E116 change and the counters. The writing pass reads the same input again from its start, copies
 * the other lines and puts the planned ones in their places. The plan passes from one to the other
 * in the class's members, so planning must come first, and a SHA-256 kept there ties both readings
 * to the same bytes. The function at the end runs both passes over buffers in memory.
 */
#include "MesclagemEfd.h"

#include "CodigoAjuste.h"
#include "LayoutEfd.h"
#include "TextoEfd.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace filing {

using decimal::Decimal;

namespace {

// Drops the first and last characters, taken to be the bars, before splitting: "|E111|X|" gives
// {"E111", "X"}. Index 0 is therefore the record type, and campos.at(7) is field 8 of the layout.
QStringList camposDaLinha(const QString& linha) { return linha.mid(1, linha.size() - 2).split(QLatin1Char('|')); }

QString mesAno(int ano, int mes) { return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano); }

// Writes lines to a device in chunks, so that the new file is never held whole: whole MiBs at a
// time from one buffer kept for the whole file (the page cache takes aligned writes in large
// pages, and a buffer let go after each write came back as fresh pages to fault in).
class Escritor {
public:
    // The buffer holds less than one block between calls, so with room for two a line of up to
    // almost 1 MiB is added without a new allocation.
    explicit Escritor(QIODevice& saida) : m_saida(saida) { m_buffer.reserve(2 * kBloco); }
    // The temporary QByteArray lives until the end of the full expression, so the view stays valid
    // for the whole call. The text must come without a line ending, since the other overload adds
    // CR LF.
    void linha(const QStringList& campos) { linha(QByteArrayView(linhaEfd(campos).toLatin1())); }
    // A line as read (ISO-8859-1, between its bars), as it stands.
    void linha(QByteArrayView texto)
    {
        m_buffer.append(texto.data(), texto.size());
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kBloco)
            descarregar(false);
    }
    // With tudo false only whole blocks go out: of 1,050,000 bytes, 1,048,576 are written and
    // 1,424 move to the front. The tail leaves only with tudo true, and no destructor does it, so
    // the user of the class must call this once at the end.
    void descarregar(bool tudo = true)
    {
        const qsizetype n = tudo ? m_buffer.size() : m_buffer.size() / kBloco * kBloco;
        // A short write counts as a failure too, since the lines after it would follow a gap.
        if (n > 0 && m_saida.write(m_buffer.constData(), n) != n)
            throw ErroEfd(QStringLiteral("Não foi possível gravar o arquivo novo: %1").arg(m_saida.errorString()));
        const qsizetype resto = m_buffer.size() - n;
        std::memmove(m_buffer.data(), m_buffer.constData() + n, size_t(resto));
        m_buffer.resize(resto);
    }

private:
    static constexpr qsizetype kBloco = 1 << 20;
    QIODevice& m_saida;
    QByteArray m_buffer;
};

// An E111 group of the file: the E111 and its E112/E113 lines.
struct Grupo {
    // Index into the partial file's record list, not a line number; the range is [inicio, fim). It
    // goes stale once records are inserted or removed.
    int inicio = 0;
    int fim = 0; // one past the last line
    // The line number in the input file, used only in messages.
    int linha = 0;
    Decimal valor;
    // When both flags are false the group has our code but this system did not write it. At most
    // one flag is true, since an equal group is never also marked as earlier.
    bool igual = false;    // today's lines
    bool anterior = false; // an earlier export of the month
};

// The 0200's TIPO_ITEM for the ERP's one-letter material type:
// produced, resale, industrial input, use and consumption, electric power; anything else 99.
QString tipoItem(const QString& tipoMaterial)
{
    static const QHash<QString, QString> tipos{{QStringLiteral("P"), QStringLiteral("04")},
                                               {QStringLiteral("R"), QStringLiteral("00")},
                                               {QStringLiteral("I"), QStringLiteral("01")},
                                               {QStringLiteral("C"), QStringLiteral("07")},
                                               {QStringLiteral("E"), QStringLiteral("10")}};
    // Spaces and case do not matter: " p" gives 04. An empty type falls to 99.
    return tipos.value(tipoMaterial.trimmed().toUpper(), QStringLiteral("99"));
}

// A file without any 0200 takes the record as its layout version has it: CEST (field 13) since
// version 011 (2017).
qsizetype camposDo0200(const RegistroEfd& r0000)
{
    // The text is read in base 10 despite its leading zero: "010" gives 10 and so 12 fields, "011"
    // gives 13. A version that is not a number also takes 13.
    bool ok = false;
    const int versao = r0000.campo(2).toInt(&ok);
    return ok && versao < 11 ? 12 : 13;
}

// A 0200 from the ERP's material, CEST included; COD_NCM only when the NCM has its 8 digits, and
// COD_GEN (the NCM's chapter, which the validator matches against it) with it.
QStringList campos0200(const ItemErp& i)
{
    // Punctuation is dropped before the length test: "8471.30.12" becomes 84713012, with chapter
    // 84.
    const QString ncm = soDigitos(i.ncm);
    const bool temNcm = ncm.size() == 8;
    // Always 13 fields, the last one empty for CEST; the caller cuts or pads the list to the field
    // count of the file.
    return {QStringLiteral("0200"),
            i.codigo,
            limparTexto(i.descricao, 255),
            QString(),
            QString(),
            i.unidade.trimmed(),
            tipoItem(i.tipoMaterial),
            temNcm ? ncm : QString(),
            QString(),
            temNcm ? ncm.left(2) : QString(),
            QString(),
            QString(),
            QString()};
}

} // namespace

MesclagemEfd::MesclagemEfd(const Exportacao& exportacao, const OpcoesMescla& opcoes, const CadastroMescla& cadastro)
    : m_exp(exportacao), m_opcoes(opcoes), m_cadastro(cadastro)
{
}

// Reads the input once through resumirEfd and works from that summary and the partial record list
// afterwards. A refusal is thrown as ErroEfd, and m_planejado is set only at the very end, once
// the block, the new registrations and the counters agree with each other.
ResultadoMescla MesclagemEfd::planejar(QIODevice& entrada)
{
    const Exportacao& exp = m_exp;
    if (exp.situacao != Situacao::Lancar)
        throw ErroEfd(exp.motivo.isEmpty() ? QStringLiteral("Não há lançamento a incluir.") : exp.motivo);
    if (!exp.ajuste || exp.ajuste->modo != ModoAjuste::E111)
        throw ErroEfd(QStringLiteral("Em %1 o estorno vai num C197 da NF-e de ajuste (%2), que o arquivo só terá depois de a "
                                     "nota ser emitida e escriturada pelo ERP: inclua o C197 pelo gerador do ERP e confira o "
                                     "arquivo com \"efd confere\".")
                          .arg(exp.estabelecimento.uf, exp.ajuste ? exp.ajuste->codigo : QString()));

    const ResumoEfd res = resumirEfd(entrada);
    // These lists are appended to below, so a second plan on the same object would otherwise
    // repeat the first one's registrations.
    m_novos0150.clear();
    m_novos0190.clear();
    m_novos0200.clear();
    ResultadoMescla r;
    r.convertidoDeUtf8 = res.utf8;
    r.sha256Entrada = res.sha256;
    // Kept for gravar, which compares it with the hash of its own reading.
    m_sha256 = res.sha256;
    // The new totals start from the counts of the input, so a file whose own counters disagree is
    // refused before anything is built on them.
    const QStringList contadores = res.contadoresErrados();
    if (!contadores.isEmpty())
        throw ErroEfd(QStringLiteral("Os contadores do arquivo de entrada não conferem:\n") + contadores.join(QLatin1Char('\n')));

    // Record 0 is the 0000 and block E follows it. The positions in ap index this list, so each
    // insertion or removal must be followed by a new localizarApuracao before ap is used again.
    ArquivoEfd parcial;
    parcial.registros << res.r0000 << res.blocoE;
    const QString cnpj = exp.estabelecimento.cnpj, uf = exp.estabelecimento.uf;
    ApuracaoIcms ap = localizarApuracao(parcial, cnpj, uf, exp.ano, exp.mes);
    // A reference into the list, to be read only here, before records start to move.
    const RegistroEfd& e110Antes = parcial.registros.at(ap.e110);
    r.antes.estornosCredito = campoE110(e110Antes, 5);
    r.antes.saldoApurado = campoE110(e110Antes, 11);
    r.antes.recolher = campoE110(e110Antes, 13);
    r.antes.credorTransportar = campoE110(e110Antes, 14);

    // Our lines, checked once more against the layout: nothing from the database reaches the
    // file in a shape its record does not take.
    QList<RegistroEfd> nossos;
    for (const QString& l : exp.linhas) {
        const QStringList campos = camposDaLinha(l);
        if (const QString p = problemaLayout(campos); !p.isEmpty() || !l.startsWith(QLatin1Char('|')))
            throw ErroEfd(QStringLiteral("Linha do estorno fora do leiaute (%1): %2").arg(p, textoVisivel(l)));
        // Line number 0 marks a record that did not come from the input file.
        nossos.append({campos, 0});
    }

    // Participants: the file's own code for a CNPJ or CPF it knows, a new 0150 for one it lacks.
    QHash<QString, QString> documentoDoNossoCodigo;
    // Only the allocation ties a participant code of the export to its CNPJ or CPF; the E113
    // carries the code alone.
    for (const ParcelaRateio& p : exp.rateio)
        if (!p.participante.isEmpty())
            documentoDoNossoCodigo.insert(p.participante, soDigitos(p.cnpj));
    QHash<QString, QString> novos;
    QStringList faltam;
    for (RegistroEfd& reg : nossos) {
        if (reg.tipo() != QLatin1String("E113") || reg.campo(2).isEmpty())
            continue;
        const QString codigo = reg.campo(2);
        const QString doc = documentoDoNossoCodigo.value(codigo);
        if (doc.isEmpty())
            throw ErroEfd(QStringLiteral("O participante %1 do E113 não tem CNPJ ou CPF no documento.").arg(codigo));
        // The E113 must point to a 0150 of this file, so the file's code replaces ours: if we
        // wrote P7 and the file knows the same CNPJ as F100, the line leaves with F100.
        if (res.codigoDoDocumento.contains(doc)) {
            reg.setCampo(2, res.codigoDoDocumento.value(doc));
            continue;
        }
        // Several E113 lines may name the same new participant; its 0150 is planned once, on the
        // first of them.
        if (novos.contains(doc))
            continue;
        // The document is new to the file but its code is taken. Adding the 0150 would leave two
        // participants under one code, and the E113 would be ambiguous.
        if (res.documentoDoCodigo.contains(codigo))
            throw ErroEfd(
                QStringLiteral("O código de participante %1 já está no 0150 do arquivo para o CNPJ/CPF %2, não para %3: "
                               "mude a configuração CODIGO_PARTICIPANTE.")
                    .arg(codigo, res.documentoDoCodigo.value(codigo), doc));
        // The loop does not stop at a match, so with repeated documents the last entry of the
        // register is used.
        const ParticipanteErp* cad = nullptr;
        for (const ParticipanteErp& p : std::as_const(m_cadastro.participantes))
            if (p.documento == doc)
                cad = &p;
        if (!cad) {
            // Missing documents are collected rather than thrown at once, so that one error names
            // them all.
            faltam << doc;
            continue;
        }
        const QStringList campos{QStringLiteral("0150"),
                                 codigo,
                                 limparTexto(cad->nome, 100),
                                 QStringLiteral("01058"),
                                 doc.size() == 14 ? doc : QString(),
                                 doc.size() == 11 ? doc : QString(),
                                 soDigitos(cad->inscricaoEstadual),
                                 cad->codigoMunicipio.trimmed(),
                                 QString(),
                                 limparTexto(cad->endereco, 60),
                                 limparTexto(cad->numero, 10),
                                 limparTexto(cad->complemento, 60),
                                 limparTexto(cad->bairro, 60)};
        QString problema = problemaLayout(campos);
        // The layout check comes first, so its more exact message wins; this test then asks for
        // name, municipality and address, which are fields 3, 8 and 10.
        if (problema.isEmpty() && (campos.at(2).isEmpty() || campos.at(7).size() != 7 || campos.at(9).isEmpty()))
            problema = QStringLiteral("o 0150 pede nome, endereço e o código IBGE do município (7 algarismos)");
        if (!problema.isEmpty())
            throw ErroEfd(QStringLiteral("O cadastro do participante %1 no ERP não serve para um 0150: %2.").arg(doc, problema));
        novos.insert(doc, codigo);
        m_novos0150.append({campos, 0});
        r.cadastrosIncluidos << linhaEfd(campos);
    }
    if (!faltam.isEmpty()) {
        faltam.removeDuplicates();
        throw ErroEfd(QStringLiteral("O 0150 do arquivo não tem os participantes %1, e o cadastro do ERP não os traz "
                                     "(EFD_PARTICIPANTE): cadastre-os para que o 0150 seja escrito.")
                          .arg(faltam.join(QStringLiteral(", "))));
    }

    // Items: the E113 names an item only when the setting details items; one the file's 0200
    // lacks gets a 0200 from the ERP's material, and its unit a 0190 when the file lacks that too.
    QSet<QString> itensNovos, unidadesNovas;
    QStringList semItem;
    for (const RegistroEfd& reg : std::as_const(nossos)) {
        const QString item = reg.campo(8);
        // Only items that neither the file nor this plan already has go on, so an item cited by
        // ten E113 lines gets one 0200.
        if (reg.tipo() != QLatin1String("E113") || item.isEmpty() || res.itens.contains(item) || itensNovos.contains(item))
            continue;
        const ItemErp* cad = nullptr;
        for (const ItemErp& i : std::as_const(m_cadastro.itens))
            if (i.codigo == item)
                cad = &i;
        if (!cad) {
            semItem << item;
            continue;
        }
        itensNovos << item;
        const QString unidade = cad->unidade.trimmed();
        QStringList campos = campos0200(*cad);
        QString problema = problemaLayout(campos);
        if (problema.isEmpty() && (campos.at(2).isEmpty() || unidade.isEmpty()))
            problema = QStringLiteral("o 0200 pede descrição e unidade");
        if (!problema.isEmpty())
            throw ErroEfd(QStringLiteral("O cadastro do item %1 no ERP não serve para um 0200: %2.").arg(item, problema));
        // Two new items sharing a unit add a single 0190. The unit's code also serves as its
        // description.
        if (!res.unidades.contains(unidade) && !unidadesNovas.contains(unidade)) {
            const QStringList c0190{QStringLiteral("0190"), unidade, unidade};
            if (const QString p = problemaLayout(c0190); !p.isEmpty())
                throw ErroEfd(QStringLiteral("A unidade do item %1 no ERP não serve para um 0190: %2.").arg(item, p));
            unidadesNovas << unidade;
            m_novos0190.append({c0190, 0});
            r.cadastrosIncluidos << linhaEfd(c0190);
        }
        // As many fields as the file's own 0200 lines have (CEST is empty here either way).
        const qsizetype n = res.camposDo0200 > 0 ? res.camposDo0200 : camposDo0200(res.r0000);
        // Only empty fields are cut from the end: with n = 12 the 13 fields lose the empty CEST.
        // With n larger than 13 the loop below pads instead.
        while (campos.size() > n && campos.last().isEmpty())
            campos.removeLast();
        while (campos.size() < n)
            campos << QString();
        m_novos0200.append({campos, 0});
        r.cadastrosIncluidos << linhaEfd(campos);
    }
    if (!semItem.isEmpty()) {
        semItem.removeDuplicates();
        throw ErroEfd(QStringLiteral("O 0200 do arquivo não tem os itens %1 que os E113 citam, e o cadastro de materiais do "
                                     "ERP não os traz: cadastre-os para que o 0200 seja escrito, ou configure um E113 por "
                                     "documento.")
                          .arg(semItem.join(QStringLiteral(", "))));
    }
    // 0190 lines before 0200 lines, as in the file.
    std::stable_sort(r.cadastrosIncluidos.begin(), r.cadastrosIncluidos.end(),
                     [](const QString& a, const QString& b) { return a.mid(1, 4) < b.mid(1, 4); });

    // The file's E111 groups of our code: today's lines, an earlier export's, or someone else's.
    const QString codigo = exp.ajuste->codigo;
    QList<Grupo> grupos;
    for (qsizetype k = 0; k < ap.e111.size(); ++k) {
        Grupo g;
        g.inicio = ap.e111.at(k);
        // A group runs to the next E111, or to the end of the adjustments for the last one: E111
        // at 10 and 14 with fimAjustes 17 give [10, 14) and [14, 17).
        g.fim = k + 1 < ap.e111.size() ? ap.e111.at(k + 1) : ap.fimAjustes;
        const RegistroEfd& e111 = parcial.registros.at(g.inicio);
        if (e111.campo(2) != codigo)
            continue;
        g.linha = e111.linha;
        // A value that cannot be read counts as zero here; it serves the messages and the replaced
        // total, not the E110.
        g.valor = lerValorEfd(e111.campo(4)).value_or(Decimal());
        QStringList linhas;
        for (int i = g.inicio; i < g.fim; ++i) {
            // A copy, so the code translated for the comparison never reaches the file.
            RegistroEfd x = parcial.registros.at(i);
            // The file's participant code back to the one the export wrote, to compare.
            if (x.tipo() == QLatin1String("E113") && res.documentoDoCodigo.contains(x.campo(2))
                && !res.documentoDoCodigo.value(x.campo(2)).isEmpty())
                x.setCampo(2, codigoDoParticipante(m_cadastro.modeloParticipante, res.documentoDoCodigo.value(x.campo(2))));
            linhas << linhaEfd(x.campos);
        }
        // Each line must match, in the same order, so a change in one field or one extra E113
        // makes the group different.
        g.igual = linhas == exp.linhas;
        // The hash is taken over the encoded lines after the participant codes are translated
        // back. It finds an earlier export only if the stored hashes are lowercase hex over that
        // same encoding.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(codificarLinhas(linhas), QCryptographicHash::Sha256).toHex());
        g.anterior = !g.igual && m_cadastro.hashesAnteriores.contains(hash);
        grupos << g;
    }
    QStringList alheios, anteriores;
    for (const Grupo& g : std::as_const(grupos)) {
        const QString d = QStringLiteral("linha %1, R$ %2").arg(g.linha).arg(valorBr(g.valor));
        if (g.anterior)
            anteriores << d;
        else if (!g.igual)
            alheios << d;
    }
    // With acrescentar these groups stay untouched and ours goes in beside them; no option removes
    // them.
    if (!alheios.isEmpty() && !m_opcoes.acrescentar)
        throw ErroEfd(QStringLiteral("O arquivo já tem E111 com o código %1 que este sistema não gravou (%2): eles ficam como "
                                     "estão; use --acrescentar sim para lançar este estorno ao lado deles.")
                          .arg(codigo, alheios.join(QStringLiteral("; "))));
    if (!anteriores.isEmpty() && !m_opcoes.substituir)
        throw ErroEfd(QStringLiteral("O arquivo já tem o E111 %1 de uma exportação anterior deste mês (%2), diferente da de "
                                     "agora: use --substituir sim para trocá-lo pelo de agora.")
                          .arg(codigo, anteriores.join(QStringLiteral("; "))));
    // Records to drop: each group of an earlier export, and each repeat of today's group after the
    // first, so that the same reversal is not counted twice. Only the earlier exports enter
    // valorSubstituido.
    QSet<int> sair;
    bool umIgual = false;
    for (const Grupo& g : std::as_const(grupos)) {
        if (g.anterior || (g.igual && umIgual)) {
            for (int i = g.inicio; i < g.fim; ++i)
                sair << i;
            if (g.anterior) {
                r.substituiu = true;
                r.valorSubstituido += g.valor;
            }
        }
        umIgual = umIgual || g.igual;
    }
    if (!sair.isEmpty()) {
        // The kept records go to a new list, since removing them one by one would shift the
        // indexes held in sair.
        QList<RegistroEfd> mantidos;
        for (int i = 0; i < parcial.registros.size(); ++i)
            if (!sair.contains(i))
                mantidos << parcial.registros.at(i);
        parcial.registros = mantidos;
        ap = localizarApuracao(parcial, cnpj, uf, exp.ano, exp.mes);
    }
    r.jaEstava = umIgual;
    // When today's group is already there nothing is inserted, so merging a merged file again does
    // not double the reversal. The E110 and E116 steps below still run.
    if (!umIgual) {
        for (qsizetype k = 0; k < nossos.size(); ++k)
            parcial.registros.insert(ap.fimAjustes + k, nossos.at(k));
        r.linhasIncluidas = static_cast<int>(nossos.size());
        ap = localizarApuracao(parcial, cnpj, uf, exp.ano, exp.mes);
    }

    // Worked out from the E111 lines now in the list instead of adding our value to the old field
    // 5, so replaced and repeated groups need no separate correction.
    r.depois = calcularE110(parcial.registros.at(ap.e110), somaEstornosE111(parcial, ap));
    {
        // The block ends this reference before the E116 steps insert or remove records, which
        // would invalidate it.
        RegistroEfd& e110 = parcial.registros[ap.e110];
        e110.setCampo(5, valorEfd(r.depois.estornosCredito));
        e110.setCampo(11, valorEfd(r.depois.saldoApurado));
        e110.setCampo(13, valorEfd(r.depois.recolher));
        e110.setCampo(14, valorEfd(r.depois.credorTransportar));
        r.debitoEspecial = campoE110(e110, 15);
    }

    // E116: what is paid must add up to fields 13 + 15.
    const Decimal alvo = r.depois.recolher + r.debitoEspecial;
    // Positive when the E116 lines fall short: fields 13 + 15 of 1.500,00 against E116 lines of
    // 1.200,00 give 300,00. Negative when they pass the target.
    const Decimal delta = alvo - somaE116(parcial, ap);
    // This code picks the E116 to change when no line is given; without a setting for the state it
    // is 000.
    const QString obrigacao = m_cadastro.recolhimento ? m_cadastro.recolhimento->codigoObrigacao : QStringLiteral("000");
    if (delta != 0 && m_opcoes.manterE116) {
        // delta is target minus sum, so alvo - delta is the present sum of the E116 lines.
        r.avisos << QStringLiteral("E116 mantido como está (--e116 manter): a soma dos VL_OR é %1 e os campos 13 + 15 do E110 "
                                   "somam %2; o validador não aceita o arquivo assim.")
                        .arg(valorBr(alvo - delta), valorBr(alvo));
    } else if (delta != 0) {
        // Stays -1 when no E116 can take the difference, which leads to a new one. A line given in
        // the options comes first and may be of another obligation; otherwise the only E116 of the
        // obligation is taken.
        int alvoE116 = -1;
        if (m_opcoes.linhaE116 > 0) {
            for (int i : std::as_const(ap.e116))
                if (parcial.registros.at(i).linha == m_opcoes.linhaE116)
                    alvoE116 = i;
            if (alvoE116 < 0)
                throw ErroEfd(QStringLiteral("A linha %1 do arquivo não é um E116 do E110 de %2.")
                                  .arg(m_opcoes.linhaE116)
                                  .arg(mesAno(exp.ano, exp.mes)));
        } else {
            QList<int> candidatos;
            for (int i : std::as_const(ap.e116))
                if (parcial.registros.at(i).campo(2) == obrigacao)
                    candidatos << i;
            // Several due dates for one obligation are normal, and nothing in the file tells which
            // takes the difference, so the user must choose.
            if (candidatos.size() > 1) {
                QStringList linhas;
                for (int i : std::as_const(candidatos))
                    linhas << QStringLiteral("%1 (R$ %2, vencimento %3)")
                                  .arg(parcial.registros.at(i).linha)
                                  .arg(valorBr(lerValorEfd(parcial.registros.at(i).campo(3)).value_or(Decimal())),
                                       parcial.registros.at(i).campo(4));
                throw ErroEfd(
                    QStringLiteral("O arquivo tem %1 E116 da obrigação %2 (linhas %3) e não diz qual recebe a diferença "
                                   "de R$ %4: indique-o com --e116-linha N, ou mantenha o E116 com --e116 manter.")
                        .arg(candidatos.size())
                        .arg(obrigacao, linhas.join(QStringLiteral(", ")), valorBr(delta)));
            }
            if (candidatos.size() == 1)
                alvoE116 = candidatos.first();
        }
        if (alvoE116 >= 0) {
            RegistroEfd& e116 = parcial.registros[alvoE116];
            const Decimal antes = lerValorEfd(e116.campo(3)).value_or(Decimal());
            // With 500,00 in the E116, a delta of -200,00 leaves 300,00, one of -500,00 removes
            // the line and one of -600,00 is refused, since the value cannot go below zero.
            const Decimal depois = antes + delta;
            if (depois < 0)
                throw ErroEfd(QStringLiteral("O E116 da linha %1 (R$ %2) não comporta a redução de R$ %3 que os campos 13 + 15 "
                                             "pedem: acerte o E116 no ERP.")
                                  .arg(e116.linha)
                                  .arg(valorBr(antes), valorBr(-delta)));
            if (depois == 0) {
                // The message is built before removeAt, because e116 refers to the record being
                // removed.
                r.alteracoesE116 << QStringLiteral("E116 da linha %1 (obrigação %2, R$ %3) excluído: nada mais a recolher.")
                                        .arg(e116.linha)
                                        .arg(e116.campo(2), valorBr(antes));
                parcial.registros.removeAt(alvoE116);
            } else {
                r.alteracoesE116 << QStringLiteral("E116 da linha %1 (obrigação %2, vencimento %3): VL_OR %4 -> %5.")
                                        .arg(e116.linha)
                                        .arg(e116.campo(2), e116.campo(4), valorBr(antes), valorBr(depois));
                e116.setCampo(3, valorEfd(depois));
            }
        } else {
            // A new E116 can only add to the sum, so an excess with no line to reduce cannot be
            // settled here.
            if (delta < 0)
                throw ErroEfd(
                    QStringLiteral("A soma dos E116 passa dos campos 13 + 15 do E110 em R$ %1 e nenhum E116 da obrigação "
                                   "%2 pode ser reduzido: acerte o E116 no ERP, ou use --e116 manter.")
                        .arg(valorBr(-delta), obrigacao));
            if (!m_cadastro.recolhimento || m_cadastro.recolhimento->codigoReceita.isEmpty())
                throw ErroEfd(
                    QStringLiteral("O arquivo não tem E116 da obrigação %1 e não há configuração de recolhimento da UF %2 "
                                   "(EFD_RECOLHIMENTO: código da receita e vencimento): cadastre-a, ou use --e116 manter.")
                        .arg(obrigacao, uf));
            const RecolhimentoUf& rec = *m_cadastro.recolhimento;
            const QDate vencimento = rec.vencimento(exp.ano, exp.mes);
            if (!vencimento.isValid())
                throw ErroEfd(
                    QStringLiteral("A configuração de recolhimento da UF %1 tem o dia de vencimento %2, que não existe em "
                                   "todo mês.")
                        .arg(uf)
                        .arg(rec.diaVencimento));
            const QStringList campos{QStringLiteral("E116"),
                                     rec.codigoObrigacao,
                                     valorEfd(delta),
                                     dataEfd(vencimento),
                                     rec.codigoReceita.trimmed(),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QStringLiteral("%1%2").arg(exp.mes, 2, 10, QLatin1Char('0')).arg(exp.ano)};
            if (const QString p = problemaLayout(campos); !p.isEmpty())
                throw ErroEfd(QStringLiteral("A configuração de recolhimento da UF %1 não serve para um E116: %2.").arg(uf, p));
            // The new line goes after the E115 and E116 records that follow the adjustments, so
            // that existing ones keep their order and E115 stays ahead of E116.
            int pos = ap.fimAjustes;
            while (pos < parcial.registros.size()
                   && (parcial.registros.at(pos).tipo() == QLatin1String("E115")
                       || parcial.registros.at(pos).tipo() == QLatin1String("E116")))
                ++pos;
            parcial.registros.insert(pos, RegistroEfd{campos, 0});
            r.alteracoesE116 << QStringLiteral("E116 incluído: obrigação %1, VL_OR %2, vencimento %3, receita %4.")
                                    .arg(rec.codigoObrigacao, valorBr(delta), vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                         rec.codigoReceita.trimmed());
        }
        // An inserted or removed E116 shifts the positions after it, and the sum below reads them.
        ap = localizarApuracao(parcial, cnpj, uf, exp.ano, exp.mes);
    }
    // Added up again from the final records. With manterE116 the difference reported is the one
    // left in the file.
    r.somaE116 = somaE116(parcial, ap);
    r.diferencaE116 = alvo - r.somaE116;

    // The new block E and every counter of the new file.
    m_blocoE = parcial.registros.mid(1);
    // The E990 counts each line of the block, itself included, so this must wait until the block
    // has its final size.
    for (RegistroEfd& reg : m_blocoE)
        if (reg.tipo() == QLatin1String("E990"))
            reg.setCampo(2, QString::number(m_blocoE.size()));
    // Block E may have gained or lost lines, so its counts are erased and taken again from the new
    // block; the other counts carry over from the input.
    QHash<QString, qint64> porTipo = res.porTipo;
    QStringList tiposE;
    for (auto it = porTipo.begin(); it != porTipo.end();)
        it = it.key().startsWith(QLatin1Char('E')) ? porTipo.erase(it) : std::next(it);
    for (const RegistroEfd& reg : std::as_const(m_blocoE)) {
        // A zero count means the first record of its type, so tiposE lists each type once, in
        // order of appearance.
        if (porTipo.value(reg.tipo()) == 0)
            tiposE << reg.tipo();
        porTipo[reg.tipo()] += 1;
    }
    // When nothing is new this may create an entry of zero, which adds nothing to the totals and
    // gets no 9900, since those follow ordem.
    porTipo[QStringLiteral("0150")] += m_novos0150.size();
    porTipo[QStringLiteral("0190")] += m_novos0190.size();
    porTipo[QStringLiteral("0200")] += m_novos0200.size();
    QStringList ordem;
    for (const QString& t : res.ordemTipos) {
        if (t.startsWith(QLatin1Char('E'))) {
            // The first E type met brings in the whole new list at that place; the later ones find
            // it there and are skipped.
            if (!ordem.contains(tiposE.value(0)))
                ordem << tiposE;
            continue;
        }
        ordem << t;
    }
    // A type the file did not have goes among block 0's types in their order.
    for (const auto& [tipo, novos] :
         {qMakePair(QStringLiteral("0150"), m_novos0150.size()), qMakePair(QStringLiteral("0190"), m_novos0190.size()),
          qMakePair(QStringLiteral("0200"), m_novos0200.size())}) {
        if (novos == 0 || ordem.contains(tipo))
            continue;
        qsizetype i = 0;
        // Types compare as text: in 0000, 0001, 0100, 0990 a new 0150 stops before 0990. Taking
        // 0150, 0190 and 0200 in turn keeps them sorted among themselves.
        while (i < ordem.size() && ordem.at(i).startsWith(QLatin1Char('0')) && ordem.at(i) < tipo)
            ++i;
        ordem.insert(i, tipo);
    }
    // There is one 9900 line per type in ordem, so this count must be set after the last type is
    // added and before the totals below, which include it.
    porTipo[QStringLiteral("9900")] = ordem.size();
    m_linhasBloco0 = 0;
    m_linhasBloco9 = 0;
    m_total = 0;
    for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it) {
        m_total += it.value();
        if (it.key().startsWith(QLatin1Char('0')))
            m_linhasBloco0 += it.value();
        else if (it.key().startsWith(QLatin1Char('9')))
            m_linhasBloco9 += it.value();
    }
    m_9900.clear();
    for (const QString& t : std::as_const(ordem))
        m_9900.append({t, porTipo.value(t)});

    // The 0000 goes ahead of the block, so that this extract carries the identification of the
    // file.
    QStringList blocoE{linhaEfd(res.r0000.campos)};
    for (const RegistroEfd& reg : std::as_const(m_blocoE))
        blocoE << linhaEfd(reg.campos);
    r.blocoE = codificarLinhas(blocoE);
    m_planejado = true;
    return r;
}

// The input must stand at its start and hold the same bytes as in planejar. The hash is known only
// after the last line, so an exception can come when lines have already reached saida: its content
// counts only if this returns normally.
void MesclagemEfd::gravar(QIODevice& entrada, QIODevice& saida) const
{
    if (!m_planejado)
        throw ErroEfd(QStringLiteral("A mescla não foi planejada."));
    LeitorEfd leitor(entrada);
    Escritor out(saida);
    // Each new line goes after the file's last line of its type and that type's children, before
    // the first line of a later type: 0150 (with 0175), 0190, 0200 (with 0205 to 0221).
    struct Novos {
        // Refers to the list in the object, so nothing is copied for the writing pass.
        const QList<RegistroEfd>& linhas;
        QByteArrayView ultimoFilho;
        // Starts true when there is nothing to add.
        bool feito;
    };
    // The order of the entries matters: in a file with none of these types, the first later line
    // releases all three lists, and they must come out as 0150, 0190, 0200.
    Novos novos[] = {{m_novos0150, "0175", m_novos0150.isEmpty()},
                     {m_novos0190, "0190", m_novos0190.isEmpty()},
                     {m_novos0200, "0221", m_novos0200.isEmpty()}};
    bool escreveuE = false, escreveu9 = false;
    LinhaEfd reg;
    while (leitor.proximaLinha(reg)) {
        const char bloco = reg.tipo.front();
        if (bloco == '0') {
            // A type past the last child closes the family: 0190 is greater than "0175", so new
            // 0150 lines go before it, while a 0175 still passes. The 0990 is greater than all
            // three limits, so pending lines go out before it at the latest.
            for (Novos& n : novos)
                if (!n.feito && reg.tipo > n.ultimoFilho) {
                    for (const RegistroEfd& l : n.linhas)
                        out.linha(l.campos);
                    n.feito = true;
                }
            if (reg.eh("0990"))
                out.linha({QStringLiteral("0990"), QString::number(m_linhasBloco0)});
            else
                out.linha(reg.texto);
        } else if (bloco == 'E') {
            // The whole new block goes out at the first E line of the input; the old lines, this
            // one included, are dropped.
            if (!escreveuE)
                for (const RegistroEfd& e : m_blocoE)
                    out.linha(e.campos);
            escreveuE = true;
        } else if (bloco == '9') {
            // Only the first line of block 9 is copied. The rest is written anew from the planned
            // counters, and the input's remaining block 9 lines are skipped.
            if (!escreveu9) {
                out.linha(reg.texto); // 9001
                for (const auto& [tipo, n] : m_9900)
                    out.linha({QStringLiteral("9900"), tipo, QString::number(n)});
                out.linha({QStringLiteral("9990"), QString::number(m_linhasBloco9)});
                out.linha({QStringLiteral("9999"), QString::number(m_total)});
            }
            escreveu9 = true;
        } else {
            // Other blocks pass through byte for byte, without being split into fields and joined
            // again.
            out.linha(reg.texto);
        }
    }
    // Without this the last lines, less than one block, would stay in the buffer.
    out.descarregar();
    // The counters and positions were planned for the first reading; on other content they would
    // be wrong. The comparison waits for the end of the loop, when the reader has gone through the
    // file.
    if (leitor.sha256() != m_sha256)
        throw ErroEfd(QStringLiteral("O arquivo EFD mudou entre as duas leituras da mescla: nada foi gravado; mescle de novo."));
}

// Holds both the input and the result in memory; for large files the two passes can be called on
// devices directly.
ResultadoMescla mesclar(const QByteArray& efd, const Exportacao& exportacao, const OpcoesMescla& opcoes,
                        const CadastroMescla& cadastro)
{
    MesclagemEfd m(exportacao, opcoes, cadastro);
    QBuffer entrada;
    entrada.setData(efd);
    entrada.open(QIODevice::ReadOnly);
    ResultadoMescla r = m.planejar(entrada);
    // Planning has consumed the buffer, and gravar reads from the current position.
    entrada.seek(0);
    // Writes straight into r.arquivo, so r must outlive this buffer.
    QBuffer saida(&r.arquivo);
    saida.open(QIODevice::WriteOnly);
    m.gravar(entrada, saida);
    return r;
}

} // namespace filing
