#include "question/chart_screen.h"

#include <cstdio>

#include "material/chart_labels.h"
#include "material/chart_table.h"
#include "material/graph.h"
#include "material/graph_labels.h"
#include "material/whole_file.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::question {
namespace {

using namespace zeb::screen;

// The table's first row on the text screen, under the question header.
constexpr int kTableRow = 3;
constexpr int kTableColumn = 1;

// Read only; the programs never write it.
const material::WholeFile kTableFile{material::kChartTableFileName, "", material::kChartTableFileLimit};

void write_at(int row, int col, std::string_view text) {
  set_cursor(row, col);
  pc::teletype(text);
}

// " QUESTION #n" at the top left, as the chart screen heads its picture.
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

// The graph screen window over the text screen, in the graphics mode.
void open_graph_screen(const GraphOptions& options) {
  show_window(options.window_slot, 1);
  set_bios_video_mode(4);
}

// The picture and its captions; nothing is drawn when the chart file cannot
// be opened.
pc::ReadStatus draw_graph(const char* file_name, int graph, int question_number) {
  if (!material::apply_graph_records(file_name)) return pc::ReadStatus::kCantOpen;
  draw_graph_labels(graph, question_number);
  return pc::ReadStatus::kOk;
}

// Back to the text screen as it was.
void close_graph_screen(const GraphOptions& options) {
  set_bios_video_mode(3);
  clear_window(options.window_slot);
  hide_window(options.window_slot, 0);
}

void write_key_line(std::string_view text) {
  write_at(graph_labels::kTableKeyRow, graph_labels::kTableKeyColumn, text);
}

// The text screen with the table where the picture was.
void draw_table(const std::vector<std::string>& lines, int question_number) {
  set_bios_video_mode(3);
  draw_graph_header(question_number);
  for (std::size_t i = 0; i < lines.size(); ++i)
    put_text_at(kTableRow + static_cast<int>(i), kTableColumn, lines[i].c_str(), pc::attr::kNormal);
}

}  // namespace

pc::ReadStatus LOAD_GRAPH(const char* file_name, int graph, int question_number,
                          const GraphOptions& options) {
  open_graph_screen(options);
  const pc::ReadStatus status = draw_graph(file_name, graph, question_number);
  if (status != pc::ReadStatus::kOk) return status;
  write_graph_prompt(options.extra_blank);
  while (pc::key::ascii(WINDOW_GETCHE(0)) != pc::key::ascii(pc::key::kSpace)) {
  }
  close_graph_screen(options);
  return pc::ReadStatus::kOk;
}

bool read_chart_table(int graph, std::vector<std::string>& lines) {
  lines.clear();
  if (graph < 1 || graph > 4) return false;
  std::string text;
  material::ChartTables tables;
  if (!material::read_small_file(kTableFile, text) || !material::parse_chart_tables(text, tables)) return false;
  lines = std::move(tables.lines[graph]);
  return !lines.empty();
}

void show_chart(int graph, int question_number, const GraphOptions& options) {
  const char* file = material::kGraphFileNames[graph];
  std::vector<std::string> table;
  const bool has_table = read_chart_table(graph, table);
  open_graph_screen(options);
  bool picture = true;
  for (;;) {
    if (picture) {
      // The programs end here when the chart file cannot be read.
      check_read(draw_graph(file, graph, question_number), "LOAD_GRAPH");
    } else {
      draw_table(table, question_number);
    }
    write_graph_prompt(options.extra_blank);
    if (has_table) write_key_line(picture ? graph_labels::kTableKey : graph_labels::kChartKey);
    uint16_t key;
    do {
      key = WINDOW_GETCHE(0);
    } while (pc::key::ascii(key) != pc::key::ascii(pc::key::kSpace) &&
             !(has_table && (pc::key::ascii(key) == 't' || pc::key::ascii(key) == 'T')));
    if (pc::key::ascii(key) == pc::key::ascii(pc::key::kSpace)) break;
    picture = !picture;
    if (picture) set_bios_video_mode(4);
  }
  close_graph_screen(options);
}

}  // namespace zeb::question
