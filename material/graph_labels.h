// Captions written over the four chart pictures on the 40 x 25 character
// grid of the 320 x 200 graphics mode. The graph display, the chart drawing
// tools and the course lint all read this one table so that a picture and
// its captions cannot drift apart.
#pragma once
#include <span>
#include <string_view>

namespace zeb::graph_labels {

struct Label {
  int row;     // character row 0-24 (8 pixel rows each)
  int column;  // character column 0-39 (8 pixels each)
  std::string_view text;
};

inline constexpr int kGridRows = 25;
inline constexpr int kGridColumns = 40;
inline constexpr int kCellPixels = 8;

// Written first, followed by the question number ("%s%d").
inline constexpr int kQuestionRow = 1;
inline constexpr int kQuestionColumn = 1;
inline constexpr std::string_view kQuestionHeader = " QUESTION #";

// The prompt under the picture; the tutorial and explanation programs add one
// more blank at its end.
inline constexpr int kPromptRow = 23;
inline constexpr int kPromptColumn = 0;
inline constexpr std::string_view kPrompt = "          <SPACE BAR> CONTINUE";
// Under the prompt, for a chart that also reads as a table: the key that
// shows the table, and on the table the key back to the picture.
inline constexpr int kTableKeyRow = 24;
inline constexpr int kTableKeyColumn = 10;
inline constexpr std::string_view kTableKey = "<T> TABLE";
inline constexpr std::string_view kChartKey = "<T> CHART";

// Written in this order after the question header.
inline constexpr Label kGraph1[] = {
    {3, 8, "15"},
    {7, 8, "10"},
    {9, 12, "X "},
    {12, 8, " 5"},
    {18, 10, "0   4   8  12  16"},
    {3, 14, "WATER INTAKE"},
    {5, 27, "RP310"},
    {10, 27, "R0275"},
    {15, 12, "X = control"},
    {9, 2, "ml of"},
    {10, 2, "water"},
    {20, 10, "Dose per Kg Body Weight"},
};

inline constexpr Label kGraph2[] = {
    {15, 18, "10 20 30 40 50"},
    {4, 11, "1.0"},
    {6, 11, " .8"},
    {8, 11, " .6"},
    {10, 11, " .4"},
    {12, 11, " .2"},
    {9, 1, "ABSORBANCE"},
    {19, 16, "PROTEIN (micrograms)"},
    {8, 30, "GELATIN"},
    {3, 24, "ALBUMIN"},
};

inline constexpr Label kGraph3[] = {
    {5, 5, "1200"},
    {7, 5, "1000"},
    {9, 5, " 800"},
    {10, 6, " 760"},
    {11, 5, " 600"},
    {13, 5, " 400"},
    {15, 5, " 200"},
    {19, 14, "60  70  80  90 100"},
    {20, 14, "[Temperature (C)]"},
    {21, 5, "Vapor Pressure vs. Temperature"},
    {17, 0, "[Pressure"},
    {18, 0, "(torr)]"},
    {9, 34, "(W)"},
    {7, 29, "(B)"},
    {6, 29, "(C)"},
    {5, 29, "(E)"},
    {1, 18, "(E) = Ethyl alcohol"},
    {2, 18, "(C) = Carbon tetra."},
    {3, 18, "(B) = Benzene"},
    {4, 18, "(W) = Water"},
};

inline constexpr Label kGraph4[] = {
    {5, 0, "conductivity"},
    {15, 0, "conductivity"},
    {9, 15, "amount NaCl"},
    {10, 14, "F)"},
    {10, 26, "G)"},
    {18, 15, "amount NaCl"},
    {19, 14, "H)"},
    {19, 26, "J)"},
};

// Graph numbers other than 1-4 get the question header and no labels.
constexpr std::span<const Label> labels_for(int graph) {
  switch (graph) {
    case 1: return kGraph1;
    case 2: return kGraph2;
    case 3: return kGraph3;
    case 4: return kGraph4;
  }
  return {};
}

}  // namespace zeb::graph_labels
