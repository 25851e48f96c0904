#include "question/chart_screen.h"

#include "material/chart_table.h"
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

void write_key_line(std::string_view text) {
  set_cursor(graph_labels::kTableKeyRow, graph_labels::kTableKeyColumn);
  pc::teletype(text);
}

// The text screen with the table where the picture was.
void draw_table(const std::vector<std::string>& lines, int question_number) {
  set_bios_video_mode(3);
  material::draw_graph_header(question_number);
  for (std::size_t i = 0; i < lines.size(); ++i)
    put_text_at(kTableRow + static_cast<int>(i), kTableColumn, lines[i].c_str(), pc::attr::kNormal);
}

}  // namespace

bool read_chart_table(int graph, std::vector<std::string>& lines) {
  lines.clear();
  if (graph < 1 || graph > 4) return false;
  std::string text;
  material::ChartTables tables;
  if (!material::read_small_file(kTableFile, text) || !material::parse_chart_tables(text, tables)) return false;
  lines = std::move(tables.lines[graph]);
  return !lines.empty();
}

void show_chart(int graph, int question_number, const material::GraphOptions& options) {
  const char* file = material::kGraphFileNames[graph];
  std::vector<std::string> table;
  const bool has_table = read_chart_table(graph, table);
  material::open_graph_screen(options);
  bool picture = true;
  for (;;) {
    if (picture) {
      // The programs end here when the chart file cannot be read.
      check_read(material::draw_graph(file, graph, question_number), "LOAD_GRAPH");
    } else {
      draw_table(table, question_number);
    }
    material::write_graph_prompt(options.extra_blank);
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
  material::close_graph_screen(options);
}

}  // namespace zeb::question
