// The figure view and the camera: menu choice 4 (the view, with its pan and
// zoom keys), choice 5 (the camera dialog) and choice 7 (the camera reset).
// The camera is kept by the menu for the whole run and changed here in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "menu/store.h"

namespace eq {

// The world rectangle the screen shows; both edges are included.
struct Camera {
  std::int32_t startx = -320, starty = 240, endx = 319, endy = -239, moveby = 100;
};

// The view's status line for the camera: its corners, and the keys in their
// groups.
Status view_status(const Camera& cam);

// One full picture: clear, the two axes in white, then every stored figure in
// file order, each with its own text, blur and colour. A redraw that takes
// more than half a second shows its progress in the status line meanwhile;
// the status line tells the camera at the end. kept, when given, receives
// the records drawn, in order.
void redraw(Ctx& ctx, const Camera& cam, Store& st, eqns& ss, std::vector<eqns>* kept = nullptr);

// The view's key map: changes the camera for a camera key (or none for Enter)
// and returns true when the key redraws.
bool camera_key(Camera& cam, int code);

// Choice 4. Ends the program when graphics cannot start. Besides the keys,
// the pointer drags the picture, zooms it with the wheel or a pinch, and
// tells in the status line what lies under it.
void figure_view(Ctx& ctx, Camera& cam, Store& st, eqns& ss, char& ch);
// Choice 5: shows the camera and lets the user type a new one.
void camera_dialog(Ctx& ctx, Camera& cam, char& ch);
// Choice 7: back to the start-up camera.
void camera_reset(Ctx& ctx, Camera& cam);

}  // namespace eq
