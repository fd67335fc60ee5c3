// The system's side of the wire-format test: a reliable packetiser on a
// loopback socket, driven by the independent peer over standard input and
// output. It prints "PORT <port>", takes "PEER <port>", sends one message,
// prints every message it receives as "MSG <index> <text>", and on "QUIT"
// prints "PENDING <packets still unacknowledged>".
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "NetTestSupport.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"

namespace {

std::mutex g_output;

void Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_output);
  std::cout << line << std::endl;
}

class Printer : public CEventListener<CNetworkEvent> {
 public:
  explicit Printer(NetPacketiser& packetiser) : CEventListener<CNetworkEvent>(true, 0), m_packetiser(packetiser) {}
  ~Printer() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.code != CNetworkEvent::kDataAvailable || event.socket != m_packetiser.GetSocket()) return false;
    m_packetiser.readStart();
    int index = 0;
    std::string text;
    m_packetiser.Read(index);
    m_packetiser.Read(text);
    if (m_packetiser.readComplete()) Print("MSG " + std::to_string(index) + " " + text);
    else Print("TORN");
    return true;
  }

 private:
  NetPacketiser& m_packetiser;
};

}  // namespace

int main() {
  NetPacketManager* manager = GetNetPacketManager();
  nettest::LoopbackSocket* socket = new nettest::LoopbackSocket("wire");
  NetPacketiser packetiser(socket, 64);
  packetiser.SetReliable(true);
  Printer printer(packetiser);
  Print("PORT " + std::to_string(socket->GetPort()));
  std::string word;
  int port = 0;
  if (!(std::cin >> word >> port) || word != "PEER") return 2;
  NetChannel channel;
  channel.Add(IPAddress(nettest::Loopback(), static_cast<uint16_t>(port)));
  packetiser.SetRemoteChannel(channel);
  manager->AddSocket(&packetiser);
  manager->Start(2, 300, 20);

  packetiser.writeStart();
  packetiser.Write(258);
  packetiser.Write(std::string("hello wire"));
  packetiser.Write(1.5);
  packetiser.Write(true);
  packetiser.Write(short(-2));
  packetiser.Write(std::string(150, 'x'));
  Print(packetiser.writeComplete() ? "SENT" : "SEND FAILED");

  while (std::cin >> word && word != "QUIT") {
  }
  manager->Stop();
  Print("PENDING " + std::to_string(manager->GetPendingCount()));
  manager->RemoveAllSockets();
  return 0;
}
