#include "tools/chart_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

#include "material/chart_table.h"
#include "tools/charts.h"
#include "tools/text.h"

namespace zeb::course {
namespace {

std::string number(double v, int decimals) {
  // No "-0" for a value that rounds to zero.
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string legend_of(const TableSource& t, const Series& s) {
  for (const auto& [series, name] : t.legends)
    if (series == s.name) return name;
  return s.name;
}

// The unit in the last parentheses of an axis name: "Water (ml)" gives "ml".
std::string unit_of(const std::string& axis) {
  if (axis.empty() || axis.back() != ')') return "";
  const size_t open = axis.rfind('(');
  return open == std::string::npos ? "" : axis.substr(open + 1, axis.size() - open - 2);
}

// The picture cuts what lies beyond its axes; so does the table.
bool on_chart(const Chart& c, double y) {
  if (!c.frame.set) return true;
  const double lo = std::min(c.frame.y_min, c.frame.y_max), hi = std::max(c.frame.y_min, c.frame.y_max);
  return y >= lo - 1e-9 && y <= hi + 1e-9;
}

// The series' value at x as the picture draws it: straight lines between a
// curve's or a panel's points, the formula of the others. None where the
// series has no point on the chart.
std::optional<double> value_at(const Chart& c, const Series& s, double x) {
  const std::vector<double>& v = s.values;
  std::optional<double> y;
  if (c.frame.set && (x < std::min(c.frame.x_min, c.frame.x_max) - 1e-9 ||
                      x > std::max(c.frame.x_min, c.frame.x_max) + 1e-9))
    return y;
  if (s.kind == "curve" || s.kind == "panel") {
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      if (std::fabs(v[i] - x) < 1e-9) {
        y = v[i + 1];
        break;
      }
      if (i + 3 < v.size() && v[i] < x && x < v[i + 2]) {
        y = v[i + 1] + (v[i + 3] - v[i + 1]) * (x - v[i]) / (v[i + 2] - v[i]);
        break;
      }
    }
  } else if (s.kind == "antoine" && v.size() >= 6) {
    const double p = antoine_torr(v[0], v[1], v[2], x);
    if (x >= v[3] - 1e-9 && x <= v[4] + 1e-9 && p <= v[5]) y = p;
  } else if (s.kind == "hill" && v.size() >= 2) {
    y = hill_percent(x, v[0], v[1]);
  } else if (s.kind == "titration" && v.size() >= 4) {
    y = titration_ph(v[0], v[1], x, v[2], v[3]);
  }
  if (y && !on_chart(c, *y)) return std::nullopt;
  return y;
}

// Columns laid out with their values right-aligned under the header.
std::vector<std::string> columns(const std::vector<std::vector<std::string>>& cells) {
  std::vector<size_t> width;
  for (const auto& row : cells)
    for (size_t k = 0; k < row.size(); ++k) {
      if (width.size() <= k) width.push_back(0);
      width[k] = std::max(width[k], row[k].size());
    }
  std::vector<std::string> out;
  for (const auto& row : cells) {
    std::string line = " ";
    for (size_t k = 0; k < row.size(); ++k) {
      // The PC's vertical line between columns, as the passages' tables have.
      if (k > 0) line += " \xB3 ";
      line += std::string(width[k] - row[k].size(), ' ') + row[k];
    }
    out.push_back(line);
  }
  return out;
}

// Words wrapped to the table's width.
void wrapped(const std::string& text, std::vector<std::string>& out) {
  std::string line, w;
  std::istringstream words(text);
  while (words >> w) {
    if (!line.empty() && line.size() + 1 + w.size() > material::kChartTableWidth - 1) {
      out.push_back(" " + line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  if (!line.empty()) out.push_back(" " + line);
}

std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += k + 1 == names.size() ? " and " : ", ";
    out += names[k];
  }
  return out;
}

}  // namespace

std::vector<std::string> chart_table_lines(const Chart& chart) {
  const TableSource& t = chart.table;
  if (!t.set) return {};
  std::vector<std::string> out;
  std::vector<const Series*> grid, lines;
  for (const Series& s : chart.series) (s.kind == "line" ? lines : grid).push_back(&s);
  std::vector<std::string> names;
  for (const Series* s : grid) names.push_back(legend_of(t, *s));
  for (const Series* s : lines) names.push_back(legend_of(t, *s));
  out.push_back(" " + t.title);
  wrapped(t.y_name + " against " + t.x_name + (names.size() > 1 ? ", for " : ", ") + listed(names) + ".", out);
  const std::string unit = unit_of(t.y_name);
  if (!grid.empty()) {
    std::vector<double> xs = t.at;
    if (xs.empty()) {
      std::set<double> own;
      for (const Series* s : grid)
        for (size_t i = 0; i + 1 < s->values.size(); i += 2) own.insert(s->values[i]);
      xs.assign(own.begin(), own.end());
    }
    std::vector<std::vector<std::string>> cells{{t.x_name}};
    for (const Series* s : grid) cells[0].push_back(legend_of(t, *s) + (unit.empty() ? "" : " (" + unit + ")"));
    for (double x : xs) {
      std::vector<std::string> row{number(x, t.x_decimals)};
      for (const Series* s : grid) {
        const auto y = value_at(chart, *s, x);
        row.push_back(y ? number(*y, t.y_decimals) : "none");
      }
      cells.push_back(row);
    }
    // The unit beside each series' name when the table is wide enough;
    // the line above names it in any case.
    std::vector<std::string> laid = columns(cells);
    if (laid[0].size() > material::kChartTableWidth) {
      for (size_t k = 0; k < grid.size(); ++k) cells[0][k + 1] = legend_of(t, *grid[k]);
      laid = columns(cells);
    }
    out.emplace_back();
    for (std::string& l : laid) out.push_back(l);
  }
  for (const Series* s : lines) {
    std::vector<std::vector<std::string>> cells{{t.x_name, t.y_name}};
    for (size_t i = 0; i + 1 < s->values.size(); i += 2)
      cells.push_back({number(s->values[i], t.x_decimals), number(s->values[i + 1], t.y_decimals)});
    out.emplace_back();
    if (grid.size() + lines.size() > 1) out.push_back(" " + legend_of(t, *s) + ":");
    for (std::string& l : columns(cells)) out.push_back(l);
  }
  if (!t.notes.empty()) out.emplace_back();
  for (const std::string& n : t.notes) wrapped(n, out);
  return out;
}

std::string chart_table_file(const Course& course) {
  std::vector<std::string> lines{"ZEB SCIENCE CHART TABLES 1"};
  for (const Chart& c : course.charts) {
    const auto table = chart_table_lines(c);
    if (table.empty()) continue;
    lines.push_back(":: graph " + std::to_string(c.graph));
    lines.insert(lines.end(), table.begin(), table.end());
  }
  if (lines.size() == 1) return "";
  lines.push_back("end");
  return join_dos_lines(lines);
}

void check_chart_tables(const Course& course, std::vector<Diagnostic>& problems) {
  for (const Chart& c : course.charts) {
    const TableSource& t = c.table;
    if (!t.set) continue;
    if (t.title.empty() || t.x_name.empty() || t.y_name.empty())
      problems.push_back({c.file, t.line, "a chart's table needs its table, xaxis and yaxis lines"});
    for (const auto& [series, name] : t.legends) {
      const bool known = std::any_of(c.series.begin(), c.series.end(),
                                     [&](const Series& s) { return s.name == series; });
      if (!known) problems.push_back({c.file, t.line, "legend of \"" + series + "\": the chart has no such series"});
    }
    const auto lines = chart_table_lines(c);
    if (lines.size() > material::kChartTableLines)
      problems.push_back({c.file, t.line, "the table of graph " + std::to_string(c.graph) + " has " +
                                              std::to_string(lines.size()) + " lines; at most " +
                                              std::to_string(material::kChartTableLines) + " fit"});
    for (const std::string& l : lines)
      if (l.size() > material::kChartTableWidth)
        problems.push_back({c.file, t.line, "a line of the table of graph " + std::to_string(c.graph) +
                                                " is wider than " + std::to_string(material::kChartTableWidth) +
                                                ": \"" + l + "\""});
  }
  if (course.charts.empty()) return;
  material::ChartTables parsed;
  const std::string file = chart_table_file(course);
  if (!file.empty() && !material::parse_chart_tables(file, parsed))
    problems.push_back({"course", 0, "the compiled chart tables would not read"});
}

}  // namespace zeb::course
