// Stores of random equations of five kinds (conics, remainders, cubics,
// divisions, random trees of the whole grammar), eight figures each like the
// stock store, made from one fixed seed a kind, so that every run of the
// benchmarks draws the same ones.
#pragma once

#include <string>
#include <vector>

#include "graphics/raster.h"

namespace eq::stock {

enum class Kind { conics, remainders, cubics, divisions, trees };
inline constexpr Kind kinds[] = {Kind::conics, Kind::remainders, Kind::cubics, Kind::divisions,
                                 Kind::trees};

const char* kind_name(Kind k);

// A store's texts with their blurs and colours; figs points into texts.
struct RandomStore {
  std::vector<std::string> texts;
  std::vector<Figure> figs;  // the two axes first, as every redraw draws them
};

// The store of kind k, made once and kept for the process.
const RandomStore& random_store(Kind k);

}  // namespace eq::stock
