/*
 * Checks the tables that map dataset columns to JSON fields, which are reached through global
 * pointers. init() builds them before each test and cleanup() releases them after it, so each test
 * starts from new tables. Counts, positions and types are written out as fixed values, so an entry
 * added, lost or moved shows up here, and the expected values have to change with it.
 */
#include "jsonmap/MapaCampos.h"

#include <QTest>

class TstJsonMap : public QObject {
    Q_OBJECT
private slots:
    void init() { CriarMapasCampos(); }
    void cleanup()
    {
        LiberarMapasCampos();
        QVERIFY(!MapaCamposTitulo && !MapaCamposConvenio);
    }

    void counts()
    {
        QCOMPARE(MapaCamposTitulo->count(), 58);
        QCOMPARE(MapaCamposImpressao->count(), 1);
        QCOMPARE(MapaCamposCedente->count(), 11);
        QCOMPARE(MapaCamposConta->count(), 10);
        QCOMPARE(MapaCamposConvenio->count(), 15);
    }

    void tituloEntries()
    {
        int empty = 0;
        for (int i = 0; i < MapaCamposTitulo->count(); ++i) {
            const TDeDadosParaJSON* m = MapaCamposTitulo->object(i);
            QCOMPARE(MapaCamposTitulo->key(i), m->NomeColunaDataSet()); // key is the dataset column
            QVERIFY(!m->NomeColunaAPI().isEmpty());
            if (m->NomeColunaDataSet().isEmpty())
                ++empty;
        }
        // 26 of the 58 entries have no dataset column.
        QCOMPARE(empty, 26);
        // The empty key occurs 26 times; a lookup by key finds the first of them only.
        QCOMPARE(MapaCamposTitulo->indexOf(QString()), 25);
        QCOMPARE(MapaCamposTitulo->object(25)->NomeColunaAPI(), QStringLiteral("TituloCodDesconto"));
        QCOMPARE(MapaCamposTitulo->object(0)->NomeColunaAPI(), QStringLiteral("TituloLocalPagamento"));
        QCOMPARE(MapaCamposTitulo->object(57)->NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
        QCOMPARE(MapaCamposTitulo->indexOf(QStringLiteral("valor")), 22);
    }

    void kinds()
    {
        QStringList money, integers;
        // The order of the tables here sets the order of the names in the expected lists.
        const MapaCampos* all[] = {MapaCamposTitulo, MapaCamposImpressao, MapaCamposCedente, MapaCamposConta, MapaCamposConvenio};
        for (const MapaCampos* t : all)
            for (int i = 0; i < t->count(); ++i) {
                const TDeDadosParaJSON* m = t->object(i);
                // Entries with keys only have no API name, so the key stands in and the lists
                // below show no blank names.
                const QString name = m->NomeColunaAPI().isEmpty() ? t->key(i) : m->NomeColunaAPI();
                if (m->TipoDoCampoJSON() == TJSONTipoCampo::tpMoney)
                    money << name;
                if (m->TipoDoCampoJSON() == TJSONTipoCampo::tpInteger)
                    integers << name;
            }
        // The whole list is compared, so a second money field fails just as a missing one does.
        QCOMPARE(money, QStringList{"TituloValor"});
        QCOMPARE(integers, (QStringList{"TipoImpressao", "Conta", "ConvenioDensidaDeRemessa"}));
        // Keys-only tables keep both names empty.
        QVERIFY(MapaCamposConta->object(8)->NomeColunaAPI().isEmpty());
        QCOMPARE(MapaCamposConta->key(8), QStringLiteral("ContaValidacaoAtiva"));
        QCOMPARE(MapaCamposConta->object(8)->TipoDoCampoJSON(), TJSONTipoCampo::tpBoolean);
        QCOMPARE(MapaCamposConvenio->key(14), QStringLiteral("ConvenioNossoNumeroBanco"));
    }

    void releaseTwiceIsHarmless()
    {
        // The first call has already emptied the pointers, so the second must cope with finding no
        // tables.
        LiberarMapasCampos();
        LiberarMapasCampos();
        QVERIFY(!MapaCamposTitulo);
        CriarMapasCampos(); // cleanup() releases again
    }
};

QTEST_GUILESS_MAIN(TstJsonMap)
#include "tst_jsonmap.moc"
