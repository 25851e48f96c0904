// The chart screen of the three question programs: the picture of the
// question's chart until Space, and, for a course that has its charts as
// tables, the same chart as a table of its numbers on T (and the picture
// again on T).
#pragma once
#include <string>
#include <vector>

#include "material/graph.h"

namespace zeb::question {

void show_chart(int graph, int question_number, const material::GraphOptions& options);

// The table of one graph from the course directory's table file; false when
// there is none (no file, a damaged one, or no table for the graph).
bool read_chart_table(int graph, std::vector<std::string>& lines);

}  // namespace zeb::question
