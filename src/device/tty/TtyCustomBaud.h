#pragma once
// Rates without a Bnnn constant (14400, 28800 ...) through termios2. Kept in
// a file of its own because the kernel's termios2 header cannot share a
// translation unit with <termios.h>.
#include <cstdint>

namespace zm::device {

// Sets input and output rate of an open tty; false with errno set on failure.
bool setCustomBaudRate(int fd, std::uint32_t baud);

}  // namespace zm::device
