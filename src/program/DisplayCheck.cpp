#include "program/DisplayCheck.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Whether something listens on the Unix socket at `path` (abstract when it
// starts with a NUL byte).
bool Answers(std::string_view path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;  // cannot tell: leave it to the window system
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return connected;
}

}  // namespace

std::string MissingDisplay(bool platformChosen)
{
    if (platformChosen || IsSet("QT_QPA_PLATFORM"))
        return {};
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (IsSet("WAYLAND_DISPLAY") || !IsSet("DISPLAY"))
        return {};
    // An X display of this machine: [unix]:NUMBER[.SCREEN].
    const std::string display = std::getenv("DISPLAY");
    const std::size_t colon = display.rfind(':');
    const std::string host = colon == std::string::npos ? display : display.substr(0, colon);
    if (colon == std::string::npos || !(host.empty() || host == "unix"))
        return {};
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const std::string socket = "/tmp/.X11-unix/X" + number;
    if (Answers(std::string(1, '\0') + socket) || Answers(socket))
        return {};
    return "the display " + display + " cannot be reached (no X server answers at " + socket + ")";
}
