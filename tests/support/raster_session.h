// What the picture tests draw with: a console over the script back end with
// graphics open, a pool of worker threads and the cache kept across
// redraws, as the figure view has them.
#pragma once

#include "console/graphics.h"
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "platform/script/script.h"

namespace eq {

struct RasterSession {
  ScriptPlatform p;
  Ctx c{p};
  Pool pool;
  RasterCache raster;
  explicit RasterSession(unsigned threads) : pool(threads) {
    c.pool = &pool;
    c.raster = &raster;
    initgraph(c);
  }
};

}  // namespace eq
