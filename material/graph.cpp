#include "material/graph.h"

#include <cstdio>
#include <string>

#include "material/chart_labels.h"
#include "material/graph_labels.h"
#include "platform/dosfile.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::material {

using namespace zeb::screen;

const char* const kGraphFileNames[5] = {"         ", "zebs01.g1", "zebs02.g1", "zebs03.g1",
                                        "zebs04.g1"};

namespace {

bool inside_picture(unsigned offset) {
  return offset <= 0x1F3F || (offset >= 0x2000 && offset <= 0x3F3F);
}

void write_at(int row, int col, std::string_view text) {
  set_cursor(row, col);
  pc::teletype(text);
}

}  // namespace

bool apply_graph_records(const char* file_name) {
  std::FILE* f = pc::open_regular_file(file_name);
  if (!f) return false;
  uint8_t* video = pc::memory(pc::kSegmentColour);
  for (int i = 0; i < kGraphMaxRecords; ++i) {
    int lo = std::fgetc(f);
    if (lo == EOF) break;
    int hi = std::fgetc(f);
    if (hi == EOF) break;
    int value = std::fgetc(f);  // a missing value byte stores EOF's low byte, FFh
    unsigned offset = static_cast<unsigned>(lo | (hi << 8));
    if (!inside_picture(offset)) continue;
    video[offset] = static_cast<uint8_t>(value & 0xFF);
  }
  std::fclose(f);
  return true;
}

void draw_graph_header(int question_number) {
  char header[32];
  std::snprintf(header, sizeof header, "%s%d", graph_labels::kQuestionHeader.data(), question_number);
  write_at(graph_labels::kQuestionRow, graph_labels::kQuestionColumn, header);
}

void draw_graph_labels(int graph, int question_number) {
  draw_graph_header(question_number);
  // A course that brings its own captions gets them; any other keeps the
  // built-in ones of the first test.
  chart_labels::Table own;
  if (chart_labels::load(chart_labels::kFileName, own)) {
    for (const chart_labels::Caption& c : own.for_graph(graph)) write_at(c.row, c.column, c.view());
    return;
  }
  for (const graph_labels::Label& label : graph_labels::labels_for(graph))
    write_at(label.row, label.column, label.text);
}

void write_graph_prompt(bool extra_blank) {
  std::string prompt(graph_labels::kPrompt);
  if (extra_blank) prompt += ' ';
  write_at(graph_labels::kPromptRow, graph_labels::kPromptColumn, prompt);
}

void wait_graph_space(bool extra_blank) {
  write_graph_prompt(extra_blank);
  while (pc::key::ascii(WINDOW_GETCHE(0)) != pc::key::ascii(pc::key::kSpace)) {
  }
}

void open_graph_screen(const GraphOptions& options) {
  show_window(options.window_slot, 1);
  set_bios_video_mode(4);
}

pc::ReadStatus draw_graph(const char* file_name, int graph, int question_number) {
  if (!apply_graph_records(file_name)) return pc::ReadStatus::kCantOpen;
  draw_graph_labels(graph, question_number);
  return pc::ReadStatus::kOk;
}

void close_graph_screen(const GraphOptions& options) {
  set_bios_video_mode(3);
  clear_window(options.window_slot);
  hide_window(options.window_slot, 0);
}

pc::ReadStatus LOAD_GRAPH(const char* file_name, int graph, int question_number,
                          const GraphOptions& options) {
  open_graph_screen(options);
  const pc::ReadStatus status = draw_graph(file_name, graph, question_number);
  if (status != pc::ReadStatus::kOk) return status;
  wait_graph_space(options.extra_blank);
  close_graph_screen(options);
  return pc::ReadStatus::kOk;
}

}  // namespace zeb::material
