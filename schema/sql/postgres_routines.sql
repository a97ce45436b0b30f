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

-- Role KAVRO_USER is the server's own group role kavro_user: the session holds its rights when
-- its user is (or, through membership with inheritance, acts as) a member; SET ROLE kavro_user
-- is the module's role step. Nothing a session can set by itself answers this.
CREATE FUNCTION kavro.role_ativa() RETURNS integer
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN pg_catalog.pg_has_role(current_user, 'kavro_user', 'USAGE') THEN 1 ELSE 0 END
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

-- Session rows: each session reads and writes its own, keyed by its server process and a random
-- key made on the session's first use and kept in a setting of the session. Another session's
-- key is never shown anywhere, so a session cannot name it; the process number lets the rows of
-- sessions that have ended be cleared when rows are written. (The process's start time would
-- need the statistics view, which hides it once the session has taken the role.) pg_temp is
-- searched last and everything is named with its schema.
CREATE FUNCTION kavro.sessao_atual() RETURNS text
LANGUAGE plpgsql VOLATILE PARALLEL UNSAFE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_chave text := pg_catalog.current_setting('kavro.sessao', true);
    v_processo text := pg_catalog.pg_backend_pid()::text;
BEGIN
    IF v_chave IS NULL OR pg_catalog.split_part(v_chave, ':', 1) <> v_processo
       OR pg_catalog.length(v_chave) <> pg_catalog.length(v_processo) + 33 THEN
        v_chave := v_processo || ':' || pg_catalog.replace(pg_catalog.gen_random_uuid()::text, '-', '');
        PERFORM pg_catalog.set_config('kavro.sessao', v_chave, false);
    END IF;
    RETURN v_chave;
END $$;

ALTER TABLE kavro.kavro_session_dados ALTER COLUMN sessao SET DEFAULT kavro.sessao_atual();
ALTER TABLE kavro.kavro_session_dados ALTER COLUMN criado SET DEFAULT localtimestamp(0);

CREATE VIEW kavro.kavro_session WITH (security_barrier) AS
SELECT name, c_value, n_value
  FROM kavro.kavro_session_dados
 WHERE sessao = kavro.sessao_atual()
  WITH CHECK OPTION;

-- Runs as the schema's owner (sessions cannot read the base table): everything it names is
-- qualified and pg_temp is searched last.
CREATE FUNCTION kavro.kavro_session_limpa() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, kavro, pg_temp AS $$
BEGIN
    DELETE FROM kavro.kavro_session_dados d
     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a
                        WHERE a.pid::text = pg_catalog.split_part(d.sessao, ':', 1));
    RETURN NULL;
END $$;

CREATE TRIGGER kavro_session_limpa AFTER INSERT ON kavro.kavro_session_dados
FOR EACH STATEMENT EXECUTE FUNCTION kavro.kavro_session_limpa();

-- A month's closing, the only way one is written: the number, the version and the closing it
-- replaces are worked out here, one closing at a time (the table lock queues concurrent ones),
-- and the time and user are the server's own (the transaction's start, never the adjustable
-- clock offset; the session's user, never a value sent; the local time in the zone of the
-- install, which a session's own TimeZone cannot move). Runs as the schema's owner, because
-- sessions may read closings but never write them.
CREATE FUNCTION kavro_fis.grava_fechamento(p_cgc text, p_ano integer, p_mes integer, p_tipo text, p_valor numeric,
                                           p_codigo text, p_hash text, p_ajuste integer, p_versao_ajuste integer,
                                           p_documentos text, p_saidas text)
RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, kavro_fis, pg_temp SET TimeZone FROM CURRENT AS $$
DECLARE
    v_id integer;
    v_anterior integer;
    v_versao integer;
BEGIN
    LOCK TABLE kavro_fis.efd_fechamento IN SHARE ROW EXCLUSIVE MODE;
    SELECT f.id_fechamento, f.versao INTO v_anterior, v_versao
      FROM kavro_fis.efd_fechamento f
     WHERE f.cgc = p_cgc AND f.ano = p_ano AND f.mes = p_mes AND f.tipo_estorno = p_tipo
     ORDER BY f.versao DESC
     LIMIT 1;
    SELECT coalesce(max(f.id_fechamento), 0) + 1 INTO v_id FROM kavro_fis.efd_fechamento f;
    -- Under the lock a number or version is never taken twice; a caller's snapshot older than
    -- the lock (a transaction of repeatable read) could still miss one: refuse it in words.
    BEGIN
    INSERT INTO kavro_fis.efd_fechamento (id_fechamento, cgc, ano, mes, tipo_estorno, valor, codigo_ajuste,
                                          hash_linhas, id_ajuste_estorno, versao_ajuste, usuario, data_hora,
                                          documentos, versao, substitui, saidas)
    VALUES (v_id, p_cgc, p_ano, p_mes, p_tipo, p_valor, p_codigo, p_hash, p_ajuste, p_versao_ajuste,
            pg_catalog.upper(session_user::text),
            pg_catalog.date_trunc('second', pg_catalog.transaction_timestamp()::timestamp),
            p_documentos, coalesce(v_versao, 0) + 1, v_anterior, p_saidas);
    EXCEPTION WHEN unique_violation THEN
        RAISE EXCEPTION USING ERRCODE = '40001',
            MESSAGE = pg_catalog.format('O fechamento de %s/%s não foi registrado: outro fechamento do mesmo mês foi '
                                        'registrado ao mesmo tempo. Feche o mês de novo.',
                                        pg_catalog.lpad(p_mes::text, 2, '0'), p_ano);
    END;
    RETURN v_id;
END $$;

-- A check of a month's file (efd check), the only way one is recorded: the number is worked out
-- under the table's lock, and the user and time are the server's own, as for a closing.
CREATE FUNCTION kavro_fis.grava_conferencia(p_cgc text, p_ano integer, p_mes integer, p_tipo text, p_arquivo text,
                                            p_hash text, p_verificacoes integer, p_diferencas integer)
RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, kavro_fis, pg_temp SET TimeZone FROM CURRENT AS $$
DECLARE
    v_id integer;
BEGIN
    LOCK TABLE kavro_fis.efd_conferencia IN SHARE ROW EXCLUSIVE MODE;
    SELECT coalesce(max(c.id_conferencia), 0) + 1 INTO v_id FROM kavro_fis.efd_conferencia c;
    INSERT INTO kavro_fis.efd_conferencia (id_conferencia, cgc, ano, mes, tipo_estorno, arquivo, hash_arquivo,
                                           verificacoes, diferencas, usuario, data_hora)
    VALUES (v_id, p_cgc, p_ano, p_mes, p_tipo, p_arquivo, p_hash, p_verificacoes, p_diferencas,
            pg_catalog.upper(session_user::text),
            pg_catalog.date_trunc('second', pg_catalog.transaction_timestamp()::timestamp));
    RETURN v_id;
END $$;

-- Rights. Roles belong to the whole cluster, so the two group roles are made once and every
-- database installed later uses them: kavro_user is the ERP's KAVRO_USER (what the module and
-- the host need), kavro_admin also changes the settings. Logins are granted one of them.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'kavro_user') THEN
        CREATE ROLE kavro_user NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'kavro_admin') THEN
        CREATE ROLE kavro_admin NOLOGIN;
    END IF;
    IF NOT pg_catalog.pg_has_role('kavro_admin', 'kavro_user', 'MEMBER') THEN
        GRANT kavro_user TO kavro_admin;
    END IF;
END $$;

-- Nothing of ours for PUBLIC: the four schemas, their tables, views and routines, and dual.
REVOKE ALL ON SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven FROM PUBLIC;
REVOKE ALL ON public.dual FROM PUBLIC;

GRANT USAGE ON SCHEMA kavro, kavro_fis, kavro_mat, kavro_ven TO kavro_user;
-- What the reports, the filing and the window read.
GRANT SELECT ON ALL TABLES IN SCHEMA kavro_fis, kavro_mat, kavro_ven TO kavro_user;
GRANT SELECT ON kavro.dual, public.dual, kavro.mensagem_erro_regra, kavro.permissao_usuario_empresa,
                kavro.regra_comando, kavro.relogio_servidor TO kavro_user;
-- The session's own rows, only through their view.
GRANT SELECT, INSERT, UPDATE, DELETE ON kavro.kavro_session TO kavro_user;
-- The inconsistency list: the package writes it with the session's rights (it reads the
-- session's own temporary list, which must never be read with the owner's), and the error
-- window empties it.
GRANT INSERT, DELETE ON kavro_fis.inconsistencia_contabilizacao TO kavro_user;
-- Every routine the module and the statements call; a closing is written only by its routine.
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA kavro, kavro_fis TO kavro_user;
REVOKE EXECUTE ON FUNCTION kavro.kavro_session_limpa() FROM kavro_user;

-- Settings, rights, error wording and the server clock: kavro_admin only. The filing's settings
-- are every efd_ table but the closings, which nobody but the owner changes.
GRANT SELECT, INSERT, UPDATE, DELETE ON kavro.mensagem_erro_regra, kavro.permissao_usuario_empresa,
                                        kavro.regra_comando, kavro.relogio_servidor TO kavro_admin;
DO $$
DECLARE
    v_tabela text;
BEGIN
    FOR v_tabela IN
        SELECT pg_catalog.quote_ident(t.tablename) FROM pg_catalog.pg_tables t
         WHERE t.schemaname = 'kavro_fis'
           AND (t.tablename LIKE 'efd\_%' OR t.tablename LIKE 'estorno\_%')
           AND t.tablename NOT IN ('efd_fechamento', 'efd_conferencia')
    LOOP
        EXECUTE 'GRANT SELECT, INSERT, UPDATE, DELETE ON kavro_fis.' || v_tabela || ' TO kavro_admin';
    END LOOP;
END $$;
