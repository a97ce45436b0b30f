#include "MesclagemEfd.h"

#include "CodigoAjuste.h"
#include "TextoEfd.h"

namespace filing {

namespace {

RegistroEfd registroDaLinha(const QString& linha) { return {linha.mid(1, linha.size() - 2).split(QLatin1Char('|')), 0}; }

} // namespace

ResultadoMescla mesclar(const QByteArray& efd, const Exportacao& exp, bool substituir)
{
    if (exp.situacao != Situacao::Lancar)
        throw ErroEfd(exp.motivo.isEmpty() ? QStringLiteral("Não há lançamento a incluir.") : exp.motivo);
    if (!exp.ajuste || exp.ajuste->modo != ModoAjuste::E111)
        throw ErroEfd(QStringLiteral("Em %1 o estorno vai num C197 da NF-e de ajuste (%2), que o arquivo só terá depois de a "
                                     "nota ser emitida e escriturada pelo ERP: inclua o C197 pelo gerador do ERP e confira o "
                                     "arquivo com \"efd check\".")
                          .arg(exp.estabelecimento.uf, exp.ajuste ? exp.ajuste->codigo : QString()));

    ArquivoEfd arquivo = ArquivoEfd::ler(efd);
    const QStringList contadores = arquivo.contadoresErrados();
    if (!contadores.isEmpty())
        throw ErroEfd(QStringLiteral("Os contadores do arquivo de entrada não conferem:\n") + contadores.join(QLatin1Char('\n')));
    ApuracaoIcms ap = localizarApuracao(arquivo, exp.estabelecimento.cnpj, exp.estabelecimento.uf, exp.ano, exp.mes);

    ResultadoMescla r;
    r.antes.estornosCredito = campoE110(arquivo.registros.at(ap.e110), 5);
    r.antes.saldoApurado = campoE110(arquivo.registros.at(ap.e110), 11);
    r.antes.recolher = campoE110(arquivo.registros.at(ap.e110), 13);
    r.antes.credorTransportar = campoE110(arquivo.registros.at(ap.e110), 14);

    // An E111 of the same code, with its E112 and E113, goes only when the user says so.
    const QString codigo = exp.ajuste->codigo;
    for (int i : std::as_const(ap.e111)) {
        const RegistroEfd& e111 = arquivo.registros.at(i);
        if (e111.campo(2) != codigo)
            continue;
        if (!substituir)
            throw ErroEfd(QStringLiteral("O arquivo já tem um E111 com o código %1 (linha %2, R$ %3): peça a substituição para "
                                         "trocá-lo pelo deste estorno.")
                              .arg(codigo)
                              .arg(e111.linha)
                              .arg(valorBr(lerValorEfd(e111.campo(4)).value_or(0))));
        r.substituiu = true;
        r.valorSubstituido += lerValorEfd(e111.campo(4)).value_or(0);
    }
    if (r.substituiu) {
        QList<RegistroEfd> mantidos;
        bool dentroDoGrupo = false;
        for (int i = 0; i < arquivo.registros.size(); ++i) {
            const RegistroEfd& reg = arquivo.registros.at(i);
            const bool ajuste = i > ap.e110 && i < ap.fimAjustes;
            if (ajuste && reg.tipo() == QLatin1String("E111"))
                dentroDoGrupo = reg.campo(2) == codigo;
            if (!(ajuste && dentroDoGrupo))
                mantidos << reg;
        }
        arquivo.registros = mantidos;
        ap = localizarApuracao(arquivo, exp.estabelecimento.cnpj, exp.estabelecimento.uf, exp.ano, exp.mes);
    }

    QList<RegistroEfd> nossos;
    for (const QString& l : exp.linhas)
        nossos << registroDaLinha(l);
    for (int k = 0; k < nossos.size(); ++k)
        arquivo.registros.insert(ap.fimAjustes + k, nossos.at(k));
    r.linhasIncluidas = static_cast<int>(nossos.size());
    ap = localizarApuracao(arquivo, exp.estabelecimento.cnpj, exp.estabelecimento.uf, exp.ano, exp.mes);

    r.depois = calcularE110(arquivo.registros.at(ap.e110), somaEstornosE111(arquivo, ap));
    RegistroEfd& e110 = arquivo.registros[ap.e110];
    e110.setCampo(5, valorEfd(r.depois.estornosCredito));
    e110.setCampo(11, valorEfd(r.depois.saldoApurado));
    e110.setCampo(13, valorEfd(r.depois.recolher));
    e110.setCampo(14, valorEfd(r.depois.credorTransportar));
    r.debitoEspecial = campoE110(e110, 15);
    r.somaE116 = somaE116(arquivo, ap);
    r.diferencaE116 = r.depois.recolher + r.debitoEspecial - r.somaE116;

    arquivo.recontar();
    r.arquivo = arquivo.gravar();
    QStringList blocoE{linhaEfd(arquivo.registros.first().campos)};
    for (const RegistroEfd& reg : std::as_const(arquivo.registros))
        if (reg.tipo().startsWith(QLatin1Char('E')))
            blocoE << linhaEfd(reg.campos);
    r.blocoE = codificarLinhas(blocoE);
    return r;
}

} // namespace filing
