#include "console/cell_handover.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zeb::pc::term {
namespace {

enum State : uint32_t { kOffered = 1, kTaken = 2, kReturned = 3 };

struct Header {
  uint32_t magic = 0x5A454243;  // "ZEBC"
  uint32_t state = 0;
  uint64_t size = 0;
};

bool write_all(int fd, const void* data, std::size_t size, off_t at) {
  return pwrite(fd, data, size, at) == static_cast<ssize_t>(size);
}

bool read_all(int fd, void* data, std::size_t size, off_t at) {
  return pread(fd, data, size, at) == static_cast<ssize_t>(size);
}

void set_state(int fd, uint32_t state) {
  write_all(fd, &state, sizeof state, offsetof(Header, state));
}

// The cells, when the file holds `size` bytes of them in `state`.
bool read_cells(int fd, uint32_t state, void* cells, std::size_t size) {
  Header h;
  Header want;
  if (!read_all(fd, &h, sizeof h, 0) || h.magic != want.magic || h.state != state || h.size != size)
    return false;
  return read_all(fd, cells, size, sizeof h);
}

bool write_cells(int fd, uint32_t state, const void* cells, std::size_t size) {
  Header h;
  h.size = size;
  // The state last: a reader never takes half-written cells.
  if (!write_all(fd, &h, sizeof h, 0) || !write_all(fd, cells, size, sizeof h)) return false;
  set_state(fd, state);
  return true;
}

}  // namespace

CellHandOver::~CellHandOver() {
  if (own_fd_ >= 0) close(own_fd_);
  if (parent_fd_ >= 0) close(parent_fd_);
}

int CellHandOver::offer(const void* cells, std::size_t size) {
  if (own_fd_ < 0) own_fd_ = memfd_create("zeb-terminal-cells", MFD_CLOEXEC);
  if (own_fd_ < 0) return -1;
  if (cells == nullptr) {
    set_state(own_fd_, 0);
  } else if (!write_cells(own_fd_, kOffered, cells, size)) {
    return -1;
  }
  return own_fd_;
}

bool CellHandOver::take_back(void* cells, std::size_t size) {
  if (own_fd_ < 0) return false;
  bool returned = read_cells(own_fd_, kReturned, cells, size);
  set_state(own_fd_, 0);
  return returned;
}

bool CellHandOver::take_from_parent(void* cells, std::size_t size) {
  const char* named = std::getenv(kCellsVariable);
  if (named == nullptr) return false;
  char* end = nullptr;
  long fd = std::strtol(named, &end, 10);
  unsetenv(kCellsVariable);  // this program's children get a file of its own
  struct stat st {};
  if (end == named || *end != '\0' || fd < 3 || fd > 1 << 20 || fstat(static_cast<int>(fd), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return false;
  parent_fd_ = static_cast<int>(fd);
  fcntl(parent_fd_, F_SETFD, FD_CLOEXEC);
  if (!read_cells(parent_fd_, kOffered, cells, size)) return false;
  set_state(parent_fd_, kTaken);
  return true;
}

void CellHandOver::return_to_parent(const void* cells, std::size_t size) {
  if (parent_fd_ < 0) return;
  write_cells(parent_fd_, kReturned, cells, size);
}

}  // namespace zeb::pc::term
