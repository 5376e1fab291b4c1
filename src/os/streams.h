// The standard streams of a program that checks every write to them, as a
// careful Unix tool does: a failed write (a full disk, a reader that has
// gone, a closed stream) is told on standard error and fails the program.
#pragma once

namespace eq {

// Gives each of the descriptors 0, 1 and 2 that is closed /dev/null, opened
// for reading only: a file the program opens later never takes a standard
// stream's number (a message would be written into it), and a write to a
// stream that was closed still fails, with EBADF.
void guard_std_streams();
// Ignores SIGPIPE, so that a write to a pipe whose reader has gone fails
// with EPIPE and is told like any failed write, instead of ending the
// program without a word.
void ignore_sigpipe();
// Tells on standard error that standard output refused a write, with the
// system's reason err (errno, 0 for none), as "program: cannot write to
// standard output: reason". It is told once: the stream's error mark is
// cleared. Returns 1, the status of a program that failed.
int stdout_failed(const char* program, int err);
// The program's end: flushes and closes standard output, telling a failure
// of it, and returns status, or 1 in place of 0 when standard output or
// error refused a write. A status that already says failure is kept.
int close_std_streams(const char* program, int status);

}  // namespace eq
