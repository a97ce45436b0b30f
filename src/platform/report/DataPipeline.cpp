/*
 * Reads a field by name, giving an invalid (null) QVariant for an unknown name.
 */
#include "DataPipeline.h"

namespace report {

QVariant DataPipeline::fieldValue(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

} // namespace report
