#include "EstornoLayouts.h"
#include "LayoutKit.h"

#include "report/DisplayFormat.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace layoutkit;
using report::Alignment;
using report::mm;

namespace {

// One column of an analytic listing: caption over it in the type header, the value in the detail.
struct Coluna {
    const char* legenda;
    const char* campo;
    double left, width;
    Alignment alinhamento;
    const char* formato;     // "" for the field's own text ("short date" for dates)
    bool suprimida;          // printed only when it differs from the previous line of the invoice
    const char* nomeLegenda; // component names where a handler refers to them ("" otherwise)
    const char* nomeValor;
};

struct Total {
    const char* campo;
    double left, width;
    const char* nome; // "" unless a handler hides it
};

struct Resumo { // one label and its value in the month summary
    const char* legenda;
    double legendaAte;
    const char* campo;
    double valorLeft;
    const char* formato;
    double pontos; // value font size
};

struct Analitico {
    const char* nome;
    const char* titulo;
    double tituloLeft, tituloWidth, tituloTop, tituloPontos;
    ComponentesTitulo componentes;
    double cabecalhoPontos; // title block labels
    double codigoPontos;
    const char* grupoMes;
    const char* grupoTipo;
    const char* grupoNota;
    double mesPontos;     // MES_EXTENSO in the month header
    double legendaPontos; // column captions
    double valorPontos;   // detail values
    double totalPontos;   // type totals
    double rodapeTipoAltura;
    std::vector<Coluna> colunas;
    std::vector<Total> totais;
    double resumoTop;
    double resumoLegendaPontos;
    std::vector<Resumo> resumo;
};

QString s(const char* text) { return QString::fromUtf8(text); }
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

std::unique_ptr<report::Report> montar(const Analitico& d)
{
    auto r = std::make_unique<report::Report>();
    r->setObjectName(s(d.nome));
    r->setPaper(QStringLiteral("Carta"));
    r->setOrientation(report::Report::Orientation::Landscape);
    r->setMargins(mm(6.35), mm(6.35), mm(6.35), mm(6.35));
    r->setAllowPrintToFile(true);
    const double largura = 266.7;

    // Page header
    Band* h = r->pageHeader();
    h->setHeight(mm(31.485));
    logo(h, d.componentes.logo);
    label(h, s(d.nome) + QStringLiteral("_Titulo"), s(d.titulo), d.tituloLeft, d.tituloTop, d.tituloWidth,
          arialBold(d.tituloPontos), Alignment::Right);
    hline(h, QStringLiteral("ppLine1"), 0, 17.99, largura);
    const FontSpec cab = arialItalic(d.cabecalhoPontos);
    labelEndingAt(h, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 25.93, 20.11, cab);
    labelStartingAt(h, d.componentes.empresa, QStringLiteral("LbEmpresa"), 26.72, 20.11, cab);
    labelEndingAt(h, QStringLiteral("ppLabelAnoCalendario"), s("Ano Calendário:"), 25.93, 24.08, cab);
    labelStartingAt(h, d.componentes.ano, QStringLiteral("Lbl_AnoCalendario"), 26.72, 24.08, cab);
    labelEndingAt(h, QStringLiteral("ppLabelMes"), s("Mês:"), 25.93, 27.78, cab);
    labelStartingAt(h, d.componentes.mes, QStringLiteral("Lbl_Mes"), 26.72, 27.78, cab);
    codeBox(h, QStringLiteral("ppShapeCodigo"), 253.27, 26.46, 14.02, arialBold(d.codigoPontos));
    hline(h, QStringLiteral("ppLine2"), 0, 31.22, largura);

    // Groups, outermost first
    report::Group* mes = r->addGroup(s(d.grupoMes), QStringLiteral("MES"));
    mes->setReprintHeaderOnNewPage(true);
    report::Group* tipo = r->addGroup(s(d.grupoTipo), QStringLiteral("TIPO"));
    tipo->setReprintHeaderOnNewPage(true);
    report::Group* nota = r->addGroup(s(d.grupoNota), QStringLiteral("ID_NOTA_FISCAL"));
    nota->setKeepTogether(true);

    Band* mh = mes->header();
    mh->setHeight(mm(4.763));
    hline(mh, QStringLiteral("ppLineMes1"), 0, 0, largura);
    field(mh, QStringLiteral("ppDBTextMesExtenso"), QStringLiteral("MES_EXTENSO"), 0.62, 0.4, 60, arialBold(d.mesPontos),
          Alignment::Left);
    hline(mh, QStringLiteral("ppLineMes2"), 0, 4.23, largura);

    Band* th = tipo->header();
    th->setHeight(mm(8.731));
    th->setCanGrow(true);
    field(th, QStringLiteral("ppDBTextTipo"), QStringLiteral("TIPO"), 0.62, 0.2, 78.14, arialBold(9), Alignment::Left);
    hline(th, QStringLiteral("ppLineTipo1"), 0, 4.24, largura);
    int n = 0;
    for (const Coluna& c : d.colunas) {
        ++n;
        const QString nome = *c.nomeLegenda ? s(c.nomeLegenda) : QStringLiteral("ppLabelCol%1").arg(n);
        const bool esquerda = n == 2 || n == 7 || n == 9 || n == 10;
        const double pontos = qstrcmp(c.campo, "VALOR_ICMS") == 0 ? qMax(d.legendaPontos, 9.0) : d.legendaPontos;
        label(th, nome, s(c.legenda), c.left, 4.76, c.width, arial(pontos), esquerda ? Alignment::Left : Alignment::Right);
    }
    hline(th, QStringLiteral("ppLineTipo2"), 0, 8.59, largura);

    nota->header()->setHeight(0);
    nota->footer()->setHeight(0);

    // Detail
    Band* det = r->detail();
    det->setHeight(mm(3.44));
    for (const Coluna& c : d.colunas) {
        const QString nome = *c.nomeValor ? s(c.nomeValor) : QStringLiteral("ppDBText_") + s(c.campo);
        report::DBText* t = field(det, nome, s(c.campo), c.left, 0, c.width, arial(d.valorPontos), c.alinhamento, s(c.formato));
        if (c.suprimida) {
            t->setSuppressRepeatedValues(true);
            t->setSuppressResetGroup(nota);
        }
    }

    // Type footer: the type's totals
    Band* tf = tipo->footer();
    tf->setHeight(mm(d.rodapeTipoAltura));
    tf->setKeepWithPrevious(true); // totals never open a page alone
    hline(tf, QStringLiteral("ppLineTotalTipo"), 0, 0.06, 266.19);
    for (const Total& t : d.totais) {
        const QString nome = *t.nome ? s(t.nome) : QStringLiteral("DBCalc_") + s(t.campo);
        layoutkit::sum(tf, nome, s(t.campo), t.left, 0.8, t.width, arialBold(d.totalPontos), kMoney, tipo);
    }

    // Month footer: the month's credit, factor and ICMS to reverse (values of the month's rows)
    Band* mf = mes->footer();
    mf->setHeight(mm(9.525));
    mf->setKeepWithPrevious(true);
    hline(mf, QStringLiteral("ppLineResumo"), 0, 0.12, 266.17);
    n = 0;
    for (const Resumo& x : d.resumo) {
        ++n;
        labelEndingAt(mf, QStringLiteral("ppLabelResumo%1").arg(n), s(x.legenda), x.legendaAte, d.resumoTop,
                      arialBold(d.resumoLegendaPontos));
        report::DBText* v = field(mf, QStringLiteral("ppDBTextResumo_") + s(x.campo), s(x.campo), x.valorLeft, d.resumoTop, 40,
                                  arialBold(x.pontos), Alignment::Left, s(x.formato));
        v->setAutoSize(true);
    }

    // Page footer
    Band* f = r->pageFooter();
    f->setHeight(mm(5.027));
    hline(f, QStringLiteral("ppLineRodape"), 0, 0.27, largura);
    labelStartingAt(f, QStringLiteral("ppLabelFabricante"), QStringLiteral("QUORVANT Software"), 0, 0.9, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelUsuario"), s("Usuário:"), 106.18, 0.9, arial(7));
    labelStartingAt(f, d.componentes.usuario, s("Usuário:"), 107.16, 0.9, arial(7));
    labelEndingAt(f, QStringLiteral("ppLabelEmissao"), s("Emissão:"), 215.37, 0.9, arial(7));
    printDateTime(f, QStringLiteral("ppSystemVariableEmissao"), 216.43, 0.9, arial(7));
    pageDescription(f, QStringLiteral("ppSystemVariablePagina"), 266.17, 0.9, 20, arial(7));
    return r;
}

constexpr Alignment R = Alignment::Right;
constexpr Alignment L = Alignment::Left;

// The credit listing's month summary. With one company code behind the month's factor it prints
// the month's credit, factor and ICMS to reverse as the rows carry them. With several (company
// codes of one CGC, each with its own factor), the rows of each company carry that company's
// figures: the summary prints one line per company and then the month's total, which is the
// amount filed. A factor the statement leaves undefined prints as "indefinido" with its reason.
class ResumoMensalCredito {
public:
    static constexpr double kTopo = 1.06;
    static constexpr double kLinha = 3.7;
    static constexpr double kAltura = 9.525;

    explicit ResumoMensalCredito(report::Report& layout) : m_layout(layout) {}

    // Detail rows: each company's figures of the month, read once per company code (the first
    // columns are found at once; the figures only for a company not seen yet in the month).
    void anotarLinha()
    {
        const QString mes = m_layout.fieldValue(QStringLiteral("MES")).toString();
        if (mes != m_mes) {
            esquecer();
            m_mes = mes;
        }
        const QVariant codigo = m_layout.fieldValue(QStringLiteral("CODIGO_EMPRESA"));
        if (codigo.isNull() || !m_vistas.insert(codigo.toLongLong()).second)
            return;
        QVariant empresa = m_layout.fieldValue(QStringLiteral("EMPRESA_FATOR"));
        if (empresa.isNull())
            empresa = codigo;
        m_empresas[empresa.toLongLong()] = Figuras{m_layout.fieldValue(QStringLiteral("CREDITO")),
                                                   m_layout.fieldValue(QStringLiteral("FATOR")),
                                                   m_layout.fieldValue(QStringLiteral("ICMS_ESTORNAR")),
                                                   m_layout.fieldValue(QStringLiteral("MOTIVO_FATOR")).toString().trimmed()};
    }

    // The month footer: lays its lines out for the month that ends.
    void prepararRodape(Band* rodape)
    {
        const bool esteMes = m_layout.fieldValue(QStringLiteral("MES")).toString() == m_mes;
        const std::size_t empresas = esteMes ? m_empresas.size() : 0;
        const bool varias = empresas > 1;
        for (report::Component* c : m_extras)
            c->setVisible(false);
        std::size_t linha = 0;
        QStringList motivos;
        if (varias) {
            for (const auto& [codigo, f] : m_empresas) {
                const double top = kTopo + kLinha * double(linha);
                const QString n = QString::number(linha + 1);
                texto(rodape, QStringLiteral("ppLblResumoEmpresa") + n, QStringLiteral("Empresa"), 14.55, top, R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCodigo") + n, QString::number(codigo), 15.05, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCreditoRotulo") + n, QStringLiteral("Crédito"), 97.37, top, R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaCredito") + n, m_dinheiro.format(f.credito), 98.33, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaFatorRotulo") + n, QStringLiteral("Fator"), 156.37, top, R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaFator") + n,
                      f.motivo.isEmpty() ? m_percentual.format(f.fator) : QStringLiteral("indefinido"), 157.04, top, L);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaEstornoRotulo") + n, QStringLiteral("ICMS Estornar"), 243.15, top,
                      R);
                texto(rodape, QStringLiteral("ppLblResumoEmpresaEstorno") + n,
                      f.motivo.isEmpty() ? m_dinheiro.format(f.estorno) : QStringLiteral("indefinido"), 243.83, top, L);
                if (!f.motivo.isEmpty())
                    motivos << QStringLiteral("Empresa %1: fator indefinido, %2; o ICMS a estornar não é calculado.")
                                   .arg(codigo)
                                   .arg(f.motivo);
                ++linha;
            }
        } else {
            const QString motivo = m_layout.fieldValue(QStringLiteral("MOTIVO_FATOR")).toString().trimmed();
            if (!motivo.isEmpty())
                motivos << QStringLiteral("Fator indefinido: %1; o ICMS a estornar não é calculado.").arg(motivo);
        }
        // The month's line: the total of the companies' lines, or the one company's figures.
        const double top = kTopo + kLinha * double(linha);
        for (const char* nome :
             {"ppLabelResumo1", "ppDBTextResumo_MES_EXTENSO", "ppLabelResumo2", "ppDBTextResumo_CREDITO", "ppLabelResumo3",
              "ppDBTextResumo_FATOR", "ppLabelResumo4", "ppDBTextResumo_ICMS_ESTORNAR", "ppDBTextResumo_CREDITO_MES",
              "ppDBTextResumo_ICMS_ESTORNAR_MES", "ppLblResumoFatorIndefinido", "ppLblResumoEstornoIndefinido"})
            if (report::Component* c = rodape->findComponent(QLatin1String(nome)))
                c->setTop(report::mm(top));
        const bool indefinido = varias ? m_layout.fieldValue(QStringLiteral("ICMS_ESTORNAR_MES")).isNull() : !motivos.isEmpty();
        mostrar(rodape, "ppDBTextResumo_CREDITO", !varias);
        mostrar(rodape, "ppDBTextResumo_CREDITO_MES", varias);
        mostrar(rodape, "ppLabelResumo3", !varias);
        mostrar(rodape, "ppDBTextResumo_FATOR", !varias && !indefinido);
        mostrar(rodape, "ppLblResumoFatorIndefinido", !varias && indefinido);
        mostrar(rodape, "ppDBTextResumo_ICMS_ESTORNAR", !varias && !indefinido);
        mostrar(rodape, "ppDBTextResumo_ICMS_ESTORNAR_MES", varias && !indefinido);
        mostrar(rodape, "ppLblResumoEstornoIndefinido", indefinido);
        ++linha;
        for (const QString& motivo : std::as_const(motivos)) {
            texto(rodape, QStringLiteral("ppLblResumoMotivo%1").arg(linha), motivo, 0.62, kTopo + kLinha * double(linha), L);
            ++linha;
        }
        rodape->setHeight(report::mm(std::max(kAltura, kTopo + kLinha * double(linha) + 1.4)));
        esquecer();
    }

    // The month is printed, or the run ended: nothing of it is carried into the next month or run.
    void esquecer()
    {
        m_mes.clear();
        m_vistas.clear();
        m_empresas.clear();
    }

private:
    struct Figuras {
        QVariant credito, fator, estorno;
        QString motivo;
    };

    static void mostrar(Band* band, const char* nome, bool visivel)
    {
        if (report::Component* c = band->findComponent(QLatin1String(nome)))
            c->setVisible(visivel);
    }

    // A text of the summary, made the first time it is needed and kept for the following months.
    void texto(Band* band, const QString& nome, const QString& caption, double at, double top, Alignment alinhamento)
    {
        auto* l = static_cast<report::Label*>(band->findComponent(nome));
        if (!l) {
            l = alinhamento == R ? labelEndingAt(band, nome, caption, at, top, arialBold(8))
                                 : labelStartingAt(band, nome, caption, at, top, arialBold(8));
            m_extras << l;
        }
        l->setCaption(caption);
        l->setTop(report::mm(top));
        l->setVisible(true);
    }

    report::Report& m_layout;
    report::DisplayFormat m_dinheiro{kMoney};
    report::DisplayFormat m_percentual{QStringLiteral("#,0.00%;-#,0.00%")};
    QString m_mes;
    std::set<qint64> m_vistas;            // company codes of the month's rows read so far
    std::map<qint64, Figuras> m_empresas; // by the code the factor is worked out under, in order
    QList<report::Component*> m_extras;
};

void resumoMensalCredito(report::Report& layout)
{
    Band* rodape = layout.findGroup(QStringLiteral("ppGroup1"))->footer();
    // The month's totals over its companies, and the texts of an undefined factor, in the places
    // of the month's own figures.
    field(rodape, QStringLiteral("ppDBTextResumo_CREDITO_MES"), QStringLiteral("CREDITO_MES"), 98.33, 1.06, 40, arialBold(8), L,
          kMoney)
        ->setAutoSize(true);
    field(rodape, QStringLiteral("ppDBTextResumo_ICMS_ESTORNAR_MES"), QStringLiteral("ICMS_ESTORNAR_MES"), 243.83, 1.06, 40,
          arialBold(8), L, kMoney)
        ->setAutoSize(true);
    labelStartingAt(rodape, QStringLiteral("ppLblResumoFatorIndefinido"), QStringLiteral("indefinido"), 157.04, 1.06,
                    arialBold(8));
    labelStartingAt(rodape, QStringLiteral("ppLblResumoEstornoIndefinido"), QStringLiteral("indefinido"), 243.83, 1.06,
                    arialBold(8));
    for (const char* nome : {"ppDBTextResumo_CREDITO_MES", "ppDBTextResumo_ICMS_ESTORNAR_MES", "ppLblResumoFatorIndefinido",
                             "ppLblResumoEstornoIndefinido"})
        rodape->findComponent(QLatin1String(nome))->setVisible(false);
    auto resumo = std::make_shared<ResumoMensalCredito>(layout);
    layout.detail()->setBeforePrint([resumo] { resumo->anotarLinha(); });
    rodape->setBeforePrint([resumo, rodape] { resumo->prepararRodape(rodape); });
    layout.summary()->setBeforePrint([resumo] { resumo->esquecer(); });
}

} // namespace

const ComponentesTitulo kTituloAnaliticos{QStringLiteral("ppImg_Empresa"), QStringLiteral("ppLbl_SinteticoEmpresa"),
                                          QStringLiteral("ppLbl_SinteticoAnoCalendario"), QStringLiteral("ppLbl_SinteticoMes"),
                                          QStringLiteral("ppLbl_SinteticoNomeUsuario")};
const ComponentesTitulo kTituloAnaliticosEstornoCredito{
    QStringLiteral("ppImg_AnaliticoEstornoEmpresa"), QStringLiteral("ppLbl_AnaliticoEstornoEmpresa"),
    QStringLiteral("ppLbl_AnaliticoEstornoAnoCalendario"), QStringLiteral("ppLbl_AnaliticoEstornoMes"),
    QStringLiteral("ppLbl_AnaliticoEstornoNomeUsuario")};

std::unique_ptr<report::Report> criarRB_RelatorioAnaliticos()
{
    const Analitico d{
        "RB_RelatorioAnaliticos",
        " Relatório Analítico de Estornos Consumo Próprio",
        144.87,
        121.97,
        10.85,
        14,
        kTituloAnaliticos,
        8,
        10,
        "ppGroup_MesExtenso",
        "ppGroupTipo",
        "ppGroupID_NOTA_FISCAL",
        9,
        9,
        8,
        9,
        6.085,
        {
            {"Documento", "DOCUMENTO", 0.31, 15.64, R, "", true, "", ""},
            {"Espécie", "ESPECIE", 17.55, 11.91, L, "", true, "", ""},
            {"Série", "SERIE", 30.61, 8.20, R, "", true, "", ""},
            {"Emissão", "DATA_EMISSAO", 39.70, 14.54, R, "dd/mm/yyyy", true, "", ""},
            {"Categoria", "CATEGORIA", 57.02, 12.35, R, "", true, "", ""},
            {"Produto", "CODIGO_PRODUTO", 69.96, 17.20, R, "", false, "", ""},
            {"Descrição", "DESCRICAO_PRODUTO", 88.28, 50.64, L, "", false, "", ""},
            {"Valor Contábil", "VALOR_CONTABIL", 139.58, 23.25, R, "#,0.00;-#,0.00", false, "", ""},
            {"CST", "CST_ICMS", 163.47, 9.77, R, "", false, "", ""},
            {"CFOP", "CFOP", 175.50, 8.75, R, "", false, "", ""},
            {"Base ICMS", "BASE_CALCULO_ICMS", 186.00, 25.40, R, "#,0.00;-#,0.00", false, "", ""},
            {"Alíq ICMS", "ALIQUOTA_ICMS", 214.85, 13.41, R, "#,0.00%;-#,0.00%", false, "", ""},
            {"Redução", "ALIQUOTA_REDUCAO_ICMS", 230.19, 14.55, R, "#,0.000%;-#,0.000%", false, "", ""},
            {"Valor ICMS", "VALOR_ICMS", 246.24, 20.28, R, "#,0.00;-#,0.00", false, "", ""},
        },
        {{"VALOR_CONTABIL", 123.96, 38.87, ""}, {"BASE_CALCULO_ICMS", 168.76, 42.65, ""}, {"VALOR_ICMS", 223.93, 42.60, ""}},
        1.14,
        9,
        {
            {"Total Mês", 14.55, "MES_EXTENSO", 15.05, "", 9},
            {"Crédito", 97.45, "CREDITO", 98.33, "#,0.00;-#,0.00", 8},
            {"Fator", 156.37, "FATOR", 157.04, "#,0.000%;-#,0.000%", 8},
            {"ICMS Estornar", 242.88, "ICMS_ESTORNAR", 243.67, "#,0.00;-#,0.00", 8},
        }};
    return montar(d);
}

std::unique_ptr<report::Report> criarRB_RelatorioAnaliticosEstornoCredito()
{
    const Analitico d{
        "RB_RelatorioAnaliticosEstornoCredito",
        "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico",
        125.71,
        140.23,
        11.87,
        13,
        kTituloAnaliticosEstornoCredito,
        7,
        9,
        "ppGroup1",
        "ppGroup2",
        "ppGroup3",
        8,
        8,
        7,
        8,
        5.027,
        {
            {"Documento", "DOCUMENTO", 0.24, 15.64, R, "", true, "", ""},
            {"Espécie", "ESPECIE", 16.67, 9.86, L, "", true, "", ""},
            {"Série", "SERIE", 27.46, 8.20, R, "", true, "", ""},
            {"Emissão", "DATA_EMISSAO", 36.21, 14.54, R, "dd/mm/yyyy", true, "", ""},
            {"Categoria", "CATEGORIA", 52.93, 10.58, R, "", true, "", ""},
            {"Produto", "CODIGO_PRODUTO", 64.91, 15.08, R, "", false, "ppLbl_CodigoProduto", "ppDBT_CODIGO_PRODUTO"},
            {"Descrição", "DESCRICAO_PRODUTO", 80.64, 48.91, L, "", false, "ppLbl_DescricaoProduto", "ppDBT_DESCRICAO_PRODUTO"},
            {"Valor Contábil", "VALOR_CONTABIL", 130.36, 21.04, R, "#,0.00;-#,0.00", false, "", ""},
            {"CST", "CST_ICMS", 152.34, 7.88, R, "", false, "ppLbl_CST", "ppDBT_CST_ICMS"},
            {"CFOP", "CFOP", 161.16, 8.75, R, "", false, "", ""},
            {"Base ICMS", "BASE_CALCULO_ICMS", 170.55, 25.40, R, "#,0.00;-#,0.00", false, "ppLbl_BaseICMS",
             "ppDBT_BASE_CALCULO_ICMS"},
            {"Alíq ICMS", "ALIQUOTA_ICMS", 197.94, 10.95, R, "#,0.00%;-#,0.00%", false, "ppLbl_AliqICMS", "ppDBT_ALIQUOTA_ICMS"},
            {"Redução", "ALIQUOTA_REDUCAO_ICMS", 209.90, 14.55, R, "#,0.000%;-#,0.000%", false, "ppLbl_Reducao",
             "ppDBT_ALIQUOTA_REDUCAO_ICMS"},
            {"Valor ICMS", "VALOR_ICMS", 224.51, 20.28, R, "#,0.00;-#,0.00", false, "ppLbl_ValorICMS", "ppDBT_VALOR_ICMS"},
            {"ICMS a Estornar", "VALOR_ICMS_ESTORNAR", 245.94, 20.37, R, "#,0.00;-#,0.00", false, "ppLbl_ICMSEstornar",
             "ppDBT_VALOR_ICMS_ESTORNAR"},
        },
        {{"VALOR_CONTABIL", 110.98, 38.87, ""},
         {"BASE_CALCULO_ICMS", 153.31, 42.65, "DBCalc_BASE_CALCULO_ICMS"},
         {"VALOR_ICMS", 205.06, 39.73, "DBCalc_VALOR_ICMS"},
         {"VALOR_ICMS_ESTORNAR", 245.98, 20.34, "DBCalc_VALOR_ICMS_ESTORNAR"}},
        1.06,
        8,
        {
            {"Total Mês", 14.55, "MES_EXTENSO", 15.05, "", 8},
            {"Crédito", 97.37, "CREDITO", 98.33, "#,0.00;-#,0.00", 8},
            {"Fator", 156.37, "FATOR", 157.04, "#,0.00%;-#,0.00%", 8},
            {"ICMS Estornar", 243.15, "ICMS_ESTORNAR", 243.83, "#,0.00;-#,0.00", 8},
        }};
    auto r = montar(d);
    report::Report* layout = r.get();
    layout->findGroup(QStringLiteral("ppGroup2"))->header()->setBeforePrint([layout] { ppGroupHeaderBand5BeforePrint(*layout); });
    resumoMensalCredito(*layout);
    return r;
}
