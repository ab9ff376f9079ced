/*
 * Reads a file whole into a string and replaces one by way of a temporary file, using plain POSIX
 * calls. The writer first finds the name a symbolic link leads to, then fills and syncs a new file
 * in that same directory, and renames it last. Failures are reported as text made from errno, so
 * the number is taken before a later call such as close can change it.
 */
#include "rtl/SettingsIO.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsIO {

namespace {

String ErrnoText(int err) {
  return std::strerror(err);
}

// The file a write must replace: the target of a symbolic link, else the name itself.
String ResolveTarget(const String& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (!real) return fileName;  // a dangling link: the rename replaces the link itself
  String r = real;
  std::free(real);
  return r;
}

// One write may take just part of the bytes, so p and left move by what was taken. On false, errno
// still holds the cause for the caller.
bool WriteAll(int fd, const String& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TReadResult ReadWholeFile(const String& fileName, String& bytes, String& error) {
  bytes.clear();
  error.clear();
  if (fileName.empty()) {
    error = "no file name";
    return TReadResult::Failed;
  }
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return TReadResult::Missing;
    error = ErrnoText(errno);
    return TReadResult::Failed;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      ::close(fd);
      // Drops what was read so far, so that Failed does not come with half a file.
      bytes.clear();
      return TReadResult::Failed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return TReadResult::Read;
}

String WriteFileAtomically(const String& fileName, const String& bytes) {
  if (fileName.empty()) return "no file name";
  const String target = ResolveTarget(fileName);

  // A name of our own beside the target; O_EXCL makes sure no other file is ever overwritten.
  String temp;
  int fd = -1;
  static unsigned counter = 0;
  // A taken name leads to the next counter value, as in ".tmp42-1" and then ".tmp42-2" for process
  // 42; other errors end the write at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld-%u", static_cast<long>(::getpid()), ++counter);
    temp = target + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return ErrnoText(errno);
  }
  if (fd < 0) return "no temporary file name is free";

  struct stat st {};
  // The new file got its mode from 0666 and the umask, which stays in force when there is no
  // target yet.
  if (::stat(target.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);

  int err = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  // Closes after a failed write too, but keeps the first error; the rename below runs only while
  // err is 0.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return ErrnoText(err);
  }
  return String();
}

}  // namespace SettingsIO
