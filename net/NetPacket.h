#pragma once

#include <cstddef>
#include <cstdint>

// One datagram of the reliable-datagram protocol: a 17-byte little-endian
// header (sequence u32, stream id u32, flags u8, capacity u16, data length
// u16, CRC u32) followed by up to 1500 data bytes. The record keeps the
// bytes exactly as they travel, so sending is writing the first
// GetWireSize() bytes and receiving is copying a datagram in.
class NetPacket {
 public:
  enum Flag : uint8_t {
    kAcknowledgement = 1,
    kReliable = 2,
    kReliableAlternative = 4,  // never set here; peers may, and it counts as kReliable
    kLastPacket = 8,
  };
  static constexpr uint16_t kHeaderSize = 17;
  static constexpr uint16_t kMinCapacity = 64;
  static constexpr uint16_t kMaxCapacity = 1500;
  static constexpr uint16_t kAcknowledgementCapacity = 576;

  // The capacity is clamped to 64..1500; data all zero; flag 8 set.
  explicit NetPacket(uint16_t capacity = kMaxCapacity, uint32_t sequence = 0, uint32_t streamId = 0,
                     uint8_t flags = 0);

  // The header and read position only; the data stay as they are.
  void CopyHeader(const NetPacket& other);

  uint32_t GetSequenceNumber() const { return ReadU32(0); }
  void SetSequenceNumber(uint32_t sequence) { WriteU32(0, sequence); }
  uint32_t GetStreamId() const { return ReadU32(4); }
  void SetStreamId(uint32_t streamId) { WriteU32(4, streamId); }
  uint8_t GetFlags() const { return m_bytes[8]; }
  uint16_t GetCapacity() const { return ReadU16(9); }
  uint32_t GetCrc() const { return ReadU32(13); }
  void SetCrc(uint32_t crc) { WriteU32(13, crc); }

  uint16_t GetHeaderSize() const { return kHeaderSize; }
  uint16_t GetDataLength() const { return ReadU16(11); }
  // capacity - data length - 17; 0 when a received header claims more.
  uint16_t GetFreeSpace() const;
  uint16_t GetUnreadSize() const { return static_cast<uint16_t>(GetDataLength() - m_readPosition); }
  uint16_t GetReadPosition() const { return m_readPosition; }
  // 17 + data length: the bytes that go on the wire.
  size_t GetWireSize() const { return kHeaderSize + static_cast<size_t>(GetDataLength()); }

  // True when every bit of `flag` is set. Flags above 8 throw.
  bool GetFlag(int flag) const;
  void SetFlag(int flag);
  void ResetFlag(int flag);
  // Flag 2 or flag 4.
  bool IsReliable() const { return (GetFlags() & (kReliable | kReliableAlternative)) != 0; }

  // Appends at the end of the data; refused whole (logged, 0) when it does
  // not fit.
  uint16_t Write(const void* bytes, uint16_t count);
  // Takes from the read position on; refused whole (logged, 0) when fewer
  // bytes are unread.
  uint16_t Read(void* buffer, uint16_t count);

  // The CRC of the wire bytes with the CRC field taken as 0.
  uint32_t ComputeCrc() const;
  bool IsCrcValid() const { return ComputeCrc() == GetCrc(); }
  void StampCrc() { SetCrc(ComputeCrc()); }

  // The acknowledgement of this (received) packet: its header with flag 1
  // added, as many zero data bytes as it carries, and its own CRC.
  NetPacket MakeAcknowledgement() const;

  // The wire bytes, header first; a datagram is received by copying into it.
  const uint8_t* GetBytes() const { return m_bytes; }
  uint8_t* GetBytes() { return m_bytes; }
  static constexpr size_t kBufferSize = kHeaderSize + kMaxCapacity;

  // zlib's CRC-32, continuing from `crc` (0 to start).
  static uint32_t Crc32(const void* bytes, size_t count, uint32_t crc = 0);

 private:
  uint32_t ReadU32(size_t offset) const;
  uint16_t ReadU16(size_t offset) const;
  void WriteU32(size_t offset, uint32_t value);
  void WriteU16(size_t offset, uint16_t value);
  void SetDataLength(uint16_t length) { WriteU16(11, length); }
  static void CheckFlag(int flag, const char* error);

  uint8_t m_bytes[kBufferSize];
  uint16_t m_readPosition = 0;
};
