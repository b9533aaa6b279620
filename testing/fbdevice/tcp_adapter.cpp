/*
 * Serves the simulated device over TCP on a thread of its own. Start binds a free loopback port,
 * and Run accepts one connection at a time for Serve. Serve checks the hello, answers "FB01", then
 * reads length-prefixed packets, passes each to Device::Receive and sends every answer then
 * queued. The wake_ pipe lets Stop end any blocking wait: a byte written to it makes WaitReadable
 * return false, the thread unwinds and is joined.
 */
#include "testing/fbdevice/tcp_adapter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fbdevice {
namespace {

// The largest packet taken from a host; a larger length ends the connection.
constexpr std::uint64_t kMaxPacket = 256u << 20;

bool WriteAll(int fd, const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE; partial sends loop.
    ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendPacket(int fd, const std::string& payload) {
  std::uint8_t header[8];
  std::uint64_t n = payload.size();
  // Big-endian, e.g. a 4-byte payload gets seven zero bytes then 0x04.
  for (int i = 7; i >= 0; --i, n >>= 8) header[i] = static_cast<std::uint8_t>(n & 0xFF);
  return WriteAll(fd, header, 8) && WriteAll(fd, payload.data(), payload.size());
}

}  // namespace

TcpServer::~TcpServer() { Stop(); }

bool TcpServer::Start() {
  if (::pipe2(wake_, O_CLOEXEC) != 0) return false;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname reads back the port chosen.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return false;
  port_ = ntohs(addr.sin_port);
  // The thread starts only after every descriptor it uses is open.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void TcpServer::Stop() {
  if (thread_.joinable()) {
    char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
  }
  // Each descriptor is reset to -1, so the destructor's second Stop closes nothing twice.
  for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool TcpServer::WaitReadable(int fd) {
  pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
  for (;;) {
    int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // The wake pipe is checked first, so Stop wins even with data waiting on the connection.
    if (r < 0 || fds[0].revents) return false;
    return fds[1].revents != 0;
  }
}

bool TcpServer::ReadAll(int fd, void* buffer, std::size_t length) {
  auto* p = static_cast<char*>(buffer);
  while (length) {
    // Waiting before each recv lets Stop interrupt a read partway through.
    if (!WaitReadable(fd)) return false;
    ssize_t n = ::recv(fd, p, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void TcpServer::Run() {
  for (;;) {
    if (!WaitReadable(listener_)) return;
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Serve(connection);
    ::close(connection);
  }
}

void TcpServer::Serve(int connection) {
  char hello[4];
  // Only the first two hello bytes are checked.
  if (!ReadAll(connection, hello, 4) || hello[0] != 'F' || hello[1] != 'B') return;
  if (!WriteAll(connection, "FB01", 4)) return;
  std::vector<char> packet;
  for (;;) {
    std::uint8_t header[8];
    if (!ReadAll(connection, header, 8)) return;
    std::uint64_t length = 0;
    for (std::uint8_t b : header) length = (length << 8) | b;
    // A length over kMaxPacket ends the connection without reading the payload.
    if (length > kMaxPacket) return;
    packet.resize(static_cast<std::size_t>(length));
    if (!ReadAll(connection, packet.data(), packet.size())) return;
    device_.Receive(packet.data(), packet.size());
    // Answers are drained right after each packet; their silentReads are not consulted here.
    while (std::optional<Answer> answer = device_.TakeAnswer())
      if (!SendPacket(connection, answer->status)) return;
  }
}

}  // namespace fbdevice
