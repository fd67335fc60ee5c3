/*
 * Builds, fills and checks datagrams in one byte array that already has the wire form, so the
 * header fields are read and written at fixed offsets. Write appends behind the current data
 * length, while Read moves a separate position that is not part of the wire bytes. The CRC has to
 * be stamped last, because a later change to the header or the data makes it stale.
 */
#include "net/NetPacket.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/LogManager.h"
#include "core/Q47Error.h"

NetPacket::NetPacket(uint16_t capacity, uint32_t sequence, uint32_t streamId, uint8_t flags) {
  std::memset(m_bytes, 0, sizeof m_bytes);
  WriteU32(0, sequence);
  WriteU32(4, streamId);
  m_bytes[8] = flags;
  // The capacity counts the header too: the minimum of 64 leaves 47 data bytes, the maximum of
  // 1500 leaves 1483.
  WriteU16(9, std::clamp(capacity, kMinCapacity, kMaxCapacity));
  m_bytes[8] |= kLastPacket;
}

void NetPacket::CopyHeader(const NetPacket& other) {
  std::memcpy(m_bytes, other.m_bytes, kHeaderSize);
  m_readPosition = other.m_readPosition;
}

uint16_t NetPacket::GetFreeSpace() const {
  // Worked out in int so that it can go below zero: capacity 64 with a claimed length of 100 gives
  // -53, which becomes 0.
  int space = static_cast<int>(GetCapacity()) - GetDataLength() - kHeaderSize;
  return static_cast<uint16_t>(std::max(space, 0));
}

void NetPacket::CheckFlag(int flag, const char* error) {
  // The value is compared as a whole, so a combination such as 2 | 8 = 10 throws.
  if (flag > kLastPacket) throw CQ47Error(error);
}

bool NetPacket::GetFlag(int flag) const {
  CheckFlag(flag, "[NetPacket::GetFlag] Invalid flag");
  return (GetFlags() & flag) == flag;
}

void NetPacket::SetFlag(int flag) {
  CheckFlag(flag, "[NetPacket::SetFlag] Invalid flag");
  m_bytes[8] = static_cast<uint8_t>(m_bytes[8] | flag);
}

void NetPacket::ResetFlag(int flag) {
  CheckFlag(flag, "[NetPacket::ResetFlag] Invalid flag");
  m_bytes[8] = static_cast<uint8_t>(m_bytes[8] & ~flag);
}

uint16_t NetPacket::Write(const void* bytes, uint16_t count) {
  // Also keeps a received header's data length from reaching past the buffer.
  if (GetFreeSpace() < count || GetDataLength() + static_cast<size_t>(count) > kMaxCapacity) {
    GetLogManagerInstance()->Write("[NetPacket::Write] Not enough packet space");
    return 0;
  }
  if (count > 0) std::memcpy(m_bytes + kHeaderSize + GetDataLength(), bytes, count);
  SetDataLength(static_cast<uint16_t>(GetDataLength() + count));
  return count;
}

uint16_t NetPacket::Read(void* buffer, uint16_t count) {
  // The first test protects the unsigned difference in GetUnreadSize: position 10 with length 4
  // would otherwise look like 65530 unread bytes.
  if (GetDataLength() < m_readPosition || GetUnreadSize() < count) {
    GetLogManagerInstance()->Write("[NetPacket::Read] Not enough packet data available");
    return 0;
  }
  if (count > 0) std::memcpy(buffer, m_bytes + kHeaderSize + m_readPosition, count);
  m_readPosition = static_cast<uint16_t>(m_readPosition + count);
  return count;
}

uint32_t NetPacket::Crc32(const void* bytes, size_t count, uint32_t crc) {
  const Bytef* data = static_cast<const Bytef*>(bytes);
  // zlib takes its length as a 32-bit count.
  while (count > 0) {
    uInt chunk = static_cast<uInt>(std::min<size_t>(count, 0x40000000u));
    crc = static_cast<uint32_t>(::crc32(crc, data, chunk));
    data += chunk;
    count -= chunk;
  }
  return crc;
}

uint32_t NetPacket::ComputeCrc() const {
  uint8_t header[kHeaderSize];
  std::memcpy(header, m_bytes, kHeaderSize);
  // Clears the CRC field in a copy, so the result is the same before and after stamping and the
  // packet stays unchanged.
  std::memset(header + 13, 0, 4);
  // A received header can claim up to 65535 bytes; the limit keeps the sum inside the buffer.
  size_t dataLength = std::min<size_t>(GetDataLength(), kMaxCapacity);
  return Crc32(m_bytes + kHeaderSize, dataLength, Crc32(header, kHeaderSize));
}

NetPacket NetPacket::MakeAcknowledgement() const {
  NetPacket acknowledgement(kAcknowledgementCapacity);
  // This replaces the 576 set above with the packet's own capacity and brings its read position
  // along, hence the reset. The CRC comes after the flag, which it covers.
  acknowledgement.CopyHeader(*this);
  acknowledgement.m_readPosition = 0;
  acknowledgement.m_bytes[8] |= kAcknowledgement;
  acknowledgement.StampCrc();
  return acknowledgement;
}

uint32_t NetPacket::ReadU32(size_t offset) const {
  return static_cast<uint32_t>(m_bytes[offset]) | static_cast<uint32_t>(m_bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(m_bytes[offset + 2]) << 16 | static_cast<uint32_t>(m_bytes[offset + 3]) << 24;
}

uint16_t NetPacket::ReadU16(size_t offset) const {
  return static_cast<uint16_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
}

void NetPacket::WriteU32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void NetPacket::WriteU16(size_t offset, uint16_t value) {
  m_bytes[offset] = static_cast<uint8_t>(value);
  m_bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
