// Builds Outlook Express 5 folder files (".dbx") byte by byte for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DbxBuilder {
  // The buffer starts as 0x300 zero bytes, so the header field Root writes at 228 already exists,
  // and the first Alloc returns 0x300.
  std::string data = std::string(0x300, '\0');

  // Writes v little-endian, padding the buffer with zeros when at + 4 passes its end; 0x11223344
  // becomes the bytes 44 33 22 11.
  void Put32(std::size_t at, std::uint32_t v) {
    if (data.size() < at + 4) data.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(v >> (8 * i));
  }
  void Put8(std::size_t at, std::uint8_t v) {
    if (data.size() < at + 1) data.resize(at + 1, '\0');
    data[at] = static_cast<char>(v);
  }
  // Appends n zero bytes and returns the old size, which is the offset of the new space.
  std::uint32_t Alloc(std::size_t n) {
    const auto at = static_cast<std::uint32_t>(data.size());
    data.resize(data.size() + n, '\0');
    return at;
  }
  void Root(std::uint32_t node) { Put32(228, node); }

  struct Entry {
    std::uint32_t record, child = 0;
    std::int32_t childValues = 0;
  };
  // Lays out a 24-byte head and then 12 bytes per entry (record, child, childValues); two entries
  // take 48 bytes.
  std::uint32_t Node(const std::vector<Entry>& entries, std::uint32_t left = 0, std::int32_t leftValues = 0) {
    const std::uint32_t n = Alloc(24 + 12 * entries.size());
    Put32(n + 8, left);
    // The entry count is stored in one byte, so 256 entries would be written as 0.
    Put8(n + 17, static_cast<std::uint8_t>(entries.size()));
    Put32(n + 20, static_cast<std::uint32_t>(leftValues));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Put32(n + 24 + 12 * i, entries[i].record);
      Put32(n + 28 + 12 * i, entries[i].child);
      Put32(n + 32 + 12 * i, static_cast<std::uint32_t>(entries[i].childValues));
    }
    return n;
  }
  // A block holding bytes; its own offset set to self (0: its real offset).
  std::uint32_t Block(const std::string& bytes, std::uint32_t next = 0, std::uint32_t count = 0xFFFFFFFF) {
    // 528 bytes is a 16-byte header followed by a 512-byte payload.
    const std::uint32_t b = Alloc(528);
    Put32(b, b);
    // The sentinel 0xFFFFFFFF means the stored count is taken from bytes.size().
    Put32(b + 8, count == 0xFFFFFFFF ? static_cast<std::uint32_t>(bytes.size()) : count);
    Put32(b + 12, next);
    data.replace(b + 16, bytes.size(), bytes);
    return b;
  }
  // A chain of blocks of at most 512 bytes; returns the first block's offset.
  std::uint32_t Chain(const std::string& message, std::vector<std::uint32_t>* blocks = nullptr) {
    std::vector<std::uint32_t> offs;
    // The offs.empty() test gives an empty message one empty block; a 1000-byte message gets
    // blocks of 512 and 488 bytes.
    for (std::size_t at = 0; at < message.size() || offs.empty(); at += 512) offs.push_back(Block(message.substr(at, 512)));
    // Each block's next field points to the following block; the last one keeps 0.
    for (std::size_t i = 0; i + 1 < offs.size(); ++i) Put32(offs[i] + 12, offs[i + 1]);
    if (blocks) *blocks = offs;
    return offs[0];
  }
  std::uint32_t Record84(std::uint32_t firstBlock) {
    const std::uint32_t r = Alloc(104);
    // The offset sits above a low byte of 0x84, so it must fit in 24 bits.
    Put32(r + 24, firstBlock << 8 | 0x84);
    return r;
  }
  std::uint32_t Record04(std::uint32_t at96, std::uint32_t at100) {
    const std::uint32_t r = Alloc(104);
    Put32(r + 24, 0x04 | 0x100);
    Put32(r + 96, at96);
    Put32(r + 100, at100);
    return r;
  }
};
