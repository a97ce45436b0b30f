/*
 * Runs the EFD command from the report window's fields: it validates month and year, loads and
 * computes the month's filing, previews the calculation record and then offers to save the lines.
 * Each check ends in a message and abortSilently, and the code after it counts on that call not
 * returning. The file is written only after the preview has closed and a name was chosen.
 */
#include "ComandoEfd.h"

#include "PreviewDocumento.h"
#include "TF_REstornoConsumoProprio.h"
#include "estorno/FonteRelatorio.h"
#include "filing/FonteApuracao.h"
#include "filing/MemoriaCalculo.h"
#include "frame/SessionFunctions.h"
#include "report/SafeFile.h"
#include "ui/Dialogs.h"
#include "ui/LookupComboBox.h"
#include "ui/RadioGroup.h"
#include "ui/SilentAbort.h"
#include "ui/SpinEdit.h"

#include <QIODevice>
#include <QRegularExpression>

void ExecutaComandoEfd(TF_REstornoConsumoProprio& w)
{
    // The window opens on "00", so a month left unchosen is stopped here as well as an empty key.
    const QString mes = w.DBLkpC_MEs->keyValue().toString();
    if (mes.isEmpty() || mes == QLatin1String("00")) {
        ui::Dialogs::information(&w, QStringLiteral("Escolha um mês: as linhas da EFD são de um mês por vez."));
        ui::abortSilently();
    }
    // As the command line: a year of four digits, never one read from a mistyped or empty field
    // (which would read as year 0 and file a month of no year).
    static const QRegularExpression quatroAlgarismos(QStringLiteral("^[0-9]{4}$"));
    const QString textoAno = w.SpnEdt_Ano_Calendario->displayedText().trimmed();
    // The pattern alone would let "0000" through, hence the second test.
    if (!quatroAlgarismos.match(textoAno).hasMatch() || textoAno.toInt() < 1) {
        ui::Dialogs::warning(
            &w, QStringLiteral(
                    "Informe o ano calendário com quatro algarismos, não \"%1\": as linhas da EFD são de um mês de um ano.")
                    .arg(textoAno));
        ui::abortSilently();
    }
    const int empresa = w.DBLookupComboBox1->keyValue().toInt();
    const int ano = textoAno.toInt();
    // Index 0 is the first item of the type group; any other index, including none selected, is
    // taken as Credito.
    const filing::TipoEstorno tipo = w.RdG_Tipo->itemIndex() == 0 ? filing::TipoEstorno::ConsumoProprio
                                                                  : filing::TipoEstorno::Credito;

    // The statements' rows from the standby when one is configured (a notice says when it lags or
    // is out of reach); the closings the record names are the primary's.
    const estorno::FonteRelatorio fonte;
    // The factor comparison further down reads from this same source, so both parts of the record
    // rest on one database.
    const filing::Exportacao e = filing::exportar(filing::carregarApuracao(empresa, ano, mes.toInt(), tipo, fonte.base()));
    if (e.situacao == filing::Situacao::Recusada) {
        ui::Dialogs::warning(&w, e.motivo);
        ui::abortSilently();
    }
    // Past this point the result is taken to hold an adjustment: e.ajuste is dereferenced below
    // without another test.
    if (e.situacao == filing::Situacao::NadaALancar) {
        ui::Dialogs::information(&w, e.motivo);
        ui::abortSilently();
    }

    filing::DocumentoSecoes memoria = filing::memoriaDeCalculo(
        e, UsuarioBanco(), DataHoraServidor(), filing::ultimoFechamento(e.estabelecimento.cnpj, ano, e.mes, tipo));
    // Only this type gets the extra section comparing the factor bases.
    if (tipo == filing::TipoEstorno::Credito)
        filing::acrescentarBasesFator(memoria, filing::compararBasesFator(empresa, ano, e.mes, fonte.base()));
    VisualizaDocumentoEfd(w, memoria);

    // The month is padded to two digits, so March 2024 of the first type ends in
    // "-2024-03-consumo.txt".
    const QString sugerido = QStringLiteral("efd-%1-%2-%3-%4.txt")
                                 .arg(e.estabelecimento.cnpj)
                                 .arg(ano)
                                 .arg(e.mes, 2, 10, QLatin1Char('0'))
                                 .arg(tipo == filing::TipoEstorno::ConsumoProprio ? QStringLiteral("consumo")
                                                                                  : QStringLiteral("credito"));
    const QString arquivo = ui::Dialogs::current().saveFileName(&w, QStringLiteral("Salvar as linhas da EFD"), sugerido,
                                                                QStringLiteral("Linhas da EFD (*.txt)"));
    // Declining to save is a normal end: the record has been seen and nothing is written.
    if (arquivo.isEmpty())
        return;
    const QByteArray bytes = e.bytes();
    report::safefile::write(arquivo, [&](QIODevice& out) {
        // QIODevice::write returns -1 on error or may take fewer bytes than given; either throws,
        // so the message that the lines were saved is not reached.
        if (out.write(bytes) != bytes.size())
            throw std::runtime_error(out.errorString().toStdString());
    });
    QString texto = QStringLiteral("Linhas gravadas em %1: %2 %3 de R$ %4, campo %5 do E110.")
                        .arg(arquivo, filing::codigoModo(e.ajuste->modo), e.ajuste->codigo, filing::valorBr(e.valor),
                             e.nomeCampoE110());
    // The note to issue is mentioned only when the result carries one.
    if (e.nfe)
        texto += QStringLiteral("\nEmita a NF-e de ajuste: valor R$ %1, CFOP %2, data %3.")
                     .arg(filing::valorBr(e.nfe->valor), e.nfe->cfop, e.nfe->data.toString(QStringLiteral("dd/MM/yyyy")));
    ui::Dialogs::information(&w, texto);
}
