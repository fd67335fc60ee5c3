#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "net/NetPacketManager.h"
#include "net/UDPSocket.h"

// A socket closed on one thread while another thread's send or receive is
// using its number: the close must wait for that call, or the number, given
// again to a new socket meanwhile, would carry the call to that one. The
// call tells of its end through a relaxed flag, which orders nothing: only
// the socket's own locking may order the close after the call, which
// ThreadSanitizer checks on the numbers' system calls.
namespace socketclosetest {
namespace {

TEST(SocketClose, WaitsForASendOrReceiveOnAnotherThread) {
  const std::vector<std::function<void(UDPSocket&)>> calls = {
      [](UDPSocket& socket) { socket.WriteTo("x", 1, IPAddress("127.0.0.1", 9)); },
      [](UDPSocket& socket) {
        char byte;
        socket.Read(&byte, 1, false);
      },
  };
  GetNetPacketManager();
  for (const auto& call : calls) {
    UDPSocket socket("udp");
    ASSERT_TRUE(socket.OpenAt("127.0.0.1", 0));
    std::atomic<bool> called{false};
    std::thread calling([&] {
      call(socket);
      called.store(true, std::memory_order_relaxed);
    });
    while (!called.load(std::memory_order_relaxed)) std::this_thread::yield();
    EXPECT_TRUE(socket.Close());
    calling.join();
  }
}

}  // namespace
}  // namespace socketclosetest
