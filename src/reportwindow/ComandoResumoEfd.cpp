/*
 * Checks the year in the report window, loads that year's summary for the chosen company, stamps
 * it with the user and the server's time and previews it, saving nothing.
 */
#include "ComandoResumoEfd.h"

#include "PreviewDocumento.h"
#include "TF_REstornoConsumoProprio.h"
#include "filing/ResumoAno.h"
#include "frame/SessionFunctions.h"
#include "ui/Dialogs.h"
#include "ui/LookupComboBox.h"
#include "ui/SilentAbort.h"
#include "ui/SpinEdit.h"

void ExecutaComandoResumoEfd(TF_REstornoConsumoProprio& w)
{
    const int empresa = w.DBLookupComboBox1->keyValue().toInt();
    const int ano = w.SpnEdt_Ano_Calendario->currentValue();
    // Years 999 and 10000 both stop here, before the summary is loaded.
    if (ano < 1000 || ano > 9999) {
        ui::Dialogs::information(&w, QStringLiteral("Informe o ano com quatro algarismos: o resumo é de um ano."));
        ui::abortSilently();
    }
    const filing::ResumoAno resumo = filing::carregarResumo(empresa, ano);
    const filing::DocumentoSecoes documento = filing::documentoResumo(resumo, UsuarioBanco(), DataHoraServidor());
    VisualizaDocumentoEfd(w, documento);
}
