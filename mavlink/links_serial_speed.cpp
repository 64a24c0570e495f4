// Any line speed, not only the standard ones: the termios2 interface of Linux.
// It lives alone because <asm/termbits.h> cannot share a file with <termios.h>.

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

namespace tesmir_mavlink::links::detail {

// Sets both directions to `baud`; 0 or an errno value.
int set_line_speed(int fd, std::uint32_t baud) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  if (::ioctl(fd, TCSETS2, &t) != 0) return errno;
  return 0;
}

}  // namespace tesmir_mavlink::links::detail
