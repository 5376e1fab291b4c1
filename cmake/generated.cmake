# The sources made at build time: the 8 x 16 console font, taken from Debian's
# console-data (GPL-2.0, see LICENSE), unpacked with gzip and turned into a C++
# array by this same file run as a CMake script. Included by the root
# CMakeLists.txt, it sets eq_generated_src.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: EQ_GZ is the packed PSF1 font, EQ_OUT the .cpp to write.
  set(eq_psf "${EQ_OUT}.psf")
  execute_process(COMMAND "${EQ_GZIP}" -dc "${EQ_GZ}" OUTPUT_FILE "${eq_psf}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EQ_GZ}: gzip failed (${rc})")
  endif()
  file(READ "${eq_psf}" psf HEX)
  file(REMOVE "${eq_psf}")
  string(LENGTH "${psf}" hex_len)
  string(SUBSTRING "${psf}" 0 4 magic)
  string(SUBSTRING "${psf}" 6 2 charsize)
  if(NOT magic STREQUAL "3604" OR NOT charsize STREQUAL "10" OR hex_len LESS 8200)
    message(FATAL_ERROR "${EQ_GZ}: not a PSF1 font of 8 x 16 glyphs")
  endif()
  # The first 256 glyphs, 16 bytes each, follow the 4-byte header; they are in
  # code page 437 order.
  string(SUBSTRING "${psf}" 8 8192 glyphs)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
  string(REPEAT "0x..," 16 glyph_row)  # one glyph a line
  string(REGEX REPLACE "(${glyph_row})" "\\1\n" bytes "${bytes}")
  file(WRITE "${EQ_OUT}.tmp"
    "// Generated at build time from default8x16.psf of Debian's console-data\n"
    "// (GPL-2.0). The 256 glyphs of code page 437, 16 rows of 8 pixels each,\n"
    "// the leftmost pixel in the top bit.\n"
    "#include \"graphics/font.h\"\n\n"
    "namespace eq {\n"
    "const std::array<std::uint8_t, 4096> console_font = {\n${bytes}};\n"
    "}  // namespace eq\n")
  file(COPY_FILE "${EQ_OUT}.tmp" "${EQ_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${EQ_OUT}.tmp")
  return()
endif()

set(eq_font_gz /usr/share/consolefonts/default8x16.psf.gz)
if(NOT EXISTS ${eq_font_gz})
  message(FATAL_ERROR "${eq_font_gz} is missing: install the console-data package (scripts/setup)")
endif()
# CMake's own archive reader takes no bare .gz stream, so gzip unpacks it.
find_program(EQ_GZIP gzip REQUIRED)

set(eq_gen_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${eq_gen_dir})
add_custom_command(
  OUTPUT ${eq_gen_dir}/console_font.cpp
  COMMAND ${CMAKE_COMMAND} -DEQ_GZIP=${EQ_GZIP} -DEQ_GZ=${eq_font_gz}
          -DEQ_OUT=${eq_gen_dir}/console_font.cpp -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${eq_font_gz} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the console font"
  VERBATIM)
set(eq_generated_src ${eq_gen_dir}/console_font.cpp)
