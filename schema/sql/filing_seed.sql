-- Reference rows of the filing every installation starts with.

-- Model codes of the document kinds (table 4.1.1).
INSERT INTO kavro_fis.efd_modelo_documento (especie, cod_mod, eletronico) VALUES
 ('NF', '01', 0),
 ('NFP', '04', 0),
 ('NFEE', '06', 0),
 ('NFE', '55', 1),
 ('CTE', '57', 1),
 ('CFE', '59', 1),
 ('NFCOM', '62', 1),
 ('BPE', '63', 1),
 ('NFCE', '65', 1),
 ('NF3E', '66', 1),
 ('CTEOS', '67', 1);

-- Credit reversal codes of the states this installation files in; the accountant keeps them as
-- each state's table changes.
INSERT INTO kavro_fis.efd_codigo_ajuste (codigo, uf, descricao, inicio_validade, fim_validade) VALUES
 ('SP010302', 'SP', 'Estorno de crédito - saídas não tributadas (RICMS/SP, art. 67, II)', '2009-01-01 00:00:00', NULL),
 ('SP010303', 'SP', 'Estorno de crédito - saídas isentas (RICMS/SP, art. 67, III)', '2009-01-01 00:00:00', NULL),
 ('SP010304', 'SP', 'Estorno de crédito - saídas com base de cálculo reduzida (RICMS/SP, art. 67, VI)', '2009-01-01 00:00:00', NULL),
 ('SP010309', 'SP', 'Estorno de crédito - uso ou consumo de mercadoria adquirida para comercialização ou industrialização (RICMS/SP, art. 67, V)', '2009-01-01 00:00:00', NULL),
 ('SP010399', 'SP', 'Estorno de crédito - outras hipóteses (descrição obrigatória)', '2009-01-01 00:00:00', NULL),
 ('SP019999', 'SP', 'Outros estornos de créditos', '2009-01-01 00:00:00', '2015-03-31 00:00:00'),
 ('MG50000999', 'MG', 'Estorno de crédito por NF-e de ajuste (RICMS/MG 2023, art. 42)', '2009-01-01 00:00:00', NULL);

INSERT INTO kavro_fis.efd_parametro (nome, valor) VALUES ('CODIGO_PARTICIPANTE', '{CNPJ}');
