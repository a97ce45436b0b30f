-- Document views of KAVRO_FIS: one row per document item with its header, category and ICMS,
-- and the participant's CNPJ and the access key that the filing's E113 lines carry.
-- The bodies name their tables without a schema, so that the views live beside their tables
-- (SQLite resolves them inside the view's own file; the server installs them with kavro_fis
-- first on the search path).

CREATE VIEW kavro_fis.v_nota_saida_icms AS
SELECT nf.codigo_empresa,
       nf.situacao_nfe,
       nf.data_emissao,
       nf.data_saida_entrada,
       it.codigo_material,
       nf.sequencial_categoria_pedido,
       cp.descricao_categoria_pedido,
       nf.uf_cliente,
       it.base_calculo_icms,
       it.valor_credito_presumido,
       it.valor_icms,
       it.valor_contabil,
       nf.documento,
       nf.especie,
       nf.serie,
       cp.categoria,
       it.codigo_produto,
       it.descricao,
       it.cst_icms,
       it.cfop,
       it.aliquota_icms,
       it.aliquota_reducao_icms,
       nf.id_nota_fiscal,
       it.numero_item,
       nf.cgc_participante,
       nf.chave_acesso
  FROM nota_fiscal nf
  JOIN nota_fiscal_item it ON it.id_nota_fiscal = nf.id_nota_fiscal
  LEFT JOIN categoria_pedido cp ON cp.sequencial_categoria_pedido = nf.sequencial_categoria_pedido
 WHERE nf.entrada_saida = 'S';

CREATE VIEW kavro_fis.v_nota_entrada_icms AS
SELECT nf.codigo_empresa,
       nf.situacao_nfe,
       nf.data_emissao,
       nf.data_saida_entrada,
       it.codigo_material,
       nf.sequencial_categoria_entrada,
       ce.descricao_categoria_entrada,
       nf.uf_cliente,
       it.base_calculo_icms,
       it.valor_icms,
       it.valor_contabil,
       nf.documento,
       nf.especie,
       nf.serie,
       ce.categoria,
       it.codigo_produto,
       it.descricao,
       it.cst_icms,
       it.cfop,
       it.aliquota_icms,
       it.aliquota_reducao_icms,
       nf.id_nota_fiscal,
       it.numero_item,
       nf.cgc_participante,
       nf.chave_acesso
  FROM nota_fiscal nf
  JOIN nota_fiscal_item it ON it.id_nota_fiscal = nf.id_nota_fiscal
  LEFT JOIN categoria_entrada ce ON ce.sequencial_categoria_entrada = nf.sequencial_categoria_entrada
 WHERE nf.entrada_saida = 'E';
