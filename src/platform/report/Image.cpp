/*
 * Builds a named picture frame that starts empty, stretched and centred.
 */
#include "Image.h"

namespace report {

Image::Image(const QString& name) : Component(name) {}

} // namespace report
