// The store's writes reach the page's IndexedDB before they are reported
// done: in the web build fsync, which the store calls after every change
// (and on the folder after a rename), writes the whole in-memory file system
// through to IndexedDB and waits until that is finished.
#include <emscripten.h>

// clang-format off
EM_ASYNC_JS(int, js_persist, (int fd), {
  return await eqweb.persist(FS, fd);
});
// clang-format on

// Stands in for the C library's fsync, which in the browser only flushes to
// memory.
extern "C" int fsync(int fd) {
  return js_persist(fd);
}
