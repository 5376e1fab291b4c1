// File services over POSIX: open, fstat, flock, fsync and ftruncate on the
// descriptor behind a stdio stream, and new files under unforeseeable names. Every descriptor made
// here is close-on-exec, so neither a store nor its lock outlives this program in a child it
// starts.
#include "os/files.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <stdlib.h>
#include <sys/file.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/random.h>
#endif
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>

namespace eq {

namespace {

FileKind kind_of(mode_t m) {
  if (S_ISREG(m)) return FileKind::regular;
  if (S_ISDIR(m)) return FileKind::folder;
  if (S_ISFIFO(m)) return FileKind::fifo;
  if (S_ISCHR(m)) return FileKind::char_device;
  if (S_ISBLK(m)) return FileKind::block_device;
  if (S_ISSOCK(m)) return FileKind::socket;
  return FileKind::other;
}

// What path names after an open of it failed: missing when there is nothing,
// regular when whatever is there failed to open for another reason.
FileKind kind_after_failure(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) == 0) return kind_of(s.st_mode);
  return errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::regular;
}

bool is_link(const std::string& path) {
  struct stat s {};
  return lstat(path.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

// Where path's last component starts: after its last slash, or at 0.
std::string::size_type name_at(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Six characters of [0-9A-Za-z] that another program cannot foresee; only
// names a squatter could not plant ahead keep a writer from being refused
// for want of a free one. The clock stands in when the system has no source
// of random bytes: the names are then foreseeable but still never reused,
// as O_EXCL sees to.
// The bytes come from getrandom, one system call: std::random_device asks the
// processor with CPUID and RDRAND first, 60 us on a virtual machine (measured
// here), where each is a trip to the hypervisor.
std::string random_suffix() {
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::uint64_t bits = 0;
  bool got = false;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  got = getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits);
#else
  try {
    std::random_device rd;
    bits = (std::uint64_t{rd()} << 32) ^ rd();
    got = true;
  } catch (...) {
  }
#endif
  if (!got)
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(getpid()) << 40);
  std::string s(6, '0');
  for (char& ch : s) {
    ch = digits[bits % 62];
    bits /= 62;
  }
  return s;
}

void sleep_for(double seconds) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The descriptor as an unbuffered stream; the descriptor is closed on failure.
std::FILE* stream_of(int fd, const char* mode) {
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    close(fd);
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

const char* kind_name(FileKind k) {
  switch (k) {
    case FileKind::missing:
      return "missing";
    case FileKind::regular:
      return "regular file";
    case FileKind::folder:
      return "folder";
    case FileKind::fifo:
      return "FIFO";
    case FileKind::char_device:
      return "character device";
    case FileKind::block_device:
      return "block device";
    case FileKind::socket:
      return "socket";
    case FileKind::dangling:
      return "dangling symbolic link";
    case FileKind::link:
      return "symbolic link";
    case FileKind::other:
      break;
  }
  return "unknown kind";
}

std::FILE* open_regular(const std::string& path, bool update, FileKind& kind, int* error) {
  // O_NONBLOCK: a FIFO without a writer or a slow device would block the
  // open itself; O_NOCTTY: a terminal named as the store never becomes ours.
  const int flags = (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (error) *error = 0;
  int fd = open(path.c_str(), flags);
  // A missing file is made new, never through a link: O_CREAT alone would
  // follow a dangling link and make its target wherever it points, while
  // O_EXCL takes any link at path as a name already taken. A file that
  // appears at path meanwhile is opened as it is on the next round.
  for (int round = 0; update && fd < 0 && errno == ENOENT && round < 8; ++round) {
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) break;
    if (is_link(path) && kind_after_failure(path) == FileKind::missing) {
      kind = FileKind::dangling;
      if (error) *error = ENOENT;
      return nullptr;
    }
    fd = open(path.c_str(), flags);
  }
  if (fd < 0) {
    const int e = errno;
    kind = kind_after_failure(path);
    if (error) *error = e;
    return nullptr;
  }
  struct stat s {};
  kind = fstat(fd, &s) == 0 ? kind_of(s.st_mode) : FileKind::other;
  if (kind != FileKind::regular) {
    close(fd);
    return nullptr;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {  // reads and writes may wait again
    if (error) *error = errno;
    close(fd);
    return nullptr;
  }
  return stream_of(fd, update ? "rb+" : "rb");
}

std::FILE* create_new(const std::string& path, unsigned mode, bool* taken) {
  mode &= 07777;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                static_cast<mode_t>(mode));
  if (taken) *taken = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  fchmod(fd, static_cast<mode_t>(mode));  // the umask took bits the file must keep
  return stream_of(fd, "rb+");
}

std::string beside_pattern(const std::string& path) {
  constexpr std::size_t name_max = 255;  // bytes in one name, as Linux file systems allow
  const std::string::size_type at = name_at(path);
  const std::string base = path.substr(at, name_max - 8);  // room for the dots and the X's
  return path.substr(0, at) + "." + base + ".XXXXXX";
}

std::FILE* create_beside(const std::string& path, unsigned mode, std::string& temp) {
  const std::string pattern = beside_pattern(path);
  // Taken names are skipped; 100 of them in a row means no free name is to
  // be had (or a squatter outguessing a random source): give up.
  for (int n = 0; n < 100; ++n) {
    temp = pattern.substr(0, pattern.size() - 6) + random_suffix();
    bool taken = false;
    if (std::FILE* f = create_new(temp, mode, &taken)) return f;
    if (!taken) break;
  }
  temp = pattern;
  return nullptr;
}

std::FILE* create_beside(const std::string& path, std::string& temp) {
  struct stat s {};
  unsigned mode = 0;
  if (stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode)) {
    mode = s.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);  // reading the umask means setting it: put it back at once
    umask(mask);
    mode = 0666 & ~mask;
  }
  return create_beside(path, mode, temp);
}

std::FILE* open_own(const std::string& path, FileKind& kind, bool update) {
  // O_NOFOLLOW: a link planted at the name is refused, never read through.
  const int fd = open(
      path.c_str(), (update ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    kind = e == ENOENT ? FileKind::missing : is_link(path) ? FileKind::link : FileKind::regular;
    if (e != ENOENT && !is_link(path)) {
      struct stat s {};
      if (lstat(path.c_str(), &s) == 0) kind = kind_of(s.st_mode);
    }
    return nullptr;
  }
  struct stat s {};
  if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    kind = fstat(fd, &s) == 0 ? kind_of(s.st_mode) : FileKind::other;
    close(fd);
    return nullptr;
  }
  kind = FileKind::regular;
  return stream_of(fd, update ? "rb+" : "rb");
}

void reserve_space(std::FILE* f, std::size_t n) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
  if (n > 0 && n <= static_cast<std::size_t>(INT64_MAX))
    (void)fallocate(fileno(f), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(n));  // a hint only
#else
  (void)f;
  (void)n;
#endif
}

bool swap_names(const std::string& a, const std::string& b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
  (void)a;
  (void)b;
  return false;
#endif
}

bool own_file(std::FILE* f) {
  struct stat s {};
  return fstat(fileno(f), &s) == 0 && s.st_uid == geteuid();
}

FileKind kind_at(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) == 0) return kind_of(s.st_mode);
  return FileKind::missing;
}

void drop_made(std::FILE* f, const std::string& temp) {
  if (same_file(f, temp)) unlink(temp.c_str());
  std::fclose(f);
}

std::string link_target(const std::string& path) {
  struct stat s {};
  if (lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string r = real;
  free(real);
  return r;
}

std::string dangling_target(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40 && is_link(at); ++hops) {  // 40: the kernel's own limit
    std::string to(4096, '\0');
    const ssize_t n = readlink(at.c_str(), to.data(), to.size());
    if (n < 0) break;
    to.resize(static_cast<std::size_t>(n));
    at = !to.empty() && to[0] == '/' ? to : at.substr(0, name_at(at)) + to;
  }
  return at;
}

std::string error_text(int error) {
  return error == 0 ? "cannot be opened" : std::strerror(error);
}

LockResult lock_file(std::FILE* f, double wait, bool* waited) {
  using clock = std::chrono::steady_clock;
  const int fd = fileno(f);
  if (waited) *waited = false;
  // A wait of more than about 30 years is taken as no limit: its deadline
  // would not fit the clock.
  const bool forever = wait < 0 || wait > 1e9;
  const clock::time_point deadline =
      clock::now() + std::chrono::duration_cast<clock::duration>(
                         std::chrono::duration<double>(forever ? 0.0 : wait));
  double nap = 0.001;  // polls start often, then every 50 ms
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::ok;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockResult::failed;
    if (waited) *waited = true;
    if (forever) break;
    const double left = std::chrono::duration<double>(deadline - clock::now()).count();
    if (left <= 0) return LockResult::busy;
    sleep_for(std::min(nap, left));
    nap = std::min(nap * 2, 0.05);
  }
  // As long as it takes: the kernel hands the lock over when it is let go.
  for (;;) {
    if (flock(fd, LOCK_EX) == 0) return LockResult::ok;
    if (errno != EINTR) return LockResult::failed;
  }
}

bool same_file(std::FILE* f, const std::string& path) {
  struct stat a {};
  struct stat b {};
  if (fstat(fileno(f), &a) != 0 || stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sync_file(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  return fsync(fileno(f)) == 0;
}

void sync_dir(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // a folder that cannot be synced still holds the rename
  close(fd);
}

unsigned file_mode(std::FILE* f) {
  struct stat s {};
  if (fstat(fileno(f), &s) != 0) return 0666;
  return static_cast<unsigned>(s.st_mode) & 07777;
}

bool truncate_file(std::FILE* f, std::int64_t size) {
  std::fflush(f);  // the store's streams are unbuffered, so nothing is left behind
  return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}

void ignore_size_limit_signal() {
  std::signal(SIGXFSZ, SIG_IGN);  // write() then fails with EFBIG
}

OutPlace out_place(const std::string& path) {
  struct stat s {};
  // Nothing there, or a name that cannot be reached: the new file's creation says why.
  if (lstat(path.c_str(), &s) != 0) return {OutKind::replace, path, 0};
  if (!S_ISLNK(s.st_mode))
    return {S_ISREG(s.st_mode) ? OutKind::replace : OutKind::in_place, path, 0};
  if (stat(path.c_str(), &s) != 0) {
    if (errno == ENOENT) return {OutKind::dangling, dangling_target(path), 0};
    return {OutKind::failed, path, errno};
  }
  // A pipe behind /proc/self/fd/N has no name to resolve ("pipe:[123]"): it
  // is opened through the link itself.
  if (!S_ISREG(s.st_mode)) return {OutKind::in_place, path, 0};
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {OutKind::failed, path, errno};
  OutPlace p{OutKind::replace, real, 0};
  free(real);
  return p;
}

std::FILE* open_in_place(const std::string& path, bool& regular) {
  regular = false;
  // No O_CREAT, no O_TRUNC: nothing is made or cut; O_NOCTTY: a terminal
  // named here never becomes the program's controlling terminal.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat s {};
  if (fstat(fd, &s) != 0 || S_ISREG(s.st_mode)) {
    regular = S_ISREG(s.st_mode);  // put there since out_place looked: not to be written over
    const int e = errno;
    close(fd);
    errno = e;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

}  // namespace eq
