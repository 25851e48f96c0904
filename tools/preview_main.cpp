// zeb_preview FILE OUT.png [QUESTION]: renders a chart file with the captions
// the display writes over it, or the title picture as the menu leaves it on
// the screen, as a PNG three times the size.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/charts.h"

using namespace zeb::course;

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: zeb_preview FILE OUT.png [QUESTION]\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return 1;
  }
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  const std::string base = path.substr(path.find_last_of('/') + 1);
  Picture picture;
  if (base.size() >= 3 && base.substr(base.size() - 3) == ".g1") {
    // zebs0N.g1: the graph number is the digit before the dot.
    const int graph = base.size() >= 4 ? base[base.size() - 4] - '0' : 0;
    const int question = argc == 4 ? std::atoi(argv[3]) : 0;
    // A course with its own captions keeps them beside its graph files.
    const std::string dir = path.substr(0, path.size() - base.size());
    zeb::chart_labels::Table own;
    const std::string table = dir + zeb::chart_labels::kFileName;
    if (zeb::chart_labels::load(table.c_str(), own)) {
      picture = with_labels(Picture::from_graph_records(bytes), own, graph, question);
    } else {
      picture = with_labels(Picture::from_graph_records(bytes), graph, question);
    }
  } else if (base.size() >= 4 && base.substr(base.size() - 4) == ".pic") {
    // The display scrolls the screen up one character row after drawing.
    picture = Picture::from_logo_image(bytes).scrolled_up(8);
  } else {
    std::cerr << path << ": not a chart (.g1) or picture (.pic) file\n";
    return 2;
  }
  std::string error;
  if (!write_png(picture, 3, argv[2], error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
