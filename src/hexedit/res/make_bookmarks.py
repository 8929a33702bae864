#!/usr/bin/env python3
"""Draws KovBookmarks.bmp: ten 16x16 bookmark glyphs side by side (160x16,
4 bits per pixel), a blue ribbon with its white digit, fuchsia transparent."""
import struct, sys

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, BLUE, FUCHSIA, WHITE = 0, 4, 12, 13, 15

DIGITS = {  # 3x5 glyphs
    '0': ["111", "101", "101", "101", "111"], '1': ["010", "110", "010", "010", "111"],
    '2': ["111", "001", "111", "100", "111"], '3': ["111", "001", "111", "001", "111"],
    '4': ["101", "101", "111", "001", "001"], '5': ["111", "100", "111", "001", "111"],
    '6': ["111", "100", "111", "101", "111"], '7': ["111", "001", "010", "010", "010"],
    '8': ["111", "101", "111", "101", "111"], '9': ["111", "101", "111", "001", "111"],
}

def glyph(d):
    px = [[FUCHSIA] * 16 for _ in range(16)]
    # Ribbon: columns 3..12, rows 1..14, with a notch at the bottom.
    for y in range(1, 15):
        for x in range(3, 13):
            if y >= 12 and abs(x - 7.5) < (y - 11) * 1.5:
                continue
            edge = x in (3, 12) or y == 1 or (y >= 11 and abs(x - 7.5) >= (y - 11) * 1.5 - 1.5 and
                                               abs(x - 7.5) < (y - 11) * 1.5 + 0.5 and y >= 12)
            px[y][x] = NAVY if edge else BLUE
    rows = DIGITS[d]
    # Scale the digit to 2 pixels high for readability.
    for gy, line in enumerate(rows):
        for gx, bit in enumerate(line):
            for sy in range(2):
                px[3 + gy * 2 + sy][6 + gx] = WHITE if bit == '1' else BLUE
    return px

def main(path):
    width, height = 160, 16
    pixels = [[FUCHSIA] * width for _ in range(height)]
    for i in range(10):
        g = glyph(str(i))
        for y in range(16):
            for x in range(16):
                pixels[y][i * 16 + x] = g[y][x]
    stride = (width * 4 + 31) // 32 * 4
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(0, width, 2):
            row.append((pixels[y][x] << 4) | pixels[y][x + 1])
        row += b"\0" * (stride - len(row))
        data += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "KovBookmarks.bmp")
