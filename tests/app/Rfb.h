#pragma once
// A minimal remote framebuffer (VNC) client: enough to press keys in a program that runs on Qt's
// "vnc" platform, as an operator at the touch screen would.
#include <cstdint>

namespace wg::test {

class RfbClient {
public:
    ~RfbClient();
    // Connects to 127.0.0.1:port, retrying until the server listens or `timeoutMs` passed, and
    // completes the handshake (no authentication).
    bool connect(int port, int timeoutMs);
    // Presses and releases a key given by its X keysym (0xff0d Return, 0xff1b Escape).
    bool key(std::uint32_t keysym);

private:
    bool readAll(void* buf, unsigned n);
    bool writeAll(const void* buf, unsigned n);
    bool handshake();
    int fd_ = -1;
};

// A TCP port on the loopback nobody listens on now.
int FreePort();

} // namespace wg::test
