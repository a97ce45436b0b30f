#pragma once
#include <QString>

struct Probe;

// The preview's first page of the two listings, for one month and for the whole year: the time from
// the click (statement prepared and opened, the layout run for the screen into a viewer) until
// page 1 is laid out and painted in the viewer, beside the statement alone (opened and every value
// of every row read). The run stops once page 1 is shown, through the layout's progress handler,
// as closing the preview does. Goals: a month on the screen within 2 s; the year's first page
// within its statement's time plus 1 s. Prints a table; true when every goal is met. With `pngDir`
// the pages shown are saved there as PNG files to be looked at.
namespace FirstPage {
bool run(const Probe& probe, double empresa, int year, int repeat, const QString& pngDir);
}
