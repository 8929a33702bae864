#!/usr/bin/env python3
"""Draws TBTSysMenuImages.bmp: the four 16x16 images of a maximised MDI
child's system menu side by side (64x16, 4 bits per pixel), black glyphs on
silver, which is the mask colour: 0 close, 1 maximise, 2 minimise, 3 restore."""
import struct, sys

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, SILVER = 0, 7

IMAGES = [
    # close: a cross of two-pixel strokes
    ["................",
     "................",
     "................",
     "................",
     "....##....##....",
     ".....##..##.....",
     "......####......",
     ".......##.......",
     "......####......",
     ".....##..##.....",
     "....##....##....",
     "................",
     "................",
     "................",
     "................",
     "................"],
    # maximise: a window with a thick title bar
    ["................",
     "................",
     "................",
     "...#########....",
     "...#########....",
     "...#.......#....",
     "...#.......#....",
     "...#.......#....",
     "...#.......#....",
     "...#.......#....",
     "...#.......#....",
     "...#########....",
     "................",
     "................",
     "................",
     "................"],
    # minimise: a bar at the bottom
    ["................",
     "................",
     "................",
     "................",
     "................",
     "................",
     "................",
     "................",
     "................",
     "................",
     "....######......",
     "....######......",
     "................",
     "................",
     "................",
     "................"],
    # restore: two overlapping windows
    ["................",
     "................",
     "................",
     "......######....",
     "......######....",
     "......#....#....",
     "....######.#....",
     "....######.#....",
     "....#....###....",
     "....#....#......",
     "....#....#......",
     "....######......",
     "................",
     "................",
     "................",
     "................"],
]

def main(path):
    width, height = 64, 16
    pixels = [[SILVER] * width for _ in range(height)]
    for i, image in enumerate(IMAGES):
        assert len(image) == 16 and all(len(row) == 16 for row in image)
        for y, row in enumerate(image):
            for x, c in enumerate(row):
                if c == '#':
                    pixels[y][i * 16 + x] = BLACK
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
    main(sys.argv[1] if len(sys.argv) > 1 else "TBTSysMenuImages.bmp")
