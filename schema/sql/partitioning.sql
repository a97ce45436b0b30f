-- PostgreSQL only, when asked at install: the documents partitioned by the year of their issue
-- date. Runs right after tables.sql, before the indexes and the views, on the empty tables.
--
-- The server keys a partitioned table's unique constraints on its partition key too, so the
-- document's key becomes (id_nota_fiscal, data_emissao) and no longer backs the items' foreign
-- key. The items stay one table (they carry no date to partition by and are reached through
-- their document's key); the statement triggers below keep what the foreign key and the single
-- column key kept: an item names a document that exists, a document with items is neither
-- removed nor renumbered, and no two documents share an id.

ALTER TABLE kavro_fis.nota_fiscal_item DROP CONSTRAINT nota_fiscal_item_id_nota_fiscal_fkey;
ALTER TABLE kavro_fis.nota_fiscal RENAME CONSTRAINT nota_fiscal_pkey TO nota_fiscal_sem_particao_pkey;
ALTER TABLE kavro_fis.nota_fiscal RENAME TO nota_fiscal_sem_particao;

CREATE TABLE kavro_fis.nota_fiscal (
    LIKE kavro_fis.nota_fiscal_sem_particao INCLUDING DEFAULTS INCLUDING CONSTRAINTS,
    PRIMARY KEY (id_nota_fiscal, data_emissao)
) PARTITION BY RANGE (data_emissao);

-- The documents' own foreign keys (company, categories) as the plain table has them.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT c.conname, pg_catalog.pg_get_constraintdef(c.oid) AS def
               FROM pg_catalog.pg_constraint c
              WHERE c.conrelid = 'kavro_fis.nota_fiscal_sem_particao'::regclass AND c.contype = 'f'
              ORDER BY c.conname
    LOOP
        EXECUTE pg_catalog.format('ALTER TABLE kavro_fis.nota_fiscal ADD CONSTRAINT %I %s', r.conname, r.def);
    END LOOP;
END $$;

DROP TABLE kavro_fis.nota_fiscal_sem_particao;

-- Documents of a year that has no partition of its own yet.
CREATE TABLE kavro_fis.nota_fiscal_outros_anos PARTITION OF kavro_fis.nota_fiscal DEFAULT;

-- No two documents with one id: the new ids' buckets are locked (so that two sessions writing
-- the same id queue; 256 buckets, so that a load of many documents in one transaction holds a
-- bounded number of locks) and the ids then looked for across every year.
CREATE FUNCTION kavro_fis.nota_fiscal_id_unico() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_id bigint;
BEGIN
    PERFORM pg_catalog.pg_advisory_xact_lock(20260001, b.balde)
       FROM (SELECT DISTINCT pg_catalog.hashint8(id_nota_fiscal) & 255 AS balde FROM novos ORDER BY 1) b;
    SELECT nf.id_nota_fiscal INTO v_id
      FROM kavro_fis.nota_fiscal nf
     WHERE nf.id_nota_fiscal IN (SELECT id_nota_fiscal FROM novos)
     GROUP BY nf.id_nota_fiscal
    HAVING COUNT(*) > 1
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'duplicate key value violates unique constraint "nota_fiscal_pkey"'
            USING ERRCODE = 'unique_violation', DETAIL = pg_catalog.format('Key (id_nota_fiscal)=(%s) already exists.', v_id);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER nota_fiscal_id_unico_insert AFTER INSERT ON kavro_fis.nota_fiscal
    REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_id_unico();
CREATE TRIGGER nota_fiscal_id_unico_update AFTER UPDATE ON kavro_fis.nota_fiscal
    REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_id_unico();

-- An item names a document that exists; the document is held (KEY SHARE) until the item's
-- transaction ends, as the server's own foreign key holds it.
CREATE FUNCTION kavro_fis.nota_fiscal_item_documento() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_id bigint;
BEGIN
    PERFORM 1 FROM kavro_fis.nota_fiscal nf
     WHERE nf.id_nota_fiscal IN (SELECT id_nota_fiscal FROM novos)
       FOR KEY SHARE;
    SELECT i.id_nota_fiscal INTO v_id
      FROM novos i
     WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.nota_fiscal nf WHERE nf.id_nota_fiscal = i.id_nota_fiscal)
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'insert or update on table "nota_fiscal_item" violates foreign key constraint "nota_fiscal_item_id_nota_fiscal_fkey"'
            USING ERRCODE = 'foreign_key_violation',
                  DETAIL = pg_catalog.format('Key (id_nota_fiscal)=(%s) is not present in table "nota_fiscal".', v_id);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER nota_fiscal_item_documento_insert AFTER INSERT ON kavro_fis.nota_fiscal_item
    REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_item_documento();
CREATE TRIGGER nota_fiscal_item_documento_update AFTER UPDATE ON kavro_fis.nota_fiscal_item
    REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_item_documento();

-- A document whose items remain is neither removed nor given another id. A row moved to another
-- year's partition by a new issue date is removed and inserted again: its id is still there.
CREATE FUNCTION kavro_fis.nota_fiscal_com_itens() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_id bigint;
BEGIN
    SELECT a.id_nota_fiscal INTO v_id
      FROM antigos a
     WHERE EXISTS (SELECT 1 FROM kavro_fis.nota_fiscal_item i WHERE i.id_nota_fiscal = a.id_nota_fiscal)
       AND NOT EXISTS (SELECT 1 FROM kavro_fis.nota_fiscal nf WHERE nf.id_nota_fiscal = a.id_nota_fiscal)
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'update or delete on table "nota_fiscal" violates foreign key constraint "nota_fiscal_item_id_nota_fiscal_fkey" on table "nota_fiscal_item"'
            USING ERRCODE = 'foreign_key_violation',
                  DETAIL = pg_catalog.format('Key (id_nota_fiscal)=(%s) is still referenced from table "nota_fiscal_item".', v_id);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER nota_fiscal_com_itens_delete AFTER DELETE ON kavro_fis.nota_fiscal
    REFERENCING OLD TABLE AS antigos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_com_itens();
CREATE TRIGGER nota_fiscal_com_itens_update AFTER UPDATE ON kavro_fis.nota_fiscal
    REFERENCING OLD TABLE AS antigos FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.nota_fiscal_com_itens();
