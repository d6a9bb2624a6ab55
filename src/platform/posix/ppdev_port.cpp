// The printer port of the real machine, through the Linux ppdev driver:
// /dev/parport0 is opened read-write, claimed for this program alone
// (PPEXCL, PPCLAIM), and every write puts one byte on the data lines
// (PPWDATA). It is opened at its first use. When any step fails (no port,
// the parport_pc or ppdev module not loaded, or no permission: the user
// must be in group lp) the machine has no port and writes do nothing.
#include "platform/backend.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr const char* port_device = "/dev/parport0";
int port_fd = -1;
bool tried = false;
port_access opening = port_access::absent;  // how the opening went

void open_port() {
    if (tried) return;
    tried = true;
    const int fd = ::open(port_device, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        opening = errno == EACCES || errno == EPERM ? port_access::denied : port_access::absent;
        return;
    }
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
        opening = errno == EBUSY ? port_access::busy : port_access::absent;
        ::close(fd);
        return;
    }
    opening = port_access::ok;
    port_fd = fd;
}

}  // namespace

bool backend_port_present() {
    open_port();
    return port_fd >= 0;
}

void backend_port_write(uint8_t value) {
    open_port();
    if (port_fd < 0) return;
    unsigned char data = value;
    ioctl(port_fd, PPWDATA, &data);
}

port_state backend_port_state() {
    open_port();
    return {port_device, opening};
}
