#pragma once
// The CRC-32 of what a tool data source gives, as the checksum tools run it.
#include "tools/XmCheckNumbers.h"
#include "tools/XmToolDataStream.h"

inline String CRC32Over(TToolDataSource* source) {
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  list.CalculateChecksums(source, 0);
  return crc.GetResultHex();
}
