WITH CONFIGURACAO_SAIDAS AS (
SELECT EC.SEQUENCIAL_ITEM_GRUPO_ICMS AS CHAVE1, 0 AS CONJUNTO FROM KAVRO_FIS.ESTORNO_CONSUMO_PROPRIO EC
 UNION ALL
SELECT EF.SEQUENCIAL_ITEM_GRUPO_ICMS AS CHAVE1, 1 AS CONJUNTO FROM KAVRO_FIS.ESTORNO_FATURAMENTO_EFETIVO EF),
TMP AS (
SELECT to_char(NSI.DATA_EMISSAO, 'MM') AS MES,
       CASE WHEN CONFIGURACAO.CONJUNTO = 0 THEN 'Faturamento - Consumo Próprio' ELSE 'Total Faturamento' END AS TIPO,
       CONFIGURACAO.CONJUNTO AS ORDER_TIPO,
       NSI.DOCUMENTO,
       NSI.ESPECIE,
       NSI.SERIE,
       NSI.DATA_EMISSAO,
       NSI.CATEGORIA,
       NSI.CODIGO_MATERIAL,
       NSI.CODIGO_PRODUTO,
       NSI.DESCRICAO AS DESCRICAO_PRODUTO,
       NSI.VALOR_CONTABIL,
       NSI.CST_ICMS,
       NSI.CFOP,
       NSI.BASE_CALCULO_ICMS,
       NSI.ALIQUOTA_ICMS,
       NSI.ALIQUOTA_REDUCAO_ICMS,
       NSI.VALOR_ICMS,
       NSI.CODIGO_EMPRESA,
       NSI.SEQUENCIAL_CATEGORIA_PEDIDO,
       NSI.DESCRICAO_CATEGORIA_PEDIDO,
       CASE WHEN CONFIGURACAO.CONJUNTO = 0 THEN NSI.VALOR_CONTABIL ELSE 0 END AS CONSUMO_PROPRIO,
       CASE WHEN CONFIGURACAO.CONJUNTO = 0 THEN 0 ELSE NSI.VALOR_CONTABIL END AS FATURAMENTO,
       CAST(0 AS numeric) AS ESCRITURADO,
       CAST(0 AS numeric) AS DEVOLUCAO,
       NSI.ID_NOTA_FISCAL,
       NSI.NUMERO_ITEM
  FROM KAVRO_FIS.V_NOTA_SAIDA_ICMS NSI
 CROSS JOIN KAVRO_MAT.MATERIAL M
 CROSS JOIN KAVRO_VEN.PRODUTO P
 CROSS JOIN KAVRO_MAT.ESTADO EST
 CROSS JOIN KAVRO_VEN.ITEM_GRUPO_ICMS IG
 CROSS JOIN CONFIGURACAO_SAIDAS CONFIGURACAO
 WHERE NSI.DATA_EMISSAO >= (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) > 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) END)
   AND NSI.DATA_EMISSAO < (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 0 OR (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 12 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) + 1 AS integer), CAST(1 AS integer), 1, 0, 0, 0) WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) < 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) + 1 AS integer), 1, 0, 0, 0) END)
   AND NULLIF(NSI.SITUACAO_NFE, '') NOT IN ('C', 'G')
   AND NSI.CODIGO_EMPRESA IN (SELECT T.CODIGO_EMPRESA
                 FROM KAVRO_FIS.EMPRESA T, KAVRO_FIS.EMPRESA E
                WHERE NULLIF(TRIM(T.CGC), '') = NULLIF(TRIM(E.CGC), '')
                  AND E.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric))
   AND M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL
   AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL
   AND EST.UF = NSI.UF_CLIENTE
   AND IG.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS
   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO
   AND IG.DESTINO = EST.CODIGO_REGIAO_UF
   AND CONFIGURACAO.CHAVE1 = IG.SEQUENCIAL_ITEM_GRUPO_ICMS
   AND ((CONFIGURACAO.CONJUNTO = 0) OR (CONFIGURACAO.CONJUNTO = 1))
 UNION ALL
SELECT to_char(NEI.DATA_SAIDA_ENTRADA, 'MM') AS MES,
       'ICMS - INSUMOS Escriturado' AS TIPO,
       2 AS ORDER_TIPO,
       NEI.DOCUMENTO,
       NEI.ESPECIE,
       NEI.SERIE,
       NEI.DATA_EMISSAO,
       NEI.CATEGORIA,
       NEI.CODIGO_MATERIAL,
       NEI.CODIGO_PRODUTO,
       NEI.DESCRICAO AS DESCRICAO_PRODUTO,
       NEI.VALOR_CONTABIL,
       NEI.CST_ICMS,
       NEI.CFOP,
       NEI.BASE_CALCULO_ICMS,
       NEI.ALIQUOTA_ICMS,
       NEI.ALIQUOTA_REDUCAO_ICMS,
       NEI.VALOR_ICMS,
       NEI.CODIGO_EMPRESA,
       NEI.SEQUENCIAL_CATEGORIA_ENTRADA AS SEQUENCIAL_CATEGORIA_PEDIDO,
       NEI.DESCRICAO_CATEGORIA_ENTRADA AS DESCRICAO_CATEGORIA_PEDIDO,
       CAST(0 AS numeric) AS CONSUMO_PROPRIO,
       CAST(0 AS numeric) AS FATURAMENTO,
       NEI.VALOR_ICMS AS ESCRITURADO,
       CAST(0 AS numeric) AS DEVOLUCAO,
       NEI.ID_NOTA_FISCAL,
       NEI.NUMERO_ITEM
  FROM KAVRO_FIS.ESTORNO_CATEGORIA_ESCRITURADA EC
 CROSS JOIN KAVRO_FIS.V_NOTA_ENTRADA_ICMS NEI
 WHERE NEI.DATA_SAIDA_ENTRADA >= (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) > 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) END)
   AND NEI.DATA_SAIDA_ENTRADA < (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 0 OR (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 12 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) + 1 AS integer), CAST(1 AS integer), 1, 0, 0, 0) WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) < 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) + 1 AS integer), 1, 0, 0, 0) END)
   AND NULLIF(NEI.SITUACAO_NFE, '') NOT IN ('C', 'G')
   AND NEI.CODIGO_EMPRESA IN (SELECT T.CODIGO_EMPRESA
                 FROM KAVRO_FIS.EMPRESA T, KAVRO_FIS.EMPRESA E
                WHERE NULLIF(TRIM(T.CGC), '') = NULLIF(TRIM(E.CGC), '')
                  AND E.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric))
   AND NEI.BASE_CALCULO_ICMS > 0
   AND EC.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA
 UNION ALL
SELECT to_char(NSI.DATA_SAIDA_ENTRADA, 'MM') AS MES,
       'ICMS - INSUMOS Devolução' AS TIPO,
       4 AS ORDER_TIPO,
       NSI.DOCUMENTO,
       NSI.ESPECIE,
       NSI.SERIE,
       NSI.DATA_EMISSAO,
       NSI.CATEGORIA,
       NSI.CODIGO_MATERIAL,
       NSI.CODIGO_PRODUTO,
       NSI.DESCRICAO AS DESCRICAO_PRODUTO,
       NSI.VALOR_CONTABIL,
       NSI.CST_ICMS,
       NSI.CFOP,
       NSI.BASE_CALCULO_ICMS,
       NSI.ALIQUOTA_ICMS,
       NSI.ALIQUOTA_REDUCAO_ICMS,
       NSI.VALOR_ICMS,
       NSI.CODIGO_EMPRESA,
       NSI.SEQUENCIAL_CATEGORIA_PEDIDO,
       NSI.DESCRICAO_CATEGORIA_PEDIDO,
       CAST(0 AS numeric) AS CONSUMO_PROPRIO,
       CAST(0 AS numeric) AS FATURAMENTO,
       CAST(0 AS numeric) AS ESCRITURADO,
       NSI.VALOR_ICMS AS DEVOLUCAO,
       NSI.ID_NOTA_FISCAL,
       NSI.NUMERO_ITEM
  FROM KAVRO_FIS.ESTORNO_CATEGORIA_DEVOLUCAO EC
 CROSS JOIN KAVRO_FIS.V_NOTA_SAIDA_ICMS NSI
 WHERE NSI.DATA_SAIDA_ENTRADA >= (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) > 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) END)
   AND NSI.DATA_SAIDA_ENTRADA < (CASE WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 0 OR (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) = 12 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) + 1 AS integer), CAST(1 AS integer), 1, 0, 0, 0) WHEN (CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) < 0 THEN make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST(1 AS integer), 1, 0, 0, 0) ELSE make_timestamp(CAST((CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) BETWEEN 0 AND 99 THEN (CAST(extract(year FROM kavro.sysdate()) AS integer) / 100) * 100 + CAST(trunc(CAST(:ANO AS numeric)) AS integer) + CASE WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) < 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 >= 50 THEN 100 WHEN CAST(trunc(CAST(:ANO AS numeric)) AS integer) >= 50 AND CAST(extract(year FROM kavro.sysdate()) AS integer) % 100 < 50 THEN -100 ELSE 0 END ELSE CAST(trunc(CAST(:ANO AS numeric)) AS integer) END) AS integer), CAST((CASE WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) = 0 THEN 0 WHEN kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) BETWEEN 1 AND 12 AND lpad(CAST(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0')) AS text), 2, '0') = CAST(:MES AS text) THEN CAST(trunc(kavro.texto_para_numero(COALESCE(NULLIF(CAST(:MES AS text), ''), '0'))) AS integer) ELSE -1 END) + 1 AS integer), 1, 0, 0, 0) END)
   AND NULLIF(NSI.SITUACAO_NFE, '') NOT IN ('C', 'G')
   AND NSI.CODIGO_EMPRESA IN (SELECT T.CODIGO_EMPRESA
                 FROM KAVRO_FIS.EMPRESA T, KAVRO_FIS.EMPRESA E
                WHERE NULLIF(TRIM(T.CGC), '') = NULLIF(TRIM(E.CGC), '')
                  AND E.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric))
   AND NSI.BASE_CALCULO_ICMS > 0
   AND EC.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO)
SELECT TMP.MES,
       kavro.mes_extenso(CAST(TMP.MES AS INTEGER)) AS MES_EXTENSO,
       TMP.TIPO,
       TMP.ORDER_TIPO,
       TMP.DOCUMENTO,
       TMP.ESPECIE,
       TMP.SERIE,
       TMP.DATA_EMISSAO,
       TMP.CATEGORIA,
       TMP.CODIGO_MATERIAL,
       TMP.CODIGO_PRODUTO,
       TMP.DESCRICAO_PRODUTO,
       TMP.VALOR_CONTABIL,
       TMP.CST_ICMS,
       TMP.CFOP,
       TMP.BASE_CALCULO_ICMS,
       COALESCE(TMP.ALIQUOTA_ICMS, 0) AS ALIQUOTA_ICMS,
       COALESCE(TMP.ALIQUOTA_REDUCAO_ICMS, 0) AS ALIQUOTA_REDUCAO_ICMS,
       TMP.VALOR_ICMS,
       TMP.CODIGO_EMPRESA,
       TMP.SEQUENCIAL_CATEGORIA_PEDIDO,
       TMP.DESCRICAO_CATEGORIA_PEDIDO,
       TMP.ID_NOTA_FISCAL,
       TMP.CREDITO,
       TMP.FATOR * 100 AS FATOR,
       CASE WHEN COALESCE(TMP.FATOR, 0) = 0 THEN 0 ELSE round(CAST(CAST(TMP.CREDITO AS numeric) * (TMP.CONSUMO_MES) AS numeric(1000, 40)) / (TMP.FATURAMENTO_MES), 30) END AS ICMS_ESTORNAR
  FROM (SELECT TMP.*,
               (COALESCE(SUM(TMP.ESCRITURADO) OVER MES_INTEIRO, CAST(0 AS numeric)) - COALESCE(SUM(TMP.DEVOLUCAO) OVER MES_INTEIRO, CAST(0 AS numeric))) AS CREDITO,
               SUM(TMP.CONSUMO_PROPRIO) OVER MES_INTEIRO AS CONSUMO_MES, SUM(TMP.FATURAMENTO) OVER MES_INTEIRO AS FATURAMENTO_MES,
               CASE WHEN SUM(TMP.CONSUMO_PROPRIO) OVER MES_INTEIRO > 0 AND SUM(TMP.FATURAMENTO) OVER MES_INTEIRO > 0 THEN (CAST(SUM(TMP.CONSUMO_PROPRIO) OVER MES_INTEIRO AS numeric) / SUM(TMP.FATURAMENTO) OVER MES_INTEIRO) ELSE 0 END AS FATOR
          FROM TMP
        WINDOW MES_INTEIRO AS (PARTITION BY (TMP.MES) COLLATE "C" ORDER BY (TMP.MES) COLLATE "C" ASC NULLS LAST, TMP.ORDER_TIPO ASC NULLS LAST, TMP.DATA_EMISSAO ASC NULLS LAST, TMP.ID_NOTA_FISCAL ASC NULLS LAST, (TMP.DESCRICAO_PRODUTO) COLLATE "C" ASC NULLS LAST, TMP.NUMERO_ITEM ASC NULLS LAST, (TMP.CST_ICMS) COLLATE "C" ASC NULLS LAST, TMP.CFOP ASC NULLS LAST
                         ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)) TMP
 ORDER BY (TMP.MES) COLLATE "C" ASC NULLS LAST, TMP.ORDER_TIPO ASC NULLS LAST, TMP.DATA_EMISSAO ASC NULLS LAST, TMP.ID_NOTA_FISCAL ASC NULLS LAST, (TMP.DESCRICAO_PRODUTO) COLLATE "C" ASC NULLS LAST, TMP.NUMERO_ITEM ASC NULLS LAST, (TMP.CST_ICMS) COLLATE "C" ASC NULLS LAST, TMP.CFOP ASC NULLS LAST
