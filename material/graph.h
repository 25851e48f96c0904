// Graph files zebs01.g1 - zebs04.g1 and the chart display in mode 4.
#pragma once

namespace zeb::material {

extern const char* const kGraphFileNames[5];  // index 0: blanks

constexpr int kGraphMaxRecords = 16000;

struct GraphOptions {
  int window_slot = 8;         // the graph screen window: 8, or 9 in explanation mode
  bool extra_blank = false;    // tutorial and explanation prompts end in one more blank
};

// Shows the chart until Space; the text screen is then as before.
void LOAD_GRAPH(const char* file_name, int graph, int question_number, const GraphOptions& options);

// The chart file's records into video memory (offsets outside the picture
// are dropped). Returns false when the file cannot be opened.
bool apply_graph_records(const char* file_name);
void draw_graph_labels(int graph, int question_number);
void wait_graph_space(bool extra_blank);

}  // namespace zeb::material
