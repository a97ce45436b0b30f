/*
 * Checks that what is about to go into the EFD fits its records, and words what does not fit as a
 * message in Portuguese; an empty string means no problem was found. The checks work at two
 * levels: the raw document data behind the apportionment, before it is turned into text, and the
 * finished lines, split back into fields and compared with a table of record layouts. Both
 * messages to the user say that nothing was written, so a caller has to run the checks before it
 * stores any output. Nothing here changes the data, and the one thing shared between calls is the
 * constant layout table.
 */
#include "LayoutEfd.h"

#include "ChaveAcesso.h"
#include "TextoEfd.h"

#include <QHash>

namespace filing {

namespace {

// Decides which content check a filled field gets in problemaLayout; Texto gets none beyond the
// checks common to every field.
enum class Tipo { Texto, Valor, Data, Digitos };

struct Campo {
    // Used only in messages; a field is matched to its value by position, never by this name.
    const char* nome;
    Tipo tipo;
    int maximo;         // characters; 0 for no limit of its own
    bool exato = false; // exactly `maximo` characters when filled
};

// The records this system writes or changes, field by field (field 02 onwards).
const QHash<QString, QList<Campo>>& layouts()
{
    // Built once, on the first call, and constant from then on. The order of the entries is the
    // rule: entry 0 is field 02, because field 01 is the record type used as the key. An entry
    // left out or swapped would shift the checks of all the fields after it.
    static const QHash<QString, QList<Campo>> l{
        {QStringLiteral("E111"),
         {{"COD_AJ_APUR", Tipo::Texto, 8, true}, {"DESCR_COMPL_AJ", Tipo::Texto, 0}, {"VL_AJ_APUR", Tipo::Valor, 0}}},
        {QStringLiteral("E113"),
         {{"COD_PART", Tipo::Texto, 60},
          {"COD_MOD", Tipo::Texto, 2, true},
          {"SER", Tipo::Texto, 4},
          {"SUB", Tipo::Digitos, 3},
          {"NUM_DOC", Tipo::Digitos, 9},
          {"DT_DOC", Tipo::Data, 8, true},
          {"COD_ITEM", Tipo::Texto, 60},
          {"VL_AJ_ITEM", Tipo::Valor, 0},
          {"CHV_DOCe", Tipo::Digitos, 44, true}}},
        {QStringLiteral("E116"),
         {{"COD_OR", Tipo::Digitos, 3, true},
          {"VL_OR", Tipo::Valor, 0},
          {"DT_VCTO", Tipo::Data, 8, true},
          {"COD_REC", Tipo::Texto, 0},
          {"NUM_PROC", Tipo::Texto, 60},
          {"IND_PROC", Tipo::Digitos, 1, true},
          {"PROC", Tipo::Texto, 0},
          {"TXT_COMPL", Tipo::Texto, 0},
          {"MES_REF", Tipo::Digitos, 6, true}}},
        {QStringLiteral("C197"),
         {{"COD_AJ", Tipo::Texto, 10, true},
          {"DESCR_COMPL_AJ", Tipo::Texto, 0},
          {"COD_ITEM", Tipo::Texto, 60},
          {"VL_BC_ICMS", Tipo::Valor, 0},
          {"ALIQ_ICMS", Tipo::Valor, 0},
          {"VL_ICMS", Tipo::Valor, 0},
          {"VL_OUTROS", Tipo::Valor, 0}}},
        {QStringLiteral("0150"),
         {{"COD_PART", Tipo::Texto, 60},
          {"NOME", Tipo::Texto, 100},
          {"COD_PAIS", Tipo::Digitos, 5},
          {"CNPJ", Tipo::Digitos, 14, true},
          {"CPF", Tipo::Digitos, 11, true},
          {"IE", Tipo::Texto, 14},
          {"COD_MUN", Tipo::Digitos, 7, true},
          {"SUFRAMA", Tipo::Texto, 9},
          {"END", Tipo::Texto, 60},
          {"NUM", Tipo::Texto, 10},
          {"COMPL", Tipo::Texto, 60},
          {"BAIRRO", Tipo::Texto, 60}}},
        {QStringLiteral("0190"), {{"UNID", Tipo::Texto, 6}, {"DESCR", Tipo::Texto, 0}}},
        {QStringLiteral("0200"),
         {{"COD_ITEM", Tipo::Texto, 60},
          {"DESCR_ITEM", Tipo::Texto, 0},
          {"COD_BARRA", Tipo::Texto, 0},
          {"COD_ANT_ITEM", Tipo::Texto, 60},
          {"UNID_INV", Tipo::Texto, 6},
          {"TIPO_ITEM", Tipo::Digitos, 2, true},
          {"COD_NCM", Tipo::Digitos, 8, true},
          {"EX_IPI", Tipo::Texto, 3},
          {"COD_GEN", Tipo::Digitos, 2, true},
          {"COD_LST", Tipo::Texto, 5},
          {"ALIQ_ICMS", Tipo::Valor, 0},
          {"CEST", Tipo::Digitos, 7, true}}},
    };
    return l;
}

// True for an empty string too, so a caller that needs a number must test for emptiness itself.
bool soAlgarismos(const QString& s)
{
    // Compares with ASCII 0 to 9 because QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Covers 0x00 to 0x1F, DEL (0x7F) and 0x80 to 0x9F; accented Latin letters start above that range
// and pass.
bool controle(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

// A field taken from the database: no control character, no bar, no blank at either end, at most
// `maximo` characters, digits only where `digitos`.
QString problemaTexto(const QString& nome, const QString& valor, int maximo, bool digitos)
{
    // Runs before the blank check, so a trailing tab or line break is reported as a control
    // character and not as a blank at the end.
    for (QChar c : valor) {
        if (controle(c))
            return QStringLiteral("%1 tem um caractere de controle").arg(nome);
        if (c == QLatin1Char('|'))
            return QStringLiteral("%1 tem uma barra (|)").arg(nome);
    }
    if (valor != valor.trimmed())
        return QStringLiteral("%1 tem brancos nas pontas").arg(nome);
    if (maximo > 0 && valor.size() > maximo)
        return QStringLiteral("%1 tem %2 caracteres; o campo tem no máximo %3").arg(nome).arg(valor.size()).arg(maximo);
    if (digitos && !soAlgarismos(valor))
        return QStringLiteral("%1 não é só de algarismos").arg(nome);
    return {};
}

bool modeloSemParticipante(const QString& modelo)
{
    return modelo == QLatin1String("59") || modelo == QLatin1String("63") || modelo == QLatin1String("65");
}

// Names a document in a message. The texts pass through textoVisivel with a cut because the label
// is also used for documents whose own values have just failed the checks.
QString rotulo(const ParcelaRateio& p)
{
    return QStringLiteral("Documento %1 série %2 nº %3 da empresa %4 (nota %5)")
        .arg(textoVisivel(p.especie, 10), textoVisivel(p.serie, 10), textoVisivel(p.numero, 20))
        .arg(p.empresa)
        .arg(p.idNota);
}

} // namespace

// Makes text fit to show on one line: a tab becomes \x09, a line break \n. The limit counts
// characters of the source, so the result can be longer than `maximo` once escapes and the
// ellipsis are added.
QString textoVisivel(const QString& texto, int maximo)
{
    QString out;
    // Cutting before escaping keeps an escape sequence from being split in the middle.
    for (QChar c : texto.left(maximo)) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (controle(c))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (texto.size() > maximo)
        out += QStringLiteral("…");
    return out;
}

// Expects the fields without the outer bars, the record type first. Returns only the first problem
// found, so a line with two bad fields shows the second one after the first is corrected.
QString problemaLayout(const QStringList& campos)
{
    const QString tipo = campos.value(0);
    // Applies to every record, listed in the table or not: a bar or line break inside a value
    // would shift the fields or split the line.
    for (qsizetype i = 0; i < campos.size(); ++i)
        for (QChar c : campos.at(i))
            if (controle(c) || c == QLatin1Char('|'))
                return QStringLiteral("%1: o campo %2 tem um caractere que não cabe numa linha da EFD")
                    .arg(tipo)
                    .arg(i + 1, 2, 10, QLatin1Char('0'));
    // Records without a layout in the table pass here with only the character check done.
    const auto it = layouts().constFind(tipo);
    if (it == layouts().cend())
        return {};
    const QList<Campo>& l = *it;
    // The extra one is the record type: E111 has three entries in the table, so a line must bring
    // four fields.
    if (campos.size() != l.size() + 1)
        return QStringLiteral("%1 com %2 campos; o registro tem %3").arg(tipo).arg(campos.size()).arg(l.size() + 1);
    for (qsizetype i = 0; i < l.size(); ++i) {
        const Campo& c = l.at(i);
        const QString& v = campos.at(i + 1);
        // Entry i of the table is field i + 2 of the record: entry 0 of E111 is reported as "E111
        // campo 02 (COD_AJ_APUR)".
        const QString nome =
            QStringLiteral("%1 campo %2 (%3)").arg(tipo).arg(i + 2, 2, 10, QLatin1Char('0')).arg(QLatin1String(c.nome));
        // An empty field is accepted whatever its type or exact size; this function does not check
        // whether a field is mandatory.
        if (v.isEmpty())
            continue;
        if (v != v.trimmed())
            return nome + QStringLiteral(" tem brancos nas pontas");
        // With `exato`, a shorter value fails as well: a 43-digit CHV_DOCe is refused, while a SER
        // of 2 characters passes under its limit of 4.
        if (c.maximo > 0 && (c.exato ? v.size() != c.maximo : v.size() > c.maximo))
            return QStringLiteral("%1 tem %2 caracteres; o campo tem %3%4")
                .arg(nome)
                .arg(v.size())
                .arg(c.exato ? QString() : QStringLiteral("no máximo "))
                .arg(c.maximo);
        switch (c.tipo) {
        case Tipo::Texto: break;
        case Tipo::Digitos:
            if (!soAlgarismos(v))
                return nome + QStringLiteral(" não é só de algarismos");
            break;
        case Tipo::Data:
            if (!lerDataEfd(v).isValid())
                return nome + QStringLiteral(" não é uma data ddmmaaaa");
            break;
        case Tipo::Valor:
            if (!lerValorEfd(v))
                return nome + QStringLiteral(" não é um valor sem sinal com até duas casas");
            break;
        }
    }
    return {};
}

// Gathers every error of each document into one line, so a user can correct a document in one go.
QString problemasDosDocumentos(const Exportacao& e)
{
    QStringList problemas;
    for (const ParcelaRateio& p : e.rateio) {
        // A share of zero is left out of the check, so bad data in such a document does not hold
        // up the filing.
        if (p.valor == 0)
            continue;
        QStringList erros;
        if (const QString x = problemaTexto(QStringLiteral("a espécie"), p.especie, 6, false); !x.isEmpty())
            erros << x;
        if (const QString x = problemaTexto(QStringLiteral("a série"), p.serie, 4, false); !x.isEmpty())
            erros << x;
        // The second test runs only when the first found nothing, so the number is then at most 9
        // digits and the conversion cannot overflow. It catches the empty number and "000", which
        // the digit check lets through.
        if (const QString x = problemaTexto(QStringLiteral("o número"), p.numero, 9, true); !x.isEmpty())
            erros << x;
        else if (p.numero.isEmpty() || p.numero.toLongLong() == 0)
            erros << QStringLiteral("o número não vai de 1 a 999999999");
        // The limit of 20 leaves room for punctuation: a formatted CNPJ takes 18 characters.
        if (const QString x = problemaTexto(QStringLiteral("o CNPJ ou CPF do participante"), p.cnpj, 20, false); !x.isEmpty())
            erros << x;
        if (const QString x = problemaTexto(QStringLiteral("o item"), p.item, 60, false); !x.isEmpty())
            erros << x;
        if (const QString x = problemaTexto(QStringLiteral("a chave de acesso"), p.chave, 44, true); !x.isEmpty())
            erros << x;
        if (!p.emissao.isValid())
            erros << QStringLiteral("sem data de emissão");
        if (!erros.isEmpty())
            problemas << rotulo(p) + QStringLiteral(": ") + erros.join(QStringLiteral("; "));
    }
    if (problemas.isEmpty())
        return {};
    // Counted before the list is cut: with 12 bad documents, 10 are shown and the last line reads
    // "e mais 2".
    const qsizetype total = problemas.size();
    if (total > 10)
        problemas = problemas.mid(0, 10) << QStringLiteral("e mais %1").arg(total - 10);
    return QStringLiteral("Documentos cujos dados não cabem no E113 (nada foi gravado):\n") + problemas.join(QLatin1Char('\n'));
}

// Checks the settings first and returns at once on a problem there, since one bad template could
// affect many lines. Problems of access keys and of finished lines are then collected and reported
// together. Without an adjustment there is nothing to check and the lines are not looked at.
QString problemasDasLinhas(const Apuracao& a, const Exportacao& e)
{
    if (!e.ajuste)
        return {};
    const AjusteEstorno& ajuste = *e.ajuste;
    if (const QString p = problemaModeloDescricao(ajuste.descricao,
                                                  QStringLiteral("A descrição da configuração da EFD nº %1 (%2, %3)")
                                                      .arg(ajuste.id)
                                                      .arg(ajuste.uf, nomeTipo(ajuste.tipo)));
        !p.isEmpty())
        return p;
    // The participant template and the access keys matter only when E113 records detail an E111
    // adjustment.
    const bool comE113 = ajuste.modo == ModoAjuste::E111 && ajuste.detalhe != DetalheE113::Nenhum;
    QStringList problemas;
    if (comE113) {
        bool usaParticipante = false;
        // The participant template is checked only if some share above zero has a participant, so
        // a bad template that would not be used does not block the filing.
        for (const ParcelaRateio& p : e.rateio)
            usaParticipante = usaParticipante || (p.valor > 0 && !p.participante.isEmpty());
        if (usaParticipante)
            if (const QString x = problemaModeloParticipante(a.configuracao.codigoParticipante); !x.isEmpty())
                return x;
        for (const ParcelaRateio& p : e.rateio) {
            if (p.valor == 0 || p.chave.isEmpty())
                continue;
            // Only a 14-digit number is handed to the key check; an 11-digit CPF, or no number,
            // goes as an empty string.
            const QString doc = soDigitos(p.cnpj);
            const QString x = problemaChaveDocumento(p.chave, p.modelo, p.serie, p.numero, doc.size() == 14 ? doc : QString(),
                                                     p.emissao);
            if (!x.isEmpty() && !modeloSemParticipante(p.modelo))
                problemas << rotulo(p) + QStringLiteral(": ") + x;
        }
    }
    for (const QString& l : e.linhas) {
        // Drops the outer bars and keeps empty fields, so "|E111|X||10,00|" gives four fields with
        // the third empty. A stray bar inside a value shows up as one field too many, which the
        // count in problemaLayout catches for the records in the table.
        const QStringList campos = l.mid(1, l.size() - 2).split(QLatin1Char('|'));
        if (!l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')))
            problemas << QStringLiteral("Linha que não está entre barras: %1").arg(textoVisivel(l));
        else if (const QString x = problemaLayout(campos); !x.isEmpty())
            problemas << QStringLiteral("%1 (linha %2)").arg(x, textoVisivel(l));
    }
    if (problemas.isEmpty())
        return {};
    return QStringLiteral("Linhas que não seguem o leiaute da EFD (nada foi gravado):\n") + problemas.join(QLatin1Char('\n'));
}

} // namespace filing
