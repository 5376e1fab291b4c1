// Support for the presentation tests; see screens.h.
#include "support/screens.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/term/picture.h"
#include "support/run_program.h"

namespace eq::test {

// Builds a screen whose details are easy to lose or shift in scaling: lines one pixel wide, lone
// pixels, solid blocks and text. Colours are drawn in the order 1 to 15, so a later one covers an
// earlier one where they cross; the column of colour 13 at x = 417, for example, runs over the
// block of colour 1 at x = 414 to 427.
Screen known_picture() {
  Screen s;
  for (int c = 1; c < 16; ++c) {
    for (int x = 0; x < Screen::width; ++x) put_pixel(s, x, 100 + c * 7, c);   // rows
    for (int y = 0; y < Screen::height; ++y) put_pixel(s, 300 + c * 9, y, c);  // columns
    for (int i = 0; i < 120; ++i) put_pixel(s, 20 + c * 3 + i, 300 + i, c);    // diagonals
    put_pixel(s, 5 + c * 11, 470, c);                                          // lone pixels
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 14; ++x) put_pixel(s, 400 + c * 14 + x, 20 + y, c);  // blocks
  }
  // Each corner has its own colour, so a picture that is cropped, shifted or mirrored shows at its
  // edges.
  put_pixel(s, 0, 0, 15);  // the corners
  put_pixel(s, 639, 0, 14);
  put_pixel(s, 0, 479, 13);
  put_pixel(s, 639, 479, 12);
  s.cx = 0;
  s.cy = 2;
  draw_text(s, "Hello \x02\x12\x1d\xb0\xb1\xb2");
  return s;
}

// Plain nearest-pixel scaling, rounding down: at w = 1280, shown x = 3 takes screen x = 3 * 640 /
// 1280 = 1. When shrinking it skips screen pixels, so a thin line can vanish, which
// check_resampled does not accept.
std::vector<std::uint8_t> scaled_codes(const Screen& s, int w, int h) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.push_back(s.px[static_cast<std::size_t>(y * Screen::height / h) * Screen::width +
                         static_cast<std::size_t>(x * Screen::width / w)]);
  return out;
}

namespace {

// The screen pixels [lo, hi) that shown pixel i of n covers along a side of
// len screen pixels.
void cover(int i, int n, int len, int& lo, int& hi) {
  // When shrinking, neighbouring ranges meet without a gap or overlap, because the end of i is the
  // start of i + 1. With len = 640 and n = 400, pixels 0, 1 and 2 cover [0, 1), [1, 3) and [3, 4).
  // When n is at least len, each shown pixel covers exactly one screen pixel.
  lo = i * len / n;
  hi = n >= len ? lo + 1 : (i + 1) * len / n;
}

}  // namespace

// Checks a resampled picture by rule, not against one expected result: where several colours meet
// in a shown pixel, any of the lit ones is accepted. The result counts failed checks, not distinct
// pixels, since a lost pixel can fail both passes below.
int check_resampled(const Screen& s, const std::vector<std::uint8_t>& codes, int w, int h) {
  int wrong = 0;
  auto fault = [&wrong](const std::string& what) {
    // Only the first five faults are printed, but all of them are counted.
    if (++wrong <= 5) ADD_FAILURE() << what;
  };
  // Which shown column (row) holds each screen column (row) when it shrinks.
  std::vector<int> col_of(Screen::width, -1), row_of(Screen::height, -1);
  for (int i = 0; i < w; ++i) {
    int lo, hi;
    cover(i, w, Screen::width, lo, hi);
    // The map is filled only when this side shrinks; otherwise it stays at -1, and the pass that
    // reads it is skipped.
    for (int x = lo; x < hi && w < Screen::width; ++x) col_of[static_cast<std::size_t>(x)] = i;
  }
  for (int j = 0; j < h; ++j) {
    int lo, hi;
    cover(j, h, Screen::height, lo, hi);
    for (int y = lo; y < hi && h < Screen::height; ++y) row_of[static_cast<std::size_t>(y)] = j;
  }
  auto shown = [&](int x, int y) {
    return codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)];
  };
  // This pass starts from the screen, so its message names the lit pixel that disappeared. It
  // needs both maps, hence both sides must be smaller than the screen.
  if (w < Screen::width && h < Screen::height)
    for (int y = 0; y < Screen::height; ++y)
      for (int x = 0; x < Screen::width; ++x)
        if (s.px[static_cast<std::size_t>(y * Screen::width + x)] != 0 &&
            shown(col_of[static_cast<std::size_t>(x)], row_of[static_cast<std::size_t>(y)]) == 0)
          fault("lit screen pixel " + std::to_string(x) + "," + std::to_string(y) + " is lost at " +
                std::to_string(col_of[static_cast<std::size_t>(x)]) + "," +
                std::to_string(row_of[static_cast<std::size_t>(y)]));
  // This pass starts from the shown picture and works at every size, including one that grows
  // along one side and shrinks along the other.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int x0, x1, y0, y1;
      cover(i, w, Screen::width, x0, x1);
      cover(j, h, Screen::height, y0, y1);
      bool any = false, among = false;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const int c = s.px[static_cast<std::size_t>(y * Screen::width + x)];
          any |= c != 0;
          among |= c != 0 && c == shown(i, j);
        }
      // With something lit underneath, the shown code must be one of those lit codes; over black
      // alone it must be 0.
      if (any ? !among : shown(i, j) != 0)
        fault("shown pixel " + std::to_string(i) + "," + std::to_string(j) + " has colour " +
              std::to_string(shown(i, j)) + (any ? ", not one lit there" : " over black"));
    }
  return wrong;
}

// Cuts the w by h rectangle at (x, y) out of a packed RGB image img_w pixels wide. The bounds are
// not checked, so the rectangle must lie inside the image.
std::vector<std::uint8_t> codes_of(const std::vector<std::uint8_t>& rgb, int img_w, int x, int y,
                                   int w, int h) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      out.push_back(static_cast<std::uint8_t>(nearest_code(
          rgb.data() + (static_cast<std::size_t>(y + j) * static_cast<std::size_t>(img_w) +
                        static_cast<std::size_t>(x + i)) *
                           3)));
  return out;
}

// Collects the rows of resample_row into one row-major picture, the layout check_resampled reads.
std::vector<std::uint8_t> shown_codes(const Screen& s, int w, int h) {
  const Resample r = resample(w, h);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    resample_row(s, r, y, out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
  return out;
}

// Picks the colour with the least squared RGB distance, so slightly altered colours still find
// their code. On a tie the lower code wins.
int nearest_code(const std::uint8_t* rgb) {
  int best = 0;
  long best_d = -1;
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t p = palette[static_cast<std::size_t>(c)];
    const long dr = long{rgb[0]} - long(p >> 16 & 0xFF);
    const long dg = long{rgb[1]} - long(p >> 8 & 0xFF);
    const long db = long{rgb[2]} - long(p & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    // A best_d of -1 means nothing has been compared yet, so code 0 is always taken first.
    if (best_d < 0 || d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

// Looks for want in the screenshot at offsets from (x0, y0) to reach pixels further right and
// down. A sparse comparison chooses the place and a full one then counts the wrong pixels there.
// With step 5, a 640 by 480 picture costs 12288 comparisons per place instead of 307200.
Found find_picture(const std::vector<std::uint8_t>& shot, int shot_w, int shot_h,
                   const std::vector<std::uint8_t>& want, int w, int h, int reach, int x0, int y0) {
  auto wrong_at = [&](int dx, int dy, int step) {
    int wrong = 0;
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step) {
        const std::size_t at =
            (static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(shot_w) +
             static_cast<std::size_t>(x + dx)) *
            3;
        wrong += nearest_code(shot.data() + at) != want[static_cast<std::size_t>(y * w + x)];
      }
    return wrong;
  };
  Found best;
  int best_sparse = -1;
  // The second condition of each loop keeps the whole picture inside the shot, which wrong_at
  // relies on. If the shot is too small, no place is tried and the default Found is returned.
  for (int dy = y0; dy <= y0 + reach && dy + h <= shot_h; ++dy)
    for (int dx = x0; dx <= x0 + reach && dx + w <= shot_w; ++dx) {
      const int n = wrong_at(dx, dy, 5);  // every 5th pixel both ways to find the place
      if (best_sparse < 0 || n < best_sparse) {
        best_sparse = n;
        best.x = dx;
        best.y = dy;
      }
    }
  if (best_sparse >= 0) best.wrong = wrong_at(best.x, best.y, 1);
  return best;
}

// Unlike codes_of, this accepts exact palette colours only. An unreadable file, another size or
// one foreign colour gives an empty vector.
std::vector<std::uint8_t> read_png_codes(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  // Set after the header is read, because that call fills in the file's own format; from here
  // libpng converts to three bytes a pixel.
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  if (img.width != Screen::width || img.height != Screen::height) return {};
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::uint32_t c =
        std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    std::size_t k = 0;
    while (k < palette.size() && palette[k] != c) ++k;
    if (k == palette.size()) return {};
    codes.push_back(static_cast<std::uint8_t>(k));
  }
  return codes;
}

Child::~Child() {
  // The test matters because kill treats 0 and -1 as groups of processes, not as one child.
  // Waiting afterwards reaps the child, and it blocks until the child has ended.
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

// Starts argv without waiting for it; the Child then stops it when destroyed. True means only that
// the fork worked: a program that cannot be executed shows up later as exit status 127.
bool spawn(Child& c, const std::vector<std::string>& argv, const std::string& out, int in_fd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int to = out.empty() ? null : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With a negative in_fd the child keeps this process's standard input.
    if (in_fd >= 0) dup2(in_fd, 0);
    dup2(to, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    // _exit, not exit, so the child does not run the test process's exit handlers or flush its
    // copied stdio buffers.
    _exit(127);
  }
  c.pid = pid;
  return true;
}

// Plays terminal output into a grid of cells as a tiny terminal would: r and c are the cursor, fg
// and bg the current colours. It knows only newline, cursor position and colour sequences, and
// anything else fails the test. There is no wrapping at the right edge, so a character past the
// last column is a failure too.
std::vector<Cell> parse_cells(const std::string& s, int cols, int rows) {
  std::vector<Cell> grid(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  int r = 0, c = 0, fg = 39, bg = 40;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\n') {
      ++r;
      c = 0;
      ++i;
      continue;
    }
    if (s[i] == '\x1b') {
      EXPECT_EQ(s[i + 1], '[') << "at " << i;
      std::size_t j = i + 2;
      // Starting with one zero argument makes a bare "m" a reset and a bare "H" a move to the top
      // left.
      std::vector<int> args(1, 0);
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) {
        if (s[j] == ';')
          args.push_back(0);
        else
          args.back() = args.back() * 10 + (s[j] - '0');
        ++j;
      }
      // A sequence cut off by the end of the text ends the parse; the cells read so far are kept.
      if (j >= s.size()) break;
      if (s[j] == 'H') {
        // The sequence counts from 1 and the grid from 0, and a missing or zero argument means 1:
        // "3;5H" gives r = 2, c = 4.
        r = std::max(args[0], 1) - 1;
        c = args.size() > 1 ? std::max(args[1], 1) - 1 : 0;
      } else if (s[j] == 'm') {
        // Arguments apply from left to right, so "0;97;104" resets both colours and then sets
        // them.
        for (const int a : args) {
          if (a == 0) {
            fg = 39;
            bg = 40;
          } else if ((a >= 30 && a <= 37) || (a >= 90 && a <= 97) || a == 39) {
            fg = a;
          } else if ((a >= 40 && a <= 47) || (a >= 100 && a <= 107)) {
            bg = a;
          } else if (a == 49) {
            // The default background is stored as 40, black, so both ways of writing it compare
            // equal.
            bg = 40;
          } else {
            ADD_FAILURE() << "unexpected SGR " << a;
          }
        }
      } else {
        ADD_FAILURE() << "unexpected sequence ending " << s[j];
      }
      i = j + 1;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of a UTF-8 character: 0xE2 starts one of 3 bytes. The cell
    // keeps all its bytes, and the cursor moves one column whatever the length.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    EXPECT_GE(b, 0x20) << "a control byte in the stream at " << i;
    if (r >= 0 && r < rows && c >= 0 && c < cols)
      grid[static_cast<std::size_t>(r * cols + c)] = {fg, bg, s.substr(i, n)};
    else
      ADD_FAILURE() << "a character outside the grid at " << r << "," << c;
    ++c;
    i += n;
  }
  return grid;
}

bool have_tool(const std::string& name) {
  const std::string cmd = "command -v " + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Runs cmd with input as its standard input. The input goes through a temporary file because the
// underlying popen only reads from the command. A non-zero status gives nullopt, even if there was
// output.
std::optional<std::string> run_shell(const std::string& cmd, const std::string& input) {
  char in_path[] = "/tmp/eqscreens-in-XXXXXX";
  const int fd = mkstemp(in_path);
  if (fd < 0) return std::nullopt;
  {
    std::size_t done = 0;
    // write may take only part of the data, so it is repeated from where it stopped.
    while (done < input.size()) {
      const ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  // The brackets give the redirection to the whole command line; without them, "a | b" would hand
  // the file to b instead of a.
  eqtest::Ran r = eqtest::run_shell("(" + cmd + ") <" + in_path);
  unlink(in_path);
  if (r.status != 0) return std::nullopt;
  return std::move(r.out);
}

std::optional<std::vector<std::uint8_t>> decode_image(const std::string& bytes,
                                                      const std::string& format, int& w, int& h) {
  // PPM is the simplest thing to parse back: "P6 w h 255\n" then RGB. The
  // detour through PNG is for ImageMagick 6's sixel reader, whose palette
  // image reaches only the PNG writer intact (its PPM comes out black).
  const auto ppm = run_shell("convert " + format + "- png:- | convert png:- -depth 8 ppm:-", bytes);
  if (!ppm) return std::nullopt;
  std::istringstream in(*ppm);
  // The header fields must be read in order, each call moving the stream on. A missing field comes
  // back empty, atoi makes it 0, and the check below rejects it.
  auto field = [&in]() {  // the next header field; "#" starts a comment line
    std::string f;
    while (in >> f && f[0] == '#') std::getline(in, f);
    return f;
  };
  const std::string magic = field();
  w = std::atoi(field().c_str());
  h = std::atoi(field().c_str());
  const int maxval = std::atoi(field().c_str());
  if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return std::nullopt;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to have the value of a space or newline.
  in.get();
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  const auto at = static_cast<std::size_t>(in.tellg());
  if (ppm->size() < at + size) return std::nullopt;
  return std::vector<std::uint8_t>(ppm->begin() + static_cast<std::ptrdiff_t>(at),
                                   ppm->begin() + static_cast<std::ptrdiff_t>(at + size));
}

Xvfb::~Xvfb() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

bool start_xvfb(Xvfb& x) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    // -displayfd: Xvfb picks a free display and writes its number there.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's copy of the write end must go, or the read below would wait forever when Xvfb
  // fails to start. With it closed, the read meets the end of the pipe and num stays empty.
  close(fds[1]);
  // Stored before the display number is read, so the destructor also cleans up after a failed
  // start.
  x.pid = pid;
  std::string num;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') num += ch;
  close(fds[0]);
  if (num.empty()) return false;
  x.display = ":" + num;
  return true;
}

// Polls until the window shows want exactly, sleeping 100 times 200 ms, or 20 seconds, at most.
// The tools find the X server through the environment, so DISPLAY must already name it. If no
// attempt matches, the last comparison made is returned.
Found wait_for_picture(const std::string& cls, const std::vector<std::uint8_t>& want, int w, int h,
                       int x0, int y0) {
  Found f;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto id = run_shell("xdotool search --class " + cls + " | tail -1");
    // The pipeline's status is that of tail, which succeeds even when no window is found, so empty
    // output has to be tested as well.
    if (!id || id->empty()) continue;
    const auto shot = run_shell("xwd -silent -id " + id->substr(0, id->find('\n')));
    if (!shot) continue;
    int sw = 0, sh = 0;
    const auto rgb = decode_image(*shot, "xwd:", sw, sh);
    if (!rgb) continue;
    f = find_picture(*rgb, sw, sh, want, w, h, 24, x0, y0);
    if (f.wrong == 0) break;
  }
  return f;
}

}  // namespace eq::test
