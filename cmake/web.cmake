# The browser build, made with Emscripten by scripts/web (emcmake cmake):
# the same layers as the native build, the web back end in place of the
# others, and the menu program as eqplot.js and eqplot.wasm. Included by the
# root CMakeLists.txt when EMSCRIPTEN is set; the native back ends, eqtool,
# the tests and the benchmarks are not part of it.

# The lane code's vectors become WebAssembly SIMD128 instructions; without
# it they are split into scalar code (for a browser without SIMD128).
option(EQPLOT_WEB_SIMD "Build the lane code for WebAssembly SIMD128" ON)
set(eq_web_simd)
if(EQPLOT_WEB_SIMD)
  set(eq_web_simd -msimd128)
endif()

# compat.h fills in what the C++ library of Debian's Emscripten lacks of
# C++20, for every source of this build.
add_compile_options(${eq_web_simd} -fexceptions
  -include ${CMAKE_SOURCE_DIR}/src/platform/web/compat.h)

# The page writes no PNG files, and the browser build has no libpng.
function(eq_web_drop_png target)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs EXCLUDE REGEX "/graphics/png\\.cpp$")
  set_property(TARGET ${target} PROPERTY SOURCES ${srcs})
endfunction()

# The web back end, which reads keys through the terminal's decoder and
# shrinks the picture for a small screen as the terminal does (those two
# headers of term/ exposed, not the rest), and the program over it.
function(eq_web_program)
  eq_expose(web platform/web platform/web)
  eq_expose(web platform/term/decode.h platform/term/decode.h)
  eq_expose(web platform/term/picture.h platform/term/picture.h)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
  # An object library: persist.cpp's fsync must take the place of the C
  # library's, which a static library's member would not be sure to do.
  add_library(eq_web OBJECT ${srcs} ${CMAKE_SOURCE_DIR}/src/platform/term/decode.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/term/picture.cpp)
  target_include_directories(eq_web PUBLIC ${eq_inc}/web)
  target_link_libraries(eq_web PUBLIC eq_platform eq_graphics)

  add_executable(eqplot ${CMAKE_SOURCE_DIR}/src/web_main.cpp)
  target_link_libraries(eqplot PRIVATE eq_menu eq_web)
  target_compile_definitions(eqplot PRIVATE EQPLOT_VERSION="${PROJECT_VERSION}")
  target_link_options(eqplot PRIVATE
    -fexceptions ${eq_web_simd} -lidbfs.js
    -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sINVOKE_RUN=1)
endfunction()
