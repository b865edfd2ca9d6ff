#include "pc/vectors.h"
#include "pc/dos.h"
#include "pc/far_mem.h"
#include "pc/segments.h"

void ReadVector(uint8_t number, FarPtr& vector) {
  uint16_t at = static_cast<uint16_t>(number * 4);
  set_fs(VectorSegment);
  vector.offset = rdfs16(at);
  vector.segment = rdfs16(static_cast<uint16_t>(at + 2));
}

void WriteVector(uint8_t number, FarPtr vector) { DosSetVector(number, vector); }
