#pragma once
#include <QString>

// Kind of JSON value a boleto service expects for a key.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One mapping: a dataset column of a boleto (empty when the key has no dataset source), the JSON key
// of the service's API (empty in the issuer, account and agreement tables) and the value kind.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : m_nomeColunaDataSet(ANomeColunaDataSet), m_nomeColunaAPI(ANomeColunaAPI), m_tipoDoCampoJSON(ATipoDoCampoJSon)
    {
    }

    QString NomeColunaDataSet() const { return m_nomeColunaDataSet; }
    QString NomeColunaAPI() const { return m_nomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return m_tipoDoCampoJSON; }
    void setNomeColunaDataSet(const QString& v) { m_nomeColunaDataSet = v; }
    void setNomeColunaAPI(const QString& v) { m_nomeColunaAPI = v; }
    void setTipoDoCampoJSON(TJSONTipoCampo v) { m_tipoDoCampoJSON = v; }

private:
    QString m_nomeColunaDataSet;
    QString m_nomeColunaAPI;
    TJSONTipoCampo m_tipoDoCampoJSON;
};
