-- Tables of the substitute ERP schema, for both engines.
-- Markers replaced per engine: @AMOUNT@ money, @RATE@ percentages, @NUMBER@ any number,
-- @DATE@ date and time, @BLOB@ binary, @CLOB@ long text, @BIGINT@ identifiers.
-- On SQLite every schema is its own attached file, so foreign keys stay inside one schema.

-- KAVRO: session and server-side rules ----------------------------------------------------

CREATE TABLE kavro.dual (
    dummy VARCHAR(1)
);

-- The session rows of every session; each session reads and writes its own through the view
-- kavro.kavro_session (per engine: sqlite_session.sql, postgres_routines.sql).
CREATE TABLE kavro.kavro_session_dados (
    sessao VARCHAR(64) NOT NULL,
    name VARCHAR(100),
    c_value VARCHAR(4000),
    n_value @NUMBER@,
    criado @DATE@
);

CREATE TABLE kavro.mensagem_erro_regra (
    ordem INTEGER NOT NULL PRIMARY KEY,
    padrao VARCHAR(400) NOT NULL,
    mensagem VARCHAR(1000) NOT NULL,
    descricao VARCHAR(200)
);

CREATE TABLE kavro.permissao_usuario_empresa (
    usuario VARCHAR(30) NOT NULL,
    codigo_empresa INTEGER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE TABLE kavro.regra_comando (
    usuario VARCHAR(30) NOT NULL,
    acao VARCHAR(30) NOT NULL,
    janela VARCHAR(100) NOT NULL,
    permitido INTEGER NOT NULL CHECK (permitido IN (0, 1)),
    PRIMARY KEY (usuario, acao, janela)
);

CREATE TABLE kavro.relogio_servidor (
    deslocamento_segundos INTEGER NOT NULL
);

-- KAVRO_MAT: materials and states ---------------------------------------------------------

CREATE TABLE kavro_mat.regiao_uf (
    codigo_regiao_uf INTEGER NOT NULL PRIMARY KEY,
    descricao VARCHAR(40) NOT NULL
);

CREATE TABLE kavro_mat.estado (
    uf VARCHAR(2) NOT NULL PRIMARY KEY,
    nome VARCHAR(40) NOT NULL,
    codigo_regiao_uf INTEGER NOT NULL REFERENCES kavro_mat.regiao_uf (codigo_regiao_uf)
);

CREATE TABLE kavro_mat.material (
    codigo_material INTEGER NOT NULL PRIMARY KEY,
    descricao VARCHAR(120) NOT NULL,
    unidade VARCHAR(6) NOT NULL,
    tipo_material VARCHAR(1) NOT NULL,
    ncm VARCHAR(10)
);

-- KAVRO_VEN: products and ICMS groups -----------------------------------------------------

CREATE TABLE kavro_ven.grupo_icms (
    sequencial_grupo_icms INTEGER NOT NULL PRIMARY KEY,
    descricao VARCHAR(80) NOT NULL
);

CREATE TABLE kavro_ven.produto (
    codigo_produto VARCHAR(20) NOT NULL PRIMARY KEY,
    codigo_material INTEGER NOT NULL,
    descricao VARCHAR(120) NOT NULL,
    origem VARCHAR(1) NOT NULL,
    sequencial_grupo_icms INTEGER NOT NULL REFERENCES kavro_ven.grupo_icms (sequencial_grupo_icms)
);

CREATE TABLE kavro_ven.item_grupo_icms (
    sequencial_item_grupo_icms INTEGER NOT NULL PRIMARY KEY,
    sequencial_grupo_icms INTEGER NOT NULL REFERENCES kavro_ven.grupo_icms (sequencial_grupo_icms),
    sequencial_categoria_pedido INTEGER NOT NULL,
    destino INTEGER NOT NULL,
    cst_icms VARCHAR(3) NOT NULL,
    aliquota_icms @RATE@,
    aliquota_reducao_icms @RATE@,
    descricao VARCHAR(120)
);

-- KAVRO_FIS: companies, documents, reversal configuration ---------------------------------

CREATE TABLE kavro_fis.empresa (
    codigo_empresa INTEGER NOT NULL PRIMARY KEY,
    razao_social VARCHAR(100) NOT NULL,
    nome_fantasia VARCHAR(60),
    cgc VARCHAR(20),
    inscricao_estadual VARCHAR(20),
    uf VARCHAR(2),
    municipio VARCHAR(60),
    logotipo @BLOB@
);

CREATE TABLE kavro_fis.parametro_livros (
    id_parametro_livro INTEGER NOT NULL PRIMARY KEY,
    codigo_empresa INTEGER NOT NULL REFERENCES kavro_fis.empresa (codigo_empresa),
    descricao VARCHAR(100) NOT NULL
);

CREATE TABLE kavro_fis.categoria_pedido (
    sequencial_categoria_pedido INTEGER NOT NULL PRIMARY KEY,
    categoria VARCHAR(10) NOT NULL,
    descricao_categoria_pedido VARCHAR(100) NOT NULL
);

CREATE TABLE kavro_fis.categoria_entrada (
    sequencial_categoria_entrada INTEGER NOT NULL PRIMARY KEY,
    categoria VARCHAR(10) NOT NULL,
    descricao_categoria_entrada VARCHAR(100) NOT NULL
);

-- Document header: entrada_saida 'E' for inputs, 'S' for outputs (returns of inputs are outputs).
CREATE TABLE kavro_fis.nota_fiscal (
    id_nota_fiscal @BIGINT@ NOT NULL PRIMARY KEY,
    codigo_empresa INTEGER NOT NULL REFERENCES kavro_fis.empresa (codigo_empresa),
    entrada_saida VARCHAR(1) NOT NULL CHECK (entrada_saida IN ('E', 'S')),
    documento INTEGER NOT NULL,
    especie VARCHAR(6) NOT NULL,
    serie VARCHAR(3) NOT NULL,
    data_emissao @DATE@ NOT NULL,
    data_saida_entrada @DATE@ NOT NULL,
    situacao_nfe VARCHAR(1),
    uf_cliente VARCHAR(2),
    cgc_participante VARCHAR(20),
    nome_participante VARCHAR(100),
    sequencial_categoria_pedido INTEGER REFERENCES kavro_fis.categoria_pedido (sequencial_categoria_pedido),
    sequencial_categoria_entrada INTEGER REFERENCES kavro_fis.categoria_entrada (sequencial_categoria_entrada),
    chave_acesso VARCHAR(44)
);

CREATE TABLE kavro_fis.nota_fiscal_item (
    id_nota_fiscal @BIGINT@ NOT NULL REFERENCES kavro_fis.nota_fiscal (id_nota_fiscal),
    numero_item INTEGER NOT NULL,
    codigo_material INTEGER NOT NULL,
    codigo_produto VARCHAR(20),
    descricao VARCHAR(120) NOT NULL,
    cst_icms VARCHAR(3),
    cfop INTEGER,
    quantidade @NUMBER@,
    valor_unitario @NUMBER@,
    valor_contabil @AMOUNT@,
    base_calculo_icms @AMOUNT@,
    aliquota_icms @RATE@,
    aliquota_reducao_icms @RATE@,
    valor_icms @AMOUNT@,
    valor_credito_presumido @AMOUNT@,
    PRIMARY KEY (id_nota_fiscal, numero_item)
);

-- Monthly totals the averages of the credit reversal rest on: tipo 'B' benefited outputs,
-- 'R' outputs without return.
CREATE TABLE kavro_fis.historico_creditos_proporcional (
    codigo_empresa INTEGER NOT NULL,
    ano INTEGER NOT NULL,
    mes INTEGER NOT NULL CHECK (mes BETWEEN 1 AND 12),
    tipo VARCHAR(1) NOT NULL CHECK (tipo IN ('B', 'R')),
    valor @AMOUNT@,
    PRIMARY KEY (codigo_empresa, ano, mes, tipo)
);

CREATE TABLE kavro_fis.inconsistencia_contabilizacao (
    codigo_empresa INTEGER,
    data @DATE@,
    chave @BIGINT@,
    especie VARCHAR(30),
    documento VARCHAR(30),
    descricao_erro @CLOB@
);

-- Reversal configuration. The item and category tables carry their own identifier and no
-- uniqueness on what they list: a row listed twice counts twice, as in the ERP.
CREATE TABLE kavro_fis.estorno_consumo_proprio (
    id_estorno_consumo_proprio INTEGER NOT NULL PRIMARY KEY,
    sequencial_item_grupo_icms INTEGER NOT NULL
);

CREATE TABLE kavro_fis.estorno_faturamento_efetivo (
    id_estorno_faturamento_efetivo INTEGER NOT NULL PRIMARY KEY,
    sequencial_item_grupo_icms INTEGER NOT NULL
);

CREATE TABLE kavro_fis.estorno_categoria_escriturada (
    id_estorno_categoria_escriturada INTEGER NOT NULL PRIMARY KEY,
    sequencial_categoria_entrada INTEGER NOT NULL
);

CREATE TABLE kavro_fis.estorno_categoria_devolucao (
    id_estorno_categoria_devolucao INTEGER NOT NULL PRIMARY KEY,
    sequencial_categoria_pedido INTEGER NOT NULL
);

CREATE TABLE kavro_fis.estorno_saidas_sem_retorno (
    id_estorno_saidas_sem_retorno INTEGER NOT NULL PRIMARY KEY,
    sequencial_item_grupo_icms INTEGER NOT NULL,
    id_parametro_livro INTEGER NOT NULL REFERENCES kavro_fis.parametro_livros (id_parametro_livro)
);

CREATE TABLE kavro_fis.estorno_benef_escriturada (
    id_estorno_benef_escriturada INTEGER NOT NULL PRIMARY KEY,
    sequencial_categoria_entrada INTEGER NOT NULL,
    id_parametro_livro INTEGER NOT NULL REFERENCES kavro_fis.parametro_livros (id_parametro_livro)
);

CREATE TABLE kavro_fis.estorno_material_escriturada (
    id_estorno_material_escriturada INTEGER NOT NULL PRIMARY KEY,
    id_estorno_benef_escriturada INTEGER NOT NULL
        REFERENCES kavro_fis.estorno_benef_escriturada (id_estorno_benef_escriturada),
    codigo_material INTEGER NOT NULL
);

CREATE TABLE kavro_fis.estorno_benef_devolucao (
    id_estorno_benef_devolucao INTEGER NOT NULL PRIMARY KEY,
    sequencial_categoria_pedido INTEGER NOT NULL,
    id_parametro_livro INTEGER NOT NULL REFERENCES kavro_fis.parametro_livros (id_parametro_livro)
);

CREATE TABLE kavro_fis.estorno_material_devolucao (
    id_estorno_material_devolucao INTEGER NOT NULL PRIMARY KEY,
    id_estorno_benef_devolucao INTEGER NOT NULL
        REFERENCES kavro_fis.estorno_benef_devolucao (id_estorno_benef_devolucao),
    codigo_material INTEGER NOT NULL
);
