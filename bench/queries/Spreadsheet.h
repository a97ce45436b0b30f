#pragma once

struct Probe;

// A year's listings written to a file as CSV and as a spreadsheet (XLSX), the statement run anew
// for each: wall and CPU time from the statement's opening to the file's last byte, peak memory of
// this process, file size. Goal: the spreadsheet within 1.5 times the CSV's time, under 100 MB.
// Prints a table; true when every goal is met.
namespace Spreadsheet {
bool run(const Probe& probe, double empresa, int year, int repeat);
}
