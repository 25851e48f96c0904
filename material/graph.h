// Graph files zebs01.g1 - zebs04.g1 and the chart display in mode 4.
#pragma once

#include "platform/dosfile.h"

namespace zeb::material {

extern const char* const kGraphFileNames[5];  // index 0: blanks

constexpr int kGraphMaxRecords = 16000;

struct GraphOptions {
  int window_slot = 8;         // the graph screen window: 8, or 9 in explanation mode
  bool extra_blank = false;    // tutorial and explanation prompts end in one more blank
};

// Shows the chart until Space; the text screen is then as before. When the
// chart file cannot be opened the graph screen stays up without a picture
// and the status says so: the program ends there.
[[nodiscard]] pc::ReadStatus LOAD_GRAPH(const char* file_name, int graph, int question_number,
                                       const GraphOptions& options);

// The steps of LOAD_GRAPH, for a chart screen that answers keys of its
// own: the graph screen window over the text screen and the graphics mode;
// the picture and its captions (nothing is drawn when the chart file cannot
// be opened); the prompt; and back to the text screen as it was.
void open_graph_screen(const GraphOptions& options);
[[nodiscard]] pc::ReadStatus draw_graph(const char* file_name, int graph, int question_number);
void write_graph_prompt(bool extra_blank);
void close_graph_screen(const GraphOptions& options);

// The chart file's records into video memory (offsets outside the picture
// are dropped). Returns false when the file cannot be opened.
bool apply_graph_records(const char* file_name);
void draw_graph_labels(int graph, int question_number);
// " QUESTION #n" at the top left, as the chart screen heads its picture.
void draw_graph_header(int question_number);
void wait_graph_space(bool extra_blank);

}  // namespace zeb::material
