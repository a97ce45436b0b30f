-- SQLite: the session rows of one connection (kavro_sessao() is the connection's own key, made
-- when the substitute server's functions are registered on it). The host and the module share
-- the connection, so they share its rows; no other connection sees them. Rows a crashed host
-- left behind are cleared after a day.

CREATE VIEW kavro.kavro_session AS
SELECT name, c_value, n_value
  FROM kavro_session_dados
 WHERE sessao = kavro_sessao();

CREATE TRIGGER kavro.kavro_session_insere INSTEAD OF INSERT ON kavro_session
BEGIN
    DELETE FROM kavro_session_dados WHERE criado < strftime('%Y-%m-%d %H:%M:%S', 'now', '-1 day');
    INSERT INTO kavro_session_dados (sessao, name, c_value, n_value, criado)
    VALUES (kavro_sessao(), NEW.name, NEW.c_value, NEW.n_value, strftime('%Y-%m-%d %H:%M:%S', 'now'));
END;

CREATE TRIGGER kavro.kavro_session_altera INSTEAD OF UPDATE ON kavro_session
BEGIN
    UPDATE kavro_session_dados
       SET name = NEW.name, c_value = NEW.c_value, n_value = NEW.n_value
     WHERE sessao = kavro_sessao() AND name IS OLD.name AND c_value IS OLD.c_value AND n_value IS OLD.n_value;
END;

CREATE TRIGGER kavro.kavro_session_exclui INSTEAD OF DELETE ON kavro_session
BEGIN
    DELETE FROM kavro_session_dados
     WHERE sessao = kavro_sessao() AND name IS OLD.name AND c_value IS OLD.c_value AND n_value IS OLD.n_value;
END;

-- The role password's verifier (the embedded database is one user's files, so the role step is
-- kept as the ERP has it): PBKDF2-HMAC-SHA256 of the password with a random salt (hex), the
-- stored number of iterations and the derived key (hex). Checked by kavro_set_role.
CREATE TABLE kavro.senha_funcao (
    funcao VARCHAR(30) NOT NULL PRIMARY KEY,
    algoritmo VARCHAR(30) NOT NULL,
    sal VARCHAR(64) NOT NULL,
    iteracoes INTEGER NOT NULL,
    hash VARCHAR(128) NOT NULL
);

-- Closings are an audit trail: a month closed again gets a new version, and rows stay as written.
CREATE TRIGGER kavro_fis.efd_fechamento_sem_alteracao BEFORE UPDATE ON efd_fechamento
BEGIN
    SELECT RAISE(ABORT, 'fechamento registrado não pode ser alterado');
END;

CREATE TRIGGER kavro_fis.efd_fechamento_sem_exclusao BEFORE DELETE ON efd_fechamento
BEGIN
    SELECT RAISE(ABORT, 'fechamento registrado não pode ser excluído');
END;

-- Checks of a month's file are a record too: written once, never changed.
CREATE TRIGGER kavro_fis.efd_conferencia_sem_alteracao BEFORE UPDATE ON efd_conferencia
BEGIN
    SELECT RAISE(ABORT, 'conferência registrada não pode ser alterada');
END;

CREATE TRIGGER kavro_fis.efd_conferencia_sem_exclusao BEFORE DELETE ON efd_conferencia
BEGIN
    SELECT RAISE(ABORT, 'conferência registrada não pode ser excluída');
END;
