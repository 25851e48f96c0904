// The four chart pictures, drawn from the chart source so that axes, ticks
// and curves stand where the display writes its fixed captions, and the title
// picture of the menu.
#pragma once
#include "material/chart_labels.h"
#include "tools/course.h"
#include "tools/picture.h"

namespace zeb::course {

Picture draw_chart(const Chart& chart);
// The picture with the captions the display writes over it; question is the
// number written after " QUESTION #" (0: the header alone).
Picture with_labels(const Picture& picture, int graph, int question);
// The same with a course's own caption table.
Picture with_labels(const Picture& picture, const chart_labels::Table& table, int graph,
                    int question);
Picture draw_logo();

// Vapour pressure in torr from Antoine constants (log10 P = A - B / (C + T)).
double antoine_torr(double a, double b, double c, double celsius);
// pH of VA mL of an acid of CA mol/L after VB mL of a strong base of CB
// mol/L; a pKa of 0 stands for a strong acid.
double titration_ph(double va, double ca, double vb, double cb, double pka);
// Percent saturation at a pressure, from the half-saturation pressure and
// the Hill exponent.
double hill_percent(double pressure, double half, double exponent);

}  // namespace zeb::course
