#pragma once
// Record checksums of Intel HEX (two's complement of the byte sum) and of
// Motorola S-records and ETL extended (one's complement); the exporters
// write them and the importers check them.
#include <cstddef>
#include <cstdint>

inline uint8_t ByteSum(const uint8_t* header, size_t headerCount, const uint8_t* data, size_t dataCount) {
  unsigned s = 0;
  for (size_t i = 0; i < headerCount; ++i) s += header[i];
  for (size_t i = 0; i < dataCount; ++i) s += data[i];
  return static_cast<uint8_t>(s);
}
inline uint8_t IntelChecksum(const uint8_t* header, size_t headerCount, const uint8_t* data, size_t dataCount) {
  return static_cast<uint8_t>(0x100 - ByteSum(header, headerCount, data, dataCount));
}
inline uint8_t SRecordChecksum(const uint8_t* header, size_t headerCount, const uint8_t* data, size_t dataCount) {
  return static_cast<uint8_t>(0xFF - ByteSum(header, headerCount, data, dataCount));
}
