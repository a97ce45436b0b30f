#pragma once
#include <QString>

struct Probe;

// The preview's first page of the two listings, for one month and for the whole year: the time from
// the click (statement prepared and opened, the layout run for the screen into a viewer) until
// page 1 is laid out and painted in the viewer, beside the statement alone (opened and every value
// of every row read) and the same rows read in the parts a run reads them (a year's listing month
// by month; on PostgreSQL January, then the year). The run stops once page 1 is shown, through the
// layout's progress handler, as closing the preview does. Goals: a month's page 1 within 0.5 s, the
// year's within 1 s. Prints a table; true when every goal is met. With `pngDir` the pages shown
// are saved there as PNG files to be looked at.
namespace FirstPage {
bool run(const Probe& probe, double empresa, int year, int repeat, const QString& pngDir);
}
