-- Stored routines of the substitute schema on the server. Session state lives in
-- connection-local settings (kavro.*) and, for the pending inconsistencies, in a temporary
-- table of the session. The embedded engine registers the same routines from C++
-- (SqliteServerFunctions), and both follow the rules written in schema/README.md.
-- The routines the report statements call change nothing and read only tables: they are declared
-- PARALLEL SAFE, so that the server may share those statements among its parallel workers.

-- Numbers written as text, read the way the ERP's server reads them: blanks around are
-- ignored, an empty text is NULL, anything else that is no number fails with ORA-01722.
CREATE FUNCTION kavro.texto_para_numero(p_texto text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    v_texto text := btrim(p_texto, E' \t\r\n');
BEGIN
    IF v_texto IS NULL OR v_texto = '' THEN
        RETURN NULL;
    END IF;
    IF v_texto !~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION USING ERRCODE = '22P02', MESSAGE = 'ORA-01722: invalid number';
    END IF;
    RETURN v_texto::numeric;
END $$;

-- Role KAVRO_USER: the password is checked against the stored salted hash; the session's role
-- flag goes on only when it matches.
CREATE FUNCTION kavro.set_role(p_funcao text, p_senha text) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_funcao text := upper(btrim(coalesce(p_funcao, '')));
    v_sal bytea;
    v_senha bytea;
    v_hash bytea;
    v_esperado text;
    v_iteracoes integer;
BEGIN
    SELECT decode(s.sal, 'hex'), s.iteracoes, s.hash
      INTO v_sal, v_iteracoes, v_esperado
      FROM kavro.senha_funcao s
     WHERE s.funcao = v_funcao;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '42704',
            MESSAGE = format('ORA-01919: a função ''%s'' não existe', v_funcao);
    END IF;
    v_senha := convert_to(coalesce(p_senha, ''), 'UTF8');
    v_hash := sha256(v_sal || v_senha);
    FOR i IN 2..v_iteracoes LOOP
        v_hash := sha256(v_hash || v_sal || v_senha);
    END LOOP;
    IF p_senha IS NULL OR encode(v_hash, 'hex') <> v_esperado THEN
        RAISE EXCEPTION USING ERRCODE = '28P01',
            MESSAGE = format('ORA-01979: senha ausente ou inválida para a função ''%s''', v_funcao);
    END IF;
    PERFORM set_config('kavro.funcao_ativa', '1', false);
    RETURN 1;
END $$;

-- Role KAVRO_USER without its password on the wire (the server's log may show every bind value):
-- the session takes a one-time challenge with the salt and rounds of the stored hash, and answers
-- with hex(sha256(challenge || stored hash)), worked out from the password on its side. The
-- challenges wait in a table no session reads, one per server process; a right answer spends it.
CREATE TABLE kavro.desafio_sessao (
    pid integer NOT NULL PRIMARY KEY,
    funcao text NOT NULL,
    desafio text NOT NULL
);

CREATE FUNCTION kavro.desafio_funcao(p_funcao text, OUT sal text, OUT iteracoes integer, OUT desafio text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_funcao text := upper(btrim(coalesce(p_funcao, '')));
BEGIN
    SELECT s.sal, s.iteracoes INTO sal, iteracoes
      FROM kavro.senha_funcao s
     WHERE s.funcao = v_funcao;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '42704',
            MESSAGE = format('ORA-01919: a função ''%s'' não existe', v_funcao);
    END IF;
    desafio := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
    INSERT INTO kavro.desafio_sessao (pid, funcao, desafio)
    VALUES (pg_backend_pid(), v_funcao, desafio)
    ON CONFLICT (pid) DO UPDATE SET funcao = EXCLUDED.funcao, desafio = EXCLUDED.desafio;
END $$;

CREATE FUNCTION kavro.set_role_prova(p_funcao text, p_prova text) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_funcao text := upper(btrim(coalesce(p_funcao, '')));
    v_desafio text;
    v_esperado text;
BEGIN
    SELECT s.hash INTO v_esperado
      FROM kavro.senha_funcao s
     WHERE s.funcao = v_funcao;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '42704',
            MESSAGE = format('ORA-01919: a função ''%s'' não existe', v_funcao);
    END IF;
    DELETE FROM kavro.desafio_sessao d
     WHERE d.pid = pg_backend_pid() AND d.funcao = v_funcao
    RETURNING d.desafio INTO v_desafio;
    IF v_desafio IS NULL OR p_prova IS NULL
       OR encode(sha256(convert_to(v_desafio || v_esperado, 'UTF8')), 'hex') <> lower(p_prova) THEN
        RAISE EXCEPTION USING ERRCODE = '28P01',
            MESSAGE = format('ORA-01979: senha ausente ou inválida para a função ''%s''', v_funcao);
    END IF;
    PERFORM set_config('kavro.funcao_ativa', '1', false);
    RETURN 1;
END $$;

CREATE FUNCTION kavro.role_ativa() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN current_setting('kavro.funcao_ativa', true) = '1' THEN 1 ELSE 0 END
$$;

-- The report queries write dates as DD/MM/YYYY texts and rely on the session reading them so.
CREATE FUNCTION kavro.set_nls_parameters() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('kavro.nls_formato_data', 'DD/MM/YYYY', false);
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
END $$;

CREATE FUNCTION kavro.nls_ativo() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN current_setting('kavro.nls_formato_data', true) = 'DD/MM/YYYY' THEN 1 ELSE 0 END
$$;

-- Current company of the session; NULL until set, and NULL clears it.
CREATE FUNCTION kavro.pkg_kavro_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('kavro.empresa', coalesce(trim_scale(p_empresa)::text, ''), false);
END $$;

CREATE FUNCTION kavro.pkg_kavro_get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('kavro.empresa', true), '')::numeric
$$;

-- Drops the driver's wrapping from an error text: line ends unified, the driver's own phrases
-- and SQLSTATE codes in parentheses removed, everything from the first CONTEXT, QUERY,
-- STATEMENT, HINT, WHERE or LINE n line on dropped, severity words at line starts removed,
-- blanks collapsed, empty lines dropped. Nothing left gives NULL.
CREATE FUNCTION kavro.limpa_mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_texto text;
    v_linha text;
    v_partes text[] := '{}';
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    END IF;
    v_texto := replace(replace(p_texto, E'\r\n', E'\n'), E'\r', E'\n');
    v_texto := regexp_replace(v_texto,
        '(QPSQL: |QSQLITE: )?(Unable to (create query|prepare statement|execute statement|execute multiple statements at a time|fetch row|bind parameters|reset statement|get result|send query|begin transaction|commit transaction|rollback transaction|connect)|Could not (begin|commit|rollback) transaction|Parameter count mismatch|No query)',
        '', 'g');
    v_texto := regexp_replace(v_texto, '[(](SQLSTATE )?[0-9A-Z]{5}[)]', '', 'g');
    FOREACH v_linha IN ARRAY string_to_array(v_texto, E'\n') LOOP
        v_linha := btrim(v_linha, E' \t');
        EXIT WHEN v_linha ~ '^(CONTEXT|QUERY|STATEMENT|HINT|WHERE|LINE [0-9]+):';
        v_linha := regexp_replace(v_linha, '^(ERROR|ERRO|FATAL|PANIC|WARNING|AVISO):[ \t]*', '');
        v_linha := btrim(regexp_replace(v_linha, '[ \t]+', ' ', 'g'), ' ');
        IF v_linha <> '' THEN
            v_partes := v_partes || v_linha;
        END IF;
    END LOOP;
    IF cardinality(v_partes) = 0 THEN
        RETURN NULL;
    END IF;
    RETURN array_to_string(v_partes, E'\n');
END $$;

-- User wording of an error: the first rule (by ordem) whose pattern matches the cleaned text,
-- case ignored, with \1..\9 replaced by the pattern's groups (a pattern without groups offers
-- its whole match as \1); no rule matching returns the cleaned text.
CREATE FUNCTION kavro.pkg_erro_mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_limpo text := kavro.limpa_mensagem_erro(p_texto);
    v_regra record;
    v_grupos text[];
    v_mensagem text;
BEGIN
    IF v_limpo IS NULL THEN
        RETURN NULL;
    END IF;
    FOR v_regra IN SELECT r.padrao, r.mensagem FROM kavro.mensagem_erro_regra r ORDER BY r.ordem LOOP
        v_grupos := regexp_match(v_limpo, v_regra.padrao, 'i');
        IF v_grupos IS NOT NULL THEN
            v_mensagem := v_regra.mensagem;
            FOR i IN 1..9 LOOP
                v_mensagem := replace(v_mensagem, '\' || i, coalesce(v_grupos[i], ''));
            END LOOP;
            RETURN v_mensagem;
        END IF;
    END LOOP;
    RETURN v_limpo;
END $$;

-- Pending inconsistencies of the session's online accounting, kept in a temporary table.
CREATE FUNCTION kavro_fis.registra_inconsistencia(p_empresa numeric, p_data timestamptz, p_chave numeric,
                                                  p_especie text, p_documento text, p_descricao text)
RETURNS void LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF to_regclass('pg_temp.kavro_inconsistencia_pendente') IS NULL THEN
        CREATE TEMP TABLE kavro_inconsistencia_pendente (
            ordem bigserial,
            codigo_empresa numeric,
            data timestamp(0),
            chave numeric,
            especie text,
            documento text,
            descricao_erro text);
    END IF;
    EXECUTE 'INSERT INTO pg_temp.kavro_inconsistencia_pendente '
            '(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES ($1, $2, $3, $4, $5, $6)'
      USING p_empresa, p_data::timestamp(0), p_chave, p_especie, p_documento, p_descricao;
END $$;

CREATE FUNCTION kavro_fis.pendentes_inconsistencia() RETURNS bigint
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_qtd bigint;
BEGIN
    IF to_regclass('pg_temp.kavro_inconsistencia_pendente') IS NULL THEN
        RETURN 0;
    END IF;
    EXECUTE 'SELECT count(*) FROM pg_temp.kavro_inconsistencia_pendente' INTO v_qtd;
    RETURN v_qtd;
END $$;

-- Writes what is pending into the table; the pending list stays until zera_inconsistencia.
CREATE FUNCTION kavro_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF to_regclass('pg_temp.kavro_inconsistencia_pendente') IS NULL THEN
        RETURN;
    END IF;
    EXECUTE 'INSERT INTO kavro_fis.inconsistencia_contabilizacao '
            '(codigo_empresa, data, chave, especie, documento, descricao_erro) '
            'SELECT codigo_empresa, data, chave, especie, documento, descricao_erro '
            'FROM pg_temp.kavro_inconsistencia_pendente ORDER BY ordem';
END $$;

CREATE FUNCTION kavro_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF to_regclass('pg_temp.kavro_inconsistencia_pendente') IS NOT NULL THEN
        EXECUTE 'DELETE FROM pg_temp.kavro_inconsistencia_pendente';
    END IF;
END $$;

-- Stands for an online accounting run: it fails, tagged CTB_ONLINE, while the session holds
-- pending inconsistencies.
CREATE FUNCTION kavro_fis.contabiliza_online(p_empresa numeric) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_qtd bigint := kavro_fis.pendentes_inconsistencia();
BEGIN
    IF v_qtd > 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001',
            MESSAGE = format('CTB_ONLINE: contabilização on-line da empresa %s com %s inconsistência(s)',
                             coalesce(trim_scale(p_empresa)::text, '-'), v_qtd);
    END IF;
    RETURN 0;
END $$;

-- Companies the session user may see: a user without any row sees every company.
CREATE FUNCTION kavro.permissao_empresa(p_empresa numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE
        WHEN p_empresa IS NULL THEN 0
        WHEN NOT EXISTS (SELECT 1 FROM kavro.permissao_usuario_empresa p
                          WHERE upper(p.usuario) = upper(session_user)) THEN 1
        WHEN EXISTS (SELECT 1 FROM kavro.permissao_usuario_empresa p
                      WHERE upper(p.usuario) = upper(session_user)
                        AND p.codigo_empresa = p_empresa) THEN 1
        ELSE 0 END
$$;

-- Window commands: allowed unless a rule of the session user for that action and window denies.
CREATE FUNCTION kavro.permissao_comando(p_acao text, p_janela text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (
        SELECT 1 FROM kavro.regra_comando r
         WHERE upper(r.usuario) = upper(session_user)
           AND upper(r.acao) = upper(p_acao)
           AND upper(r.janela) = upper(p_janela)
           AND r.permitido = 0) THEN 0 ELSE 1 END
$$;

-- Average behind the credit-reversal factor: the mean of the given month total and the
-- company's stored totals of the same kind for the eleven months before that month
-- (months without a stored value do not count). Kind 'B' or 'R'; any other kind, or a NULL
-- argument, gives NULL.
CREATE FUNCTION kavro_fis.media_creditos_proporcional(p_empresa numeric, p_ano text, p_mes text,
                                                       p_valor numeric, p_tipo text)
RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    v_referencia integer;
    v_soma numeric;
    v_qtd integer;
BEGIN
    IF p_tipo IS NULL OR p_tipo NOT IN ('B', 'R') THEN
        RETURN NULL;
    END IF;
    v_referencia := round(kavro.texto_para_numero(p_ano)) * 12 + round(kavro.texto_para_numero(p_mes)) - 1;
    IF p_empresa IS NULL OR p_valor IS NULL OR v_referencia IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT coalesce(sum(h.valor), 0), count(h.valor)
      INTO v_soma, v_qtd
      FROM kavro_fis.historico_creditos_proporcional h
     WHERE h.codigo_empresa = p_empresa
       AND h.tipo = p_tipo
       AND h.ano * 12 + h.mes - 1 BETWEEN v_referencia - 11 AND v_referencia - 1;
    -- Twenty places: every average of amounts rounds to the same thousandth as its exact value.
    RETURN CAST(p_valor + v_soma AS numeric(1000, 20)) / (1 + v_qtd);
END $$;

-- Server clock: the statement's local time, whole seconds, moved by the stored offset.
CREATE FUNCTION kavro.sysdate() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT date_trunc('second', statement_timestamp()::timestamp)
         + make_interval(secs => coalesce((SELECT r.deslocamento_segundos FROM kavro.relogio_servidor r LIMIT 1), 0))
$$;

CREATE FUNCTION kavro.mes_extenso(p_mes integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT rpad((ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO',
                       'AGOSTO', 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'])[p_mes], 9)
$$;

CREATE VIEW public.dual AS SELECT dummy FROM kavro.dual;

-- Session rows: each session reads and writes its own, keyed by its backend and the moment it
-- started (unique while the server runs). The rows of sessions that have ended are cleared when
-- rows are written.
CREATE FUNCTION kavro.sessao_atual() RETURNS text
LANGUAGE sql STABLE PARALLEL RESTRICTED AS $$
    SELECT pg_backend_pid()::text || ':'
           || (SELECT extract(epoch FROM a.backend_start)::text FROM pg_stat_activity a WHERE a.pid = pg_backend_pid())
$$;

ALTER TABLE kavro.kavro_session_dados ALTER COLUMN sessao SET DEFAULT kavro.sessao_atual();
ALTER TABLE kavro.kavro_session_dados ALTER COLUMN criado SET DEFAULT localtimestamp(0);

CREATE VIEW kavro.kavro_session WITH (security_barrier) AS
SELECT name, c_value, n_value
  FROM kavro.kavro_session_dados
 WHERE sessao = kavro.sessao_atual()
  WITH CHECK OPTION;

CREATE FUNCTION kavro.kavro_session_limpa() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    DELETE FROM kavro.kavro_session_dados d
     WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid::text = split_part(d.sessao, ':', 1));
    RETURN NULL;
END $$;

CREATE TRIGGER kavro_session_limpa AFTER INSERT ON kavro.kavro_session_dados
FOR EACH STATEMENT EXECUTE FUNCTION kavro.kavro_session_limpa();

-- Every session works on the substitute schema; only the password hashes stay private.
GRANT USAGE ON SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven TO PUBLIC;
-- Session rows only through their view: a session never reads another's.
REVOKE ALL ON kavro.kavro_session_dados FROM PUBLIC;
REVOKE ALL ON kavro.senha_funcao FROM PUBLIC;
REVOKE ALL ON kavro.desafio_sessao FROM PUBLIC;
GRANT SELECT ON public.dual TO PUBLIC;
