// What the redraw benchmarks share: the literal walk they are measured
// against, and a redraw as the view draws it.
#pragma once

#include <benchmark/benchmark.h>

#include <span>

#include "graphics/raster.h"
#include "graphics/screen.h"
#include "stock_figures.h"

namespace eq::stock {

// The stock figures over w into s, point by point with the literal
// evaluator on one core.
void literal_redraw(Screen& s, const Window& w);

// Seconds of one literal redraw of the default window, timed once per
// process (the median of three), so that every ratio of a run is to the
// same walk.
double literal_seconds();

// Redraws figs over w on a pool of `threads`, once per iteration of state;
// progress, when given, hears how far each redraw has come. Returns the
// seconds the redraws took in all.
double redraw_loop(benchmark::State& state, const Window& w, std::span<const Figure> figs,
                   unsigned threads, const Progress* progress = nullptr);

}  // namespace eq::stock
