/*
 * Hands the name and field to DBText; stretch stays on until turned off.
 */
#include "DBMemo.h"

namespace report {

DBMemo::DBMemo(const QString& name, const QString& field) : DBText(name, field) {}

} // namespace report
