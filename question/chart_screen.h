// The chart screen of the three question programs: the picture of the
// question's chart in mode 4 until Space, and, for a course that has its
// charts as tables, the same chart as a table of its numbers on T (and the
// picture again on T).
#pragma once
#include <string>
#include <vector>

#include "platform/dosfile.h"

namespace zeb::question {

struct GraphOptions {
  int window_slot = 8;         // the graph screen window: 8, or 9 in explanation mode
  bool extra_blank = false;    // tutorial and explanation prompts end in one more blank
};

void show_chart(int graph, int question_number, const GraphOptions& options);

// The picture alone until Space; the text screen is then as before. When
// the chart file cannot be opened the graph screen stays up without a
// picture and the status says so: the program ends there.
[[nodiscard]] pc::ReadStatus LOAD_GRAPH(const char* file_name, int graph, int question_number,
                                       const GraphOptions& options);

// The table of one graph from the course directory's table file; false when
// there is none (no file, a damaged one, or no table for the graph).
bool read_chart_table(int graph, std::vector<std::string>& lines);

}  // namespace zeb::question
