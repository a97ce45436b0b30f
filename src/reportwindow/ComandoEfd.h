#pragma once

class TF_REstornoConsumoProprio;

// The report window's "EFD" command: for the chosen company, year, month and type, previews the
// calculation record of the establishment's filing and saves its lines, with the checks and
// messages of the command line (one month at a time; a refusal says why; nothing to file says so).
void ExecutaComandoEfd(TF_REstornoConsumoProprio& janela);
