#include "tools/charts.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

#include "material/graph_labels.h"

namespace zeb::course {
namespace {

using Map = std::function<std::pair<int, int>(double, double)>;

int round_px(double v) { return static_cast<int>(std::lround(v)); }

// A two-pixel-thick polyline with a small square at each data point.
void plot(Picture& pic, const Map& map, const std::vector<double>& xy, int colour,
          bool markers) {
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const auto [x, y] = map(xy[i], xy[i + 1]);
    if (markers) pic.fill_rect(x - 1, y - 1, x + 1, y + 1, colour);
    if (i + 3 >= xy.size()) continue;
    const auto [x1, y1] = map(xy[i + 2], xy[i + 3]);
    pic.line(x, y, x1, y1, colour);
    pic.line(x, y + 1, x1, y1 + 1, colour);
  }
}

// The same line in a style: dashed (5 pixels on, 3 off) or dotted (1 on,
// 3 off), counted along the whole line so that dense points keep the
// pattern; markers as plot draws them.
void plot_styled(Picture& pic, const Map& map, const std::vector<double>& xy, int colour,
                 bool markers, const std::string& style) {
  if (style != "dashed" && style != "dotted") return plot(pic, map, xy, colour, markers);
  const int on = style == "dashed" ? 5 : 1;
  int walked = 0;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const auto [x, y] = map(xy[i], xy[i + 1]);
    if (markers) pic.fill_rect(x - 1, y - 1, x + 1, y + 1, colour);
    if (i + 3 >= xy.size()) continue;
    const auto [x1, y1] = map(xy[i + 2], xy[i + 3]);
    const int n = std::max(std::abs(x1 - x), std::abs(y1 - y));
    for (int k = 0; k < n; ++k, ++walked) {
      if (walked % 8 >= on) continue;
      const int px = round_px(x + (x1 - x) * static_cast<double>(k) / n);
      const int py = round_px(y + (y1 - y) * static_cast<double>(k) / n);
      pic.set(px, py, colour);
      pic.set(px, py + 1, colour);
    }
  }
}

void axes(Picture& pic, int x0, int y0, int x1, int y1) {
  pic.line(x0, y0, x0, y1, kWhite);
  pic.line(x0, y1, x1, y1, kWhite);
}

// Where a caption of the fixed table starts, in pixels (left edge, middle).
bool label_anchor(int graph, std::string_view text, int& x, int& y) {
  for (const auto& l : graph_labels::labels_for(graph)) {
    if (l.text != text) continue;
    x = l.column * graph_labels::kCellPixels;
    y = l.row * graph_labels::kCellPixels + 3;
    return true;
  }
  return false;
}

// Graph 1: water intake (ml) against dose (mg per kg). Ticks 0-16 stand under
// the digits of row 18; 5, 10 and 15 ml fall inside the rows of their
// captions (rows 12, 7 and 3).
Picture chart_water(const Chart& chart) {
  Picture pic;
  const Map map = [](double dose, double ml) {
    return std::pair{round_px(84 + 8 * dose), round_px(134 - 7.2 * ml)};
  };
  axes(pic, 84, 18, 216, 134);
  for (int d = 0; d <= 16; d += 4) pic.line(84 + 8 * d, 134, 84 + 8 * d, 137, kWhite);
  for (int v = 5; v <= 15; v += 5) {
    const int y = map(0, v).second;
    pic.line(80, y, 84, y, kWhite);
    pic.dotted_line(86, y, 214, y, kCyan, 4);
  }
  for (const Series& s : chart.series) plot(pic, map, s.values, s.colour, true);
  return pic;
}

// Graph 2: absorbance against micrograms of protein; 0.2 steps 16 pixels
// apart on the caption rows 12 to 4, 10 micrograms every 24 pixels under
// "10 20 30 40 50".
Picture chart_protein(const Chart& chart) {
  Picture pic;
  const Map map = [](double ug, double a) {
    return std::pair{round_px(128 + 2.4 * ug), round_px(116 - 80 * a)};
  };
  axes(pic, 128, 26, 260, 116);
  for (int ug = 10; ug <= 50; ug += 10) {
    const int x = map(ug, 0).first;
    pic.line(x, 116, x, 119, kWhite);
  }
  for (int k = 1; k <= 5; ++k) {
    const int y = map(0, 0.2 * k).second;
    pic.line(124, y, 128, y, kWhite);
    pic.dotted_line(130, y, 258, y, kCyan, 4);
  }
  for (const Series& s : chart.series) plot(pic, map, s.values, s.colour, true);
  return pic;
}

// Graph 3: vapour pressure (torr) against temperature, 60-100 C. The 200-1200
// torr captions sit 16 pixels apart (rows 15 to 5); the 760 torr line is
// dotted across. Each curve is computed from its Antoine constants up to its
// cut-off pressure, and a dotted leader joins its end to its "(X)" caption.
Picture chart_vapour(const Chart& chart) {
  Picture pic;
  const Map map = [](double t, double p) {
    return std::pair{round_px(120 + 3.2 * (t - 60)), round_px(140 - 0.08 * p)};
  };
  axes(pic, 104, 36, 256, 140);
  for (int t = 60; t <= 100; t += 10) {
    const int x = map(t, 0).first;
    pic.line(x, 140, x, 143, kWhite);
  }
  for (int p = 200; p <= 1200; p += 200) {
    const int y = map(60, p).second;
    pic.line(100, y, 104, y, kWhite);
  }
  const int y760 = map(60, 760).second;
  pic.line(100, y760, 104, y760, kWhite);
  pic.dotted_line(106, y760, 254, y760, kWhite, 2);
  for (const Series& s : chart.series) {
    if (s.values.size() < 6) continue;
    const double a = s.values[0], b = s.values[1], c = s.values[2];
    const double t0 = s.values[3], t1 = s.values[4], pmax = s.values[5];
    std::vector<double> xy;
    for (double t = t0; t <= t1 + 1e-9; t += 0.5) {
      const double p = antoine_torr(a, b, c, t);
      if (p > pmax) break;
      xy.push_back(t);
      xy.push_back(p);
    }
    plot(pic, map, xy, s.colour, false);
    int lx = 0, ly = 0;
    if (xy.size() >= 2 && label_anchor(3, "(" + s.name + ")", lx, ly)) {
      const auto [ex, ey] = map(xy[xy.size() - 2], xy.back());
      pic.dotted_line(ex + 2, ey, lx - 2, ly, s.colour, 2);
    }
  }
  return pic;
}

// Graph 4: four small plots, the answer choices F to J of one question. Each
// panel's values run 0-10 on both axes, with a tick every 2 along the bottom
// so that where a curve levels off can be read.
Picture chart_panels(const Chart& chart) {
  Picture pic;
  struct Box {
    char letter;
    int x0, y0, x1, y1;
  };
  static constexpr Box kBoxes[] = {
      {'F', 104, 20, 192, 68}, {'G', 216, 20, 304, 68},
      {'H', 104, 96, 192, 140}, {'J', 216, 96, 304, 140}};
  for (const Box& b : kBoxes) {
    axes(pic, b.x0, b.y0, b.x1, b.y1);
    const Map map = [&b](double x, double y) {
      return std::pair{round_px(b.x0 + 2 + (b.x1 - b.x0 - 6) * x / 10.0),
                       round_px(b.y1 - 2 - (b.y1 - b.y0 - 6) * y / 10.0)};
    };
    for (int t = 2; t <= 10; t += 2) {
      const int x = map(t, 0).first;
      pic.line(x, b.y1, x, b.y1 + 2, kWhite);
    }
    for (const Series& s : chart.series) {
      if (s.name.size() != 1 || s.name[0] != b.letter) continue;
      plot(pic, map, s.values, s.colour, false);
    }
  }
  return pic;
}

// A chart on the axes its source places. Ticks stand outside the axes, so
// the captions beside them never cover a drawn pixel.
Picture chart_framed(const Chart& chart) {
  Picture pic;
  const Frame& f = chart.frame;
  const Map map = [&f](double x, double y) { return std::pair{f.px(x), f.py(y)}; };
  axes(pic, f.left, f.top, f.right, f.bottom);
  for (const double v : f.x_ticks) pic.line(f.px(v), f.bottom, f.px(v), f.bottom + 3, kWhite);
  for (const double v : f.y_ticks) pic.line(f.left - 4, f.py(v), f.left, f.py(v), kWhite);
  for (const auto& [y, colour] : f.levels) pic.dotted_line(f.left + 2, f.py(y), f.right, f.py(y), colour, 4);
  const double lo = std::min(f.y_min, f.y_max), hi = std::max(f.y_min, f.y_max);
  for (const Series& s : chart.series) {
    std::vector<double> xy;
    const double step = (f.x_max - f.x_min) / 800.0;
    if (s.kind == "curve" || s.kind == "line") {
      xy = s.values;
    } else if (s.kind == "hill" && s.values.size() >= 2) {
      for (double x = f.x_min; x <= f.x_max + 1e-9; x += step) {
        xy.push_back(x);
        xy.push_back(hill_percent(x, s.values[0], s.values[1]));
      }
    } else if (s.kind == "titration" && s.values.size() >= 4) {
      for (double x = f.x_min; x <= f.x_max + 1e-9; x += step) {
        xy.push_back(x);
        xy.push_back(titration_ph(s.values[0], s.values[1], x, s.values[2], s.values[3]));
      }
    }
    // Values beyond the axes are cut, not drawn over the captions.
    std::vector<double> kept;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
      if (xy[i + 1] < lo || xy[i + 1] > hi) continue;
      kept.push_back(xy[i]);
      kept.push_back(xy[i + 1]);
    }
    plot_styled(pic, map, kept, s.colour, s.kind == "curve", s.style);
  }
  // A swatch is drawn in the style of the series of its colour.
  for (const Frame::Swatch& w : f.swatches) {
    const int y = 8 * w.row + 3, x = 8 * w.column + 1;
    std::string style = "solid";
    for (const Series& s : chart.series)
      if (s.colour == w.colour) style = s.style;
    if (style == "solid") {
      pic.line(x, y, x + 13, y, w.colour);
      pic.line(x, y + 1, x + 13, y + 1, w.colour);
      continue;
    }
    const Map cell = [](double px, double py) { return std::pair{round_px(px), round_px(py)}; };
    plot_styled(pic, cell, {static_cast<double>(x), static_cast<double>(y), static_cast<double>(x + 14),
                            static_cast<double>(y)},
                w.colour, false, style);
  }
  return pic;
}

void ellipse(Picture& pic, double cx, double cy, double rx, double ry, double angle,
             int colour) {
  for (int k = 0; k < 720; ++k) {
    const double t = k * M_PI / 360.0;
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    pic.set(round_px(cx + ex * std::cos(angle) - ey * std::sin(angle)),
            round_px(cy + ex * std::sin(angle) + ey * std::cos(angle)), colour);
  }
}

}  // namespace

// pH of VA mL of an acid of CA mol/L after VB mL of a strong base of CB
// mol/L, from the charge balance [H+] + [Na+] = [OH-] + [A-] with Kw = 1e-14;
// a pKa of 0 stands for a strong acid.
double titration_ph(double va, double ca, double vb, double cb, double pka) {
  const double v = va + vb, na = cb * vb / v, acid = ca * va / v;
  double lo = -2, hi = 15;
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2, h = std::pow(10.0, -mid);
    const double a = pka <= 0 ? acid : acid * std::pow(10.0, -pka) / (std::pow(10.0, -pka) + h);
    if (h + na - 1e-14 / h - a > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

double hill_percent(double pressure, double half, double exponent) {
  const double r = std::pow(std::max(pressure, 0.0) / half, exponent);
  return 100.0 * r / (1.0 + r);
}

double antoine_torr(double a, double b, double c, double celsius) {
  return std::pow(10.0, a - b / (c + celsius));
}

Picture draw_chart(const Chart& chart) {
  if (chart.frame.set) return chart_framed(chart);
  switch (chart.graph) {
    case 1: return chart_water(chart);
    case 2: return chart_protein(chart);
    case 3: return chart_vapour(chart);
    case 4: return chart_panels(chart);
  }
  return Picture{};
}

Picture with_labels(const Picture& picture, int graph, int question) {
  Picture out = picture;
  std::string header(graph_labels::kQuestionHeader);
  if (question > 0) header += std::to_string(question);
  out.text_cell(graph_labels::kQuestionRow, graph_labels::kQuestionColumn, header, kWhite);
  for (const auto& l : graph_labels::labels_for(graph)) {
    out.text_cell(l.row, l.column, l.text, kWhite);
  }
  out.text_cell(graph_labels::kPromptRow, graph_labels::kPromptColumn, graph_labels::kPrompt,
                kWhite);
  return out;
}

Picture with_labels(const Picture& picture, const chart_labels::Table& table, int graph,
                    int question) {
  Picture out = picture;
  std::string header(graph_labels::kQuestionHeader);
  if (question > 0) header += std::to_string(question);
  out.text_cell(graph_labels::kQuestionRow, graph_labels::kQuestionColumn, header, kWhite);
  for (const auto& c : table.for_graph(graph)) out.text_cell(c.row, c.column, c.view(), kWhite);
  out.text_cell(graph_labels::kPromptRow, graph_labels::kPromptColumn, graph_labels::kPrompt,
                kWhite);
  return out;
}

// The title picture. The display scrolls it up by 8 pixel rows after drawing
// it, so rows 0-7 are never seen and the bottom 8 rows show black: everything
// of the design stands in rows 8-199.
Picture draw_logo() {
  Picture pic;
  // Double frame.
  for (int inset = 0; inset < 2; ++inset) {
    const int m = 4 + inset * 4;
    pic.line(m, 12 + inset * 4, kWidth - 1 - m, 12 + inset * 4, kWhite);
    pic.line(m, 196 - inset * 4, kWidth - 1 - m, 196 - inset * 4, kWhite);
    pic.line(m, 12 + inset * 4, m, 196 - inset * 4, kWhite);
    pic.line(kWidth - 1 - m, 12 + inset * 4, kWidth - 1 - m, 196 - inset * 4, kWhite);
  }
  // "ZEB" in large letters with a drop shadow, "SCIENCE" below it.
  pic.big_text(142, 34, "ZEB", 6, kCyan);
  pic.big_text(140, 32, "ZEB", 6, kMagenta);
  pic.big_text(130, 92, "SCIENCE", 3, kWhite);
  // An atom on the left: three orbits around a nucleus.
  for (int k = 0; k < 3; ++k) ellipse(pic, 70, 76, 46, 14, k * M_PI / 3.0, kCyan);
  pic.fill_rect(66, 72, 74, 80, kMagenta);
  pic.fill_rect(68, 70, 72, 82, kMagenta);
  pic.fill_rect(64, 74, 76, 78, kMagenta);
  for (int k = 0; k < 3; ++k) {
    const double angle = k * M_PI / 3.0;
    const double t = 0.9 + k * 1.7;
    const double ex = 46 * std::cos(t), ey = 14 * std::sin(t);
    const int x = round_px(70 + ex * std::cos(angle) - ey * std::sin(angle));
    const int y = round_px(76 + ex * std::sin(angle) + ey * std::cos(angle));
    pic.fill_rect(x - 2, y - 2, x + 2, y + 2, kWhite);
  }
  pic.big_text(133, 118, "DRILL  AND  PRACTICE", 1, kCyan);
  pic.big_text(121, 132, "QUILLMERE LEARNING PRESS", 1, kWhite);
  // A rising curve on a small grid along the bottom, for the charts.
  pic.line(30, 184, 290, 184, kWhite);
  pic.line(30, 146, 30, 184, kWhite);
  for (int x = 30; x <= 290; x += 26) pic.line(x, 184, x, 187, kWhite);
  for (int x = 31; x < 290; ++x) {
    const double t = (x - 31) / 259.0;
    const int y = round_px(182 - 34 * (1 - std::exp(-3.2 * t)));
    pic.set(x, y, kMagenta);
    pic.set(x, y - 1, kMagenta);
  }
  for (int x = 31; x < 290; x += 3) {
    const double t = (x - 31) / 259.0;
    pic.set(x, round_px(182 - 32 * t * t), kCyan);
  }
  return pic;
}

}  // namespace zeb::course
