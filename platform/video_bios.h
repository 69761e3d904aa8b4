// The video BIOS (INT 10h), the equipment list (INT 11h) and text memory
// segments, as an EGA-class colour adapter answers them.
#pragma once

#include <cstdint>

#include "platform/registers.h"

// INT 10h: AH 01h cursor shape (CH start, CL end; CX 2000h hides it),
// AH 12h BL 10h EGA information (BH 0 colour, BL memory), AX 1130h font
// information (CX character height: 16, or 8 in the 50-row mode),
// AH 0Fh current video mode in AL.
void int10 (registers &r);

// INT 11h: the equipment word (initial video mode in bits 4-5: 2 = 80x25 colour).
uint16_t int11 ();

// The text memory at a segment: B800h is the colour page; B000h, with no
// monochrome adapter present, is memory nobody shows. At least 4000 bytes.
uint8_t *text_memory (uint16_t segment);
