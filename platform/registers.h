// The processor registers passed to software interrupts (video BIOS,
// equipment list, FOSSIL).
#pragma once

#include <cstdint>

struct registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  // ES:DI, the far pointer to a buffer of a block transfer.
  const uint8_t *es_di = nullptr;

  uint8_t ah () const { return ax >> 8; }
  uint8_t al () const { return ax & 0xff; }
  uint8_t bh () const { return bx >> 8; }
  uint8_t bl () const { return bx & 0xff; }
  void set_ah (uint8_t v) { ax = (ax & 0x00ff) | (v << 8); }
  void set_al (uint8_t v) { ax = (ax & 0xff00) | v; }
  void set_bh (uint8_t v) { bx = (bx & 0x00ff) | (v << 8); }
  void set_bl (uint8_t v) { bx = (bx & 0xff00) | v; }
};
