// The browser page as the back end: console text in the page's terminal
// emulator, keys from it through the terminal's own decoder, the graphics
// screen on a canvas shown over the terminal, and the tone from Web Audio.
// Every wait returns to the browser through Asyncify.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace eq {

std::unique_ptr<Platform> open_web();

// Mounts the page's own storage (IndexedDB) as the current folder, with what
// earlier visits kept in it loaded first.
void open_web_store();

// Tells the page that the program has ended with status.
void web_ended(int status);

}  // namespace eq
