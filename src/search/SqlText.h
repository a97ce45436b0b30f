#pragma once
#include <QString>

// Spelling of SQL text that the search dialogs build. User text enters statements only through
// these: as a string literal or as a quoted name, never as words of the statement.
namespace search {

// Removes every character up to and including the blank from both ends (tabs and line breaks too).
QString trimBlanks(const QString& text);

// A name as a double-quoted identifier, double quotes inside it doubled.
QString quotedIdentifier(const QString& name);

// Text as a string literal: enclosed in single quotes, single quotes inside it doubled.
QString stringLiteral(const QString& text);

// Where a statement's own WHERE and ORDER BY clauses start: the first occurrence of each as a whole
// word (ORDER and BY with blanks between) at the statement's outer level, that is outside quoted
// names, string literals, comments and parentheses. Offsets are 0-based; -1 when absent.
struct ClauseKeywords {
    qsizetype where = -1;
    qsizetype whereEnd = -1; // just after the keyword
    qsizetype orderBy = -1;
    qsizetype orderByEnd = -1;
};
ClauseKeywords findClauseKeywords(const QString& statement);

} // namespace search
