// File services over POSIX: flock, fstat, fsync and ftruncate on the
// descriptor behind a stdio stream.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace eq {

LockResult lock_file(std::FILE* f) {
  int fd = fileno(f);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::ok;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockResult::busy : LockResult::failed;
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
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);  // a folder that cannot be synced still holds the rename
  close(fd);
}

void copy_mode(std::FILE* from, std::FILE* to) {
  struct stat a {};
  if (fstat(fileno(from), &a) == 0) fchmod(fileno(to), a.st_mode & 07777);
}

bool truncate_file(std::FILE* f, std::int64_t size) {
  std::fflush(f);  // the store's streams are unbuffered, so nothing is left behind
  return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}

}  // namespace eq
