// The charts as tables, for students who cannot read the pictures: each
// chart's series by legend name, read off the chart data at the points its
// source names (or at the series' own points), with the units of its axes.
#pragma once
#include <string>
#include <vector>

#include "tools/course.h"

namespace zeb::course {

// The lines of one chart's table, as the chart screen shows them; a chart
// without a table source gives none.
std::vector<std::string> chart_table_lines(const Chart& chart);
// The compiled file of every chart's table (zebtable.dat); "" when no chart
// of the course has one.
std::string chart_table_file(const Course& course);
// A table that names series its chart lacks, or that does not fit the
// screen, is a problem of the chart source.
void check_chart_tables(const Course& course, std::vector<Diagnostic>& problems);

}  // namespace zeb::course
