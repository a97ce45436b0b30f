#pragma once
#include <QString>

// A month's EFD ICMS/IPI file of about `megabytes` MB as an ERP exports it: block 0 with
// participants and items (some descriptions with ISO-8859-1 accents), block C mostly C100 with its
// C170 and C190 lines, block E with the month's E110, another reversal's E111 and the E116 that
// pays fields 13 + 15, every counter right. March 2025 of 11.222.333/0001-81 (SP), the
// establishment of the bench's export. Returns the lines written; throws std::runtime_error.
qint64 gerarEfd(const QString& caminho, qint64 megabytes);
