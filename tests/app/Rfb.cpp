/*
 * Speaks just enough of the RFB protocol over one loopback socket, fd_, to press keys in a program
 * on Qt's vnc platform: connect retries until the server accepts, handshake agrees the version and
 * no security and reads the server's init, and key sends press and release events.
 */
#include "Rfb.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wg::test {

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
} // namespace

int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    // Port 0 lets the system pick a free port, which getsockname reads back; 0 is returned when
    // bind or getsockname fails.
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

RfbClient::~RfbClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool RfbClient::connect(int port, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without this timeout a silent server would block readAll for ever; with it, read fails
        // after 5 s.
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a = loopback(port);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return handshake();
        ::close(fd_);
        fd_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool RfbClient::readAll(void* buf, unsigned n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd_, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<unsigned>(r);
    }
    return true;
}

bool RfbClient::writeAll(const void* buf, unsigned n) {
    return ::write(fd_, buf, n) == static_cast<ssize_t>(n);
}

bool RfbClient::handshake() {
    char version[13] = {};
    if (!readAll(version, 12) || std::strncmp(version, "RFB 003.", 8) != 0) return false;
    // Answer in the server's own version; "None" security.
    if (!writeAll(version, 12)) return false;
    // The greeting is 12 bytes, such as "RFB 003.008\n"; atoi at offset 8 reads 8.
    const int minor = std::atoi(version + 8);
    // Before 3.7 the server alone names the security type, 1 being None; from 3.7 it lists types
    // and the client picks one, and only 3.8 and later confirm with a result of 0.
    if (minor < 7) {
        std::uint32_t type = 0;
        if (!readAll(&type, 4) || ntohl(type) != 1) return false;
    } else {
        std::uint8_t count = 0;
        if (!readAll(&count, 1) || count == 0) return false;
        std::vector<std::uint8_t> types(count);
        if (!readAll(types.data(), count)) return false;
        const std::uint8_t none = 1;
        if (!writeAll(&none, 1)) return false;
        if (minor >= 8) {
            std::uint32_t result = 1;
            if (!readAll(&result, 4) || result != 0) return false;
        }
    }
    const std::uint8_t shared = 1;
    if (!writeAll(&shared, 1)) return false;
    // The server init is 24 bytes with the name's length at offset 20, and the name follows it.
    std::uint8_t init[24];
    if (!readAll(init, 24)) return false;
    std::uint32_t nameLength = 0;
    std::memcpy(&nameLength, init + 20, 4);
    std::vector<char> name(ntohl(nameLength));
    return name.empty() || readAll(name.data(), static_cast<unsigned>(name.size()));
}

bool RfbClient::key(std::uint32_t keysym) {
    for (const std::uint8_t down : {1, 0}) {
        // Key event, message type 4: the down flag, two padding bytes, then the keysym in network
        // order.
        std::uint8_t msg[8] = {4, down, 0, 0};
        const std::uint32_t k = htonl(keysym);
        std::memcpy(msg + 4, &k, 4);
        if (!writeAll(msg, 8)) return false;
    }
    return true;
}

} // namespace wg::test
