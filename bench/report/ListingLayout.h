#pragma once

namespace report {
class DataPipeline;
class Report;
} // namespace report

// The grouped analytic listing the benchmark renders: letter landscape, groups month > type >
// invoice (kept together), fourteen columns with five suppressed ones, sums per type and per
// month, a grand total, and a page footer with "page N of M".
class ListingLayout {
public:
    static void build(report::Report& report, report::DataPipeline& pipeline);
};
