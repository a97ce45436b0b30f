-- Access paths of the reversal report: documents by company and date, items by material,
-- categories, the ICMS group item match and the configuration look-ups.
-- Written in the server's form; on SQLite the schema moves from the table to the index name.

CREATE INDEX ix_nf_empresa_emissao ON kavro_fis.nota_fiscal (codigo_empresa, entrada_saida, data_emissao);
-- A year's documents by issue date, whatever the companies in scope: the server may resolve the
-- scope (a semi-join on the company's CGC) after reading the documents, and then the company-led
-- index above gives it no date range and the plan reads every year of history.
CREATE INDEX ix_nf_emissao ON kavro_fis.nota_fiscal (entrada_saida, data_emissao);
CREATE INDEX ix_nf_empresa_saida_entrada ON kavro_fis.nota_fiscal (codigo_empresa, entrada_saida, data_saida_entrada);
-- Returns and booked inputs are picked by category: each configured category reads only its own documents.
CREATE INDEX ix_nf_empresa_categoria_pedido ON kavro_fis.nota_fiscal (codigo_empresa, entrada_saida, sequencial_categoria_pedido, data_saida_entrada);
CREATE INDEX ix_nf_empresa_categoria_entrada ON kavro_fis.nota_fiscal (codigo_empresa, entrada_saida, sequencial_categoria_entrada, data_saida_entrada);
CREATE INDEX ix_nf_categoria_pedido ON kavro_fis.nota_fiscal (sequencial_categoria_pedido);
CREATE INDEX ix_nf_categoria_entrada ON kavro_fis.nota_fiscal (sequencial_categoria_entrada);
CREATE INDEX ix_nfi_material ON kavro_fis.nota_fiscal_item (codigo_material);
CREATE INDEX ix_empresa_cgc ON kavro_fis.empresa (cgc);
CREATE INDEX ix_parametro_livros_empresa ON kavro_fis.parametro_livros (codigo_empresa);
CREATE INDEX ix_ecp_item ON kavro_fis.estorno_consumo_proprio (sequencial_item_grupo_icms);
CREATE INDEX ix_efe_item ON kavro_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms);
CREATE INDEX ix_ece_categoria ON kavro_fis.estorno_categoria_escriturada (sequencial_categoria_entrada);
CREATE INDEX ix_ecd_categoria ON kavro_fis.estorno_categoria_devolucao (sequencial_categoria_pedido);
CREATE INDEX ix_essr_item ON kavro_fis.estorno_saidas_sem_retorno (sequencial_item_grupo_icms, id_parametro_livro);
CREATE INDEX ix_ebe_categoria ON kavro_fis.estorno_benef_escriturada (sequencial_categoria_entrada, id_parametro_livro);
CREATE INDEX ix_eme_benef ON kavro_fis.estorno_material_escriturada (id_estorno_benef_escriturada, codigo_material);
CREATE INDEX ix_ebd_categoria ON kavro_fis.estorno_benef_devolucao (sequencial_categoria_pedido, id_parametro_livro);
CREATE INDEX ix_emd_benef ON kavro_fis.estorno_material_devolucao (id_estorno_benef_devolucao, codigo_material);
CREATE INDEX ix_inconsistencia_data ON kavro_fis.inconsistencia_contabilizacao (data, especie);
CREATE INDEX ix_produto_material ON kavro_ven.produto (codigo_material);
CREATE INDEX ix_igi_grupo ON kavro_ven.item_grupo_icms (sequencial_grupo_icms, sequencial_categoria_pedido, destino);
CREATE INDEX ix_session_name ON kavro.kavro_session_dados (sessao, name);
