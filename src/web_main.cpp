// eqplot in a browser page (the browser build, cmake/web.cmake): the menu
// program over the web back end, with the store "eqns.dat" in the page's own
// storage and the rasteriser on this one thread.
#include "graphics/pool.h"
#include "graphics/raster.h"
#include "menu/menu.h"
#include "platform/web/web.h"

int main() {
  eq::open_web_store();
  auto plat = eq::open_web();
  eq::Pool pool(1);
  eq::Ctx ctx(*plat);
  ctx.pool = &pool;
  eq::RasterCache raster;
  ctx.raster = &raster;
  const int status = eq::run_menu(ctx);
  eq::web_ended(status);
  return status;
}
