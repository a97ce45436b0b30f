#pragma once

class TF_REstornoConsumoProprio;

// The report window's "Resumo" command: the year at a glance of the chosen company's
// establishment in the EFD (per month and type: the amount now, the closing, what moved since and
// the last check of a merged file), previewed as the page filed with the year's working papers.
void ExecutaComandoResumoEfd(TF_REstornoConsumoProprio& janela);
