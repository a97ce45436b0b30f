/*
 * Completes a built layout just before it prints: the logo, the title captions and which product
 * columns show. Components are found by name in the Report, so the names passed in must match
 * those it was built with. PreencherTitulo calls CarregarLogotipo itself, and once the logo's tag
 * is set that step does nothing.
 */
#include "EstornoLayouts.h"

#include "frame/SessionFunctions.h"
#include "report/Image.h"
#include "report/Label.h"

#include <QStringList>

void CarregarLogotipo(report::Report& layout, const ComponentesTitulo& c)
{
    auto* logo = layout.find<report::Image>(c.logo);
    // A hidden logo is not fetched and keeps tag 0, so a later call can still load it.
    if (logo && logo->isVisible() && logo->tag() == 0) {
        logo->setTag(1); // loaded once per layout, also when loading fails
        try {
            const std::unique_ptr<QImage> picture = LogotipoEmpresa();
            if (picture)
                logo->setPicture(picture->copy());
            else
                logo->clearPicture();
        } catch (...) {
            // A logo that cannot be loaded leaves the frame as it is.
        }
    }
}

void PreencherTitulo(report::Report& layout, const ComponentesTitulo& c, const TituloRelatorio& titulo)
{
    CarregarLogotipo(layout, c);
    // The four labels must exist in the layout, whereas a missing logo is skipped.
    layout.find<report::Label>(c.empresa)->setCaption(titulo.empresa);
    layout.find<report::Label>(c.ano)->setCaption(titulo.ano);
    layout.find<report::Label>(c.mes)->setCaption(titulo.mes);
    // UsuarioBanco() runs only when no user was supplied.
    layout.find<report::Label>(c.usuario)->setCaption(titulo.usuario ? *titulo.usuario : UsuarioBanco());
}

void ppGroupHeaderBand5BeforePrint(report::Report& layout)
{
    const QVariant ordem = layout.fieldValue(QStringLiteral("ORDER_TIPO"));
    // A null ORDER_TIPO counts as 0: 0 and 1 show the columns, 2 hides them.
    const double valor = ordem.isNull() ? 0.0 : ordem.toDouble();
    const bool visivel = valor <= 1;
    static const QStringList componentes = {
        QStringLiteral("ppLbl_DescricaoProduto"),
        QStringLiteral("ppLbl_CodigoProduto"),
        QStringLiteral("ppDBT_CODIGO_PRODUTO"),
        QStringLiteral("ppDBT_DESCRICAO_PRODUTO"),
        QStringLiteral("ppLbl_CST"),
        QStringLiteral("ppDBT_CST_ICMS"),
        QStringLiteral("ppLbl_BaseICMS"),
        QStringLiteral("ppDBT_BASE_CALCULO_ICMS"),
        QStringLiteral("ppLbl_AliqICMS"),
        QStringLiteral("ppDBT_ALIQUOTA_ICMS"),
        QStringLiteral("ppLbl_Reducao"),
        QStringLiteral("ppDBT_ALIQUOTA_REDUCAO_ICMS"),
        QStringLiteral("ppLbl_ValorICMS"),
        QStringLiteral("ppDBT_VALOR_ICMS"),
        QStringLiteral("ppLbl_ICMSEstornar"),
        QStringLiteral("ppDBT_VALOR_ICMS_ESTORNAR"),
        QStringLiteral("DBCalc_BASE_CALCULO_ICMS"),
        QStringLiteral("DBCalc_VALOR_ICMS"),
        QStringLiteral("DBCalc_VALOR_ICMS_ESTORNAR"),
    };
    // Visibility is set both ways, since an earlier group may have hidden the same components.
    for (const QString& nome : componentes)
        if (report::Component* c = layout.findComponent(nome))
            c->setVisible(visivel);
}
