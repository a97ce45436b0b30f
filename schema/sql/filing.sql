-- Filing of the reversal in the EFD ICMS/IPI (KAVRO_FIS), for both engines.

-- The states' adjustment codes (E111: table 5.1.1; C197: table 5.3) with their validity; an
-- empty end means still valid.
CREATE TABLE kavro_fis.efd_codigo_ajuste (
    codigo VARCHAR(10) NOT NULL PRIMARY KEY,
    uf VARCHAR(2) NOT NULL,
    descricao VARCHAR(400) NOT NULL,
    inicio_validade @DATE@ NOT NULL,
    fim_validade @DATE@
);

-- How a state takes each reversal, by validity period: tipo_estorno C own consumption, B credit
-- proportional to benefited outputs; modo E111, C197 (with an NF-e de ajuste) or NADA; the
-- description template ({MES}, {ANO}, {CALCULO}, {FATOR}, {CREDITO}, {VALOR}, {BASE_LEGAL}); detalhe_e113
-- N none, D one line per document, I one per item. versao goes up with every change of a row.
CREATE TABLE kavro_fis.efd_ajuste_estorno (
    id_ajuste_estorno INTEGER NOT NULL PRIMARY KEY,
    uf VARCHAR(2) NOT NULL,
    tipo_estorno VARCHAR(1) NOT NULL CHECK (tipo_estorno IN ('C', 'B')),
    inicio_validade @DATE@ NOT NULL,
    fim_validade @DATE@,
    modo VARCHAR(4) NOT NULL CHECK (modo IN ('E111', 'C197', 'NADA')),
    codigo_ajuste VARCHAR(10),
    descricao VARCHAR(400),
    base_legal VARCHAR(400),
    detalhe_e113 VARCHAR(1) NOT NULL CHECK (detalhe_e113 IN ('N', 'D', 'I')),
    versao INTEGER NOT NULL
);

-- The document kinds of the ERP (ESPECIE) and their model code (table 4.1.1).
CREATE TABLE kavro_fis.efd_modelo_documento (
    especie VARCHAR(6) NOT NULL PRIMARY KEY,
    cod_mod VARCHAR(2) NOT NULL,
    eletronico INTEGER NOT NULL CHECK (eletronico IN (0, 1))
);

-- Named settings of the filing: CODIGO_PARTICIPANTE, the participant's code in the file's 0150
-- ({CNPJ} stands for its CNPJ or CPF digits).
CREATE TABLE kavro_fis.efd_parametro (
    nome VARCHAR(40) NOT NULL PRIMARY KEY,
    valor VARCHAR(200) NOT NULL
);

-- What the credit reversal's factor is worked out over, per state: EMPRESA, each company code of
-- a CGC on its own outputs and credit; ESTABELECIMENTO, the CGC's company codes together (their
-- sums and their averages added up). A state without a row works per company code.
CREATE TABLE kavro_fis.efd_base_fator (
    uf VARCHAR(2) NOT NULL PRIMARY KEY,
    base VARCHAR(16) NOT NULL CHECK (base IN ('EMPRESA', 'ESTABELECIMENTO'))
);

-- Closed months, an audit trail: what was exported (amount, SHA-256 of the lines, the setting and
-- its version), who closed it and when (the server's own user and transaction time), the
-- documents the amount was spread over (one line each: company;document id;counted ICMS in
-- cents;share in cents;label) and the output side of the statements it came from (one line each:
-- company;figure;exact amount). Closing a month again adds version n + 1, which names the
-- closing it replaces in substitui; rows are never changed. Written only by the closing routine.
CREATE TABLE kavro_fis.efd_fechamento (
    id_fechamento INTEGER NOT NULL PRIMARY KEY,
    cgc VARCHAR(20) NOT NULL,
    ano INTEGER NOT NULL,
    mes INTEGER NOT NULL CHECK (mes BETWEEN 1 AND 12),
    tipo_estorno VARCHAR(1) NOT NULL CHECK (tipo_estorno IN ('C', 'B')),
    valor @AMOUNT@ NOT NULL,
    codigo_ajuste VARCHAR(10),
    hash_linhas VARCHAR(64) NOT NULL,
    id_ajuste_estorno INTEGER NOT NULL,
    versao_ajuste INTEGER NOT NULL,
    usuario VARCHAR(60) NOT NULL,
    data_hora @DATE@ NOT NULL,
    documentos @CLOB@,
    versao INTEGER NOT NULL CHECK (versao >= 1),
    substitui INTEGER REFERENCES kavro_fis.efd_fechamento (id_fechamento),
    saidas @CLOB@,
    UNIQUE (cgc, ano, mes, tipo_estorno, versao)
);

CREATE INDEX efd_fechamento_mes ON kavro_fis.efd_fechamento (cgc, ano, mes, tipo_estorno);
CREATE INDEX efd_ajuste_estorno_uf ON kavro_fis.efd_ajuste_estorno (uf, tipo_estorno);

-- Checks of a month's EFD file against the export (efd check): the file by name and SHA-256, how
-- many checks ran and how many differed, who checked and when. The year's summary shows the last.
CREATE TABLE kavro_fis.efd_conferencia (
    id_conferencia INTEGER NOT NULL PRIMARY KEY,
    cgc VARCHAR(20) NOT NULL,
    ano INTEGER NOT NULL,
    mes INTEGER NOT NULL CHECK (mes BETWEEN 1 AND 12),
    tipo_estorno VARCHAR(1) NOT NULL CHECK (tipo_estorno IN ('C', 'B')),
    arquivo VARCHAR(260) NOT NULL,
    hash_arquivo VARCHAR(64) NOT NULL,
    verificacoes INTEGER NOT NULL,
    diferencas INTEGER NOT NULL,
    usuario VARCHAR(60) NOT NULL,
    data_hora @DATE@ NOT NULL
);

CREATE INDEX efd_conferencia_mes ON kavro_fis.efd_conferencia (cgc, ano, mes, tipo_estorno);
-- The participants' register for the 0150 the merge writes when the month's file lacks one
-- (documento: CNPJ or CPF digits; codigo_municipio: the IBGE code, 7 digits). The ERP's own
-- documents carry only the CNPJ and name.
CREATE TABLE kavro_fis.efd_participante (
    documento VARCHAR(14) NOT NULL PRIMARY KEY,
    nome VARCHAR(100) NOT NULL,
    inscricao_estadual VARCHAR(14),
    codigo_municipio VARCHAR(7) NOT NULL,
    endereco VARCHAR(60) NOT NULL,
    numero VARCHAR(10),
    complemento VARCHAR(60),
    bairro VARCHAR(60)
);

-- How each state's own ICMS of the month is paid, for the E116 the merge writes when the file
-- has none: the obligation code (table 5.4, 000 for the month's own ICMS), the state's revenue
-- code, and the due date as day dia_vencimento of the month meses_depois months after the period.
CREATE TABLE kavro_fis.efd_recolhimento (
    uf VARCHAR(2) NOT NULL PRIMARY KEY,
    codigo_obrigacao VARCHAR(3) NOT NULL,
    codigo_receita VARCHAR(20) NOT NULL,
    dia_vencimento INTEGER NOT NULL CHECK (dia_vencimento BETWEEN 1 AND 28),
    meses_depois INTEGER NOT NULL CHECK (meses_depois BETWEEN 0 AND 3)
);
