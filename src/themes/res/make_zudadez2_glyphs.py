#!/usr/bin/env python3
"""Writes TBTZudadez2Glyphs.bmp: the Zudadez2 theme's four 16x16 MDI glyphs
side by side (64x16, 1 bit per pixel, palette black and white), each glyph
white on black: 0 close, 1 maximise, 2 minimise, 3 restore. Each row is 16
bits, bit 15 the leftmost pixel."""
import struct, sys

GLYPHS = [
    [0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0C30, 0x0660, 0x03C0,
     0x0180, 0x03C0, 0x0660, 0x0C30, 0x0000, 0x0000, 0x0000, 0x0000],
    [0x0000, 0x0000, 0x0000, 0x0000, 0x1FF0, 0x1FF0, 0x1010, 0x1010,
     0x1010, 0x1010, 0x1010, 0x1010, 0x1FF0, 0x0000, 0x0000, 0x0000],
    [0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
     0x0000, 0x0000, 0x0000, 0x0FC0, 0x0FC0, 0x0000, 0x0000, 0x0000],
    [0x0000, 0x0000, 0x0000, 0x0000, 0x07F0, 0x07F0, 0x0410, 0x1FD0,
     0x1FD0, 0x1070, 0x1040, 0x1040, 0x1FC0, 0x0000, 0x0000, 0x0000],
]


def main(path):
    width, height = 64, 16
    stride = 8  # 64 bits, already a multiple of 4 bytes
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        rows.append(b''.join(struct.pack('>H', g[y]) for g in GLYPHS))
    pixels = b''.join(rows)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    with open(path, 'wb') as f:
        f.write(header + info + palette + pixels)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'TBTZudadez2Glyphs.bmp')
