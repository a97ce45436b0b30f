-- Rows every installation starts with.

INSERT INTO kavro.dual (dummy) VALUES ('X');

INSERT INTO kavro.relogio_servidor (deslocamento_segundos) VALUES (0);

-- Wording of server errors for the user. The first rule, by ordem, whose pattern matches the
-- cleaned message (case ignored) gives the text; \1 to \9 in the text stand for the pattern's
-- groups. Patterns keep to what both regular-expression engines read alike: literals,
-- . * + ? [] [^] () | and character ranges; no \b, no look-around.
-- Messages tagged CTB_ONLINE have no rule on purpose: the error window routes them to the
-- inconsistency list and needs the tag intact.
INSERT INTO kavro.mensagem_erro_regra (ordem, padrao, mensagem, descricao) VALUES
 (10, 'ORA-01979', 'Senha inválida para a função de acesso do banco de dados. Verifique a senha configurada para o módulo.', 'senha da função errada'),
 (15, 'ORA-01924[^'']*''([^'']+)''', 'A função de acesso \1 não foi concedida a este usuário do banco de dados. Peça ao administrador que conceda a função ao usuário.', 'função não concedida'),
 (20, 'ORA-01919[^'']*''([^'']+)''', 'A função de acesso \1 não existe no banco de dados.', 'função desconhecida'),
 (30, 'duplicate key value violates unique constraint "([^"]+)"', 'Registro duplicado: já existe um registro com a mesma chave (\1).', 'chave única, servidor'),
 (31, 'UNIQUE constraint failed: ([^ ]+)', 'Registro duplicado: já existe um registro com a mesma chave (\1).', 'chave única, embutido'),
 (32, 'ORA-00001[^(]*\(([^)]+)\)', 'Registro duplicado: já existe um registro com a mesma chave (\1).', 'chave única, formato ORA'),
 (40, 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"', 'O registro não pode ser excluído nem alterado: existem registros dependentes em \3.', 'registro com dependentes, servidor'),
 (41, 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"', 'Referência inválida: o registro relacionado não existe (\2).', 'referência inexistente, servidor'),
 (42, 'FOREIGN KEY constraint failed', 'Referência inválida: o registro relacionado não existe ou há registros dependentes.', 'chave estrangeira, embutido'),
 (43, 'ORA-02291', 'Referência inválida: o registro relacionado não existe.', 'referência inexistente, formato ORA'),
 (44, 'ORA-02292', 'O registro não pode ser excluído nem alterado: existem registros dependentes.', 'registro com dependentes, formato ORA'),
 (50, 'null value in column "([^"]+)"', 'O campo \1 é de preenchimento obrigatório.', 'campo obrigatório, servidor'),
 (51, 'NOT NULL constraint failed: ([^ ]+)', 'O campo \1 é de preenchimento obrigatório.', 'campo obrigatório, embutido'),
 (52, 'ORA-01400[^(]*\(([^)]+)\)', 'O campo \1 é de preenchimento obrigatório.', 'campo obrigatório, formato ORA'),
 (55, 'column "([^"]+)"( of relation "([^"]+)")? does not exist', 'A coluna \1 não existe no banco de dados.', 'coluna inexistente, servidor'),
 (56, 'no such column: ([^ ]+)', 'A coluna \1 não existe no banco de dados.', 'coluna inexistente, embutido'),
 (57, 'table ([^ ]+) has no column named ([^ ]+)', 'A coluna \2 não existe no banco de dados.', 'coluna inexistente na gravação, embutido'),
 (60, 'relation "([^"]+)" does not exist', 'O objeto \1 não existe no banco de dados ou o usuário não tem acesso a ele.', 'tabela ou visão inexistente, servidor'),
 (61, 'no such table: ([^ ]+)', 'O objeto \1 não existe no banco de dados ou o usuário não tem acesso a ele.', 'tabela ou visão inexistente, embutido'),
 (62, 'ORA-00942', 'Tabela ou visão inexistente no banco de dados.', 'tabela ou visão inexistente, formato ORA'),
 (63, 'function ([^ (]+)\([^)]*\) does not exist', 'A rotina \1 não existe no banco de dados.', 'rotina inexistente, servidor'),
 (64, 'no such function: ([^ ]+)', 'A rotina \1 não existe no banco de dados.', 'rotina inexistente, embutido'),
 (70, 'permission denied for (table|schema|function|sequence|view|relation|database) ([^ ]+)', 'Usuário sem permissão de acesso a \2.', 'privilégio insuficiente, servidor'),
 (71, 'ORA-01031', 'Usuário sem privilégios suficientes para esta operação.', 'privilégio insuficiente, formato ORA'),
 (72, 'not authorized', 'Usuário sem privilégios suficientes para esta operação.', 'privilégio insuficiente, embutido'),
 (80, 'ORA-01722', 'Número inválido.', 'número inválido, formato ORA'),
 (81, 'invalid input syntax for type (numeric|integer|bigint|smallint|double precision|real)', 'Número inválido.', 'número inválido, servidor'),
 (82, 'ORA-018(61|43|47)', 'Data inválida para o formato esperado (DD/MM/AAAA).', 'data inválida, formato ORA'),
 (83, 'invalid input syntax for type (date|timestamp)|date/time field value out of range', 'Data inválida para o formato esperado (DD/MM/AAAA).', 'data inválida, servidor'),
 (84, 'value too long for type character varying\(([0-9]+)\)', 'O texto informado excede o tamanho máximo de \1 caracteres.', 'texto longo demais, servidor'),
 (90, 'database is locked', 'O banco de dados está ocupado por outra operação. Tente novamente em instantes.', 'banco ocupado, embutido'),
 (91, 'deadlock detected|could not serialize access', 'Conflito de acesso simultâneo aos dados. Repita a operação.', 'conflito de concorrência, servidor'),
 (92, 'server closed the connection unexpectedly|no connection to the server|could not connect to server|connection to server .* failed', 'Não foi possível comunicar com o servidor de banco de dados.', 'conexão perdida, servidor');
