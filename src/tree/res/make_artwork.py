#!/usr/bin/env python3
"""Draws the tree view's bitmaps and cursors:
  LtCheckLight.bmp LtCheckDark.bmp LtTickLight.bmp LtTickDark.bmp LtFlat.bmp
      25 check images of 16 x 16 side by side, 4 bits per pixel (white, silver
      and grey are remapped to the system colours when loaded)
  LtXP.bmp        the same 25 images in 24 bits per pixel
  LtUtilities.bmp 9 glyphs of 16 x 16 at 8 bits per pixel: drop marks before
                  and after, sort arrows (descending, ascending; classic, then
                  themed), plus, minus, dot
  LtHeaderSplit.cur LtVertSplit.cur  32 x 32 two-colour cursors
  LtMoveAll.bmp LtMoveNS.bmp LtMoveEW.bmp  32 x 32 wheel panning pictures in
                  24 bits per pixel (a grey disc with arrows, fuchsia around)
  LtMove*.cur     32 x 32 two-colour panning cursors: the disc's arrows in all
                  directions, vertical, horizontal, and one of eight directions
Image 0 of a check strip is empty; 1-8 radio buttons, 9-20 check boxes and
21-24 push buttons, four each: normal, hot, pressed, disabled (radio buttons
and check boxes unchecked, then checked; check boxes then mixed).
Fuchsia is the transparent colour."""
import os
import struct
import sys

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, SILVER, GREY, BLUE, FUCHSIA, WHITE, NAVY, GREEN = (0, 0, 0), (192, 192, 192), (128, 128, 128), \
    (0, 0, 255), (255, 0, 255), (255, 255, 255), (0, 0, 128), (0, 128, 0)


def canvas(w, h, colour=FUCHSIA):
    return [[colour] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = colour


def frame(px, x0, y0, x1, y1, tl, br):
    for x in range(x0, x1 + 1):
        px[y0][x] = tl
        px[y1][x] = br
    for y in range(y0, y1 + 1):
        px[y][x0] = tl
        px[y][x1] = br


def check_mark(px, colour, thick):
    # A check from (4,8) down to (6,10) and up to (11,5).
    points = [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5), (11, 4)]
    for x, y in points:
        for d in range(3 if thick else 2):
            px[y + d][x] = colour


def disc(px, cx, cy, r, colour):
    for y in range(16):
        for x in range(16):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = colour


def ring(px, cx, cy, r, outer, inner):
    for y in range(16):
        for x in range(16):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= r * r:
                px[y][x] = outer if d > (r - 1.2) ** 2 else inner


def check_image(index, style):
    """style: (border colour, thick mark, flat, xp)"""
    border, thick, flat, xp = style
    px = canvas(16, 16)
    if index == 0:
        return px
    kind, state = (index - 1) // 4, (index - 1) % 4  # state: normal, hot, pressed, disabled
    face = SILVER if state in (2, 3) else WHITE
    mark = GREY if state == 3 else (GREEN if xp else BLACK)
    edge = GREY if state == 3 else border
    if kind in (0, 1):  # radio, unchecked then checked
        ring(px, 7.5, 7.5, 6, edge, face)
        if state == 1:
            ring(px, 7.5, 7.5, 5, (255, 200, 60) if xp else GREY, face)
        if kind == 1:
            disc(px, 7.5, 7.5, 2.2, mark)
        return px
    if kind in (2, 3, 4):  # check box: unchecked, checked, mixed
        rect(px, 2, 2, 13, 13, face)
        if flat or xp:
            frame(px, 1, 1, 14, 14, edge, edge)
            if state == 1:
                frame(px, 2, 2, 13, 13, (255, 200, 60) if xp else GREY, (255, 200, 60) if xp else GREY)
        else:
            frame(px, 1, 1, 14, 14, GREY, WHITE)
            frame(px, 2, 2, 13, 13, edge, SILVER)
            if state == 1:
                frame(px, 3, 3, 12, 12, SILVER, SILVER)
        if kind == 3:
            check_mark(px, mark, thick)
        if kind == 4:
            rect(px, 5, 5, 10, 10, GREY if state != 3 else SILVER)
        return px
    # push button
    rect(px, 1, 1, 14, 14, SILVER)
    if state == 2:
        frame(px, 1, 1, 14, 14, BLACK, WHITE)
        frame(px, 2, 2, 13, 13, GREY, SILVER)
    else:
        frame(px, 1, 1, 14, 14, WHITE, BLACK)
        frame(px, 2, 2, 13, 13, SILVER if state != 1 else WHITE, GREY)
    return px


def utility_image(index):
    px = canvas(16, 16)
    if index in (0, 1):  # drop marks: an arrow pointing right, at the top or bottom
        y0 = 1 if index == 0 else 9
        for i in range(6):
            for y in range(y0 + i // 2, y0 + 6 - i // 2):
                px[y][3 + i] = NAVY
        rect(px, 9, y0 + 2, 13, y0 + 3, NAVY)
        return px
    if index in (2, 3, 4, 5):  # sort arrows: 2, 4 descending; 3, 5 ascending; 4, 5 themed
        down = index in (2, 4)
        colour = GREY if index >= 4 else BLACK
        for row in range(5):
            width = 4 - row if down else row
            y = 6 + row
            for x in range(8 - width, 8 + width + 1):
                px[y][x] = colour
        return px
    if index == 6:
        rect(px, 3, 7, 12, 8, BLACK)
        rect(px, 7, 3, 8, 12, BLACK)
    elif index == 7:
        rect(px, 3, 7, 12, 8, BLACK)
    else:
        disc(px, 7.5, 7.5, 2.5, BLACK)
    return px


def strip(images):
    h = len(images[0])
    return [sum((img[y] for img in images), []) for y in range(h)]


def write_bmp(path, pixels, bits, palette=None):
    h, w = len(pixels), len(pixels[0])
    stride = (w * bits + 31) // 32 * 4
    data = bytearray()
    index = {c: i for i, c in enumerate(palette)} if palette else None
    for y in reversed(range(h)):
        row = bytearray()
        if bits == 24:
            for r, g, b in pixels[y]:
                row += bytes((b, g, r))
        elif bits == 8:
            row += bytes(index[c] for c in pixels[y])
        else:
            for x in range(0, w, 2):
                row.append((index[pixels[y][x]] << 4) | index[pixels[y][x + 1]])
        row += b"\0" * (stride - len(row))
        data += row
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in (palette or []))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, len(palette or []), 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + data)


def write_cursor(path, rows, hotspot):
    """rows: 32 strings of '.' (transparent), '#' (black), 'o' (white)."""
    xor, mask = bytearray(), bytearray()
    for line in reversed(rows):
        xbits = mbits = 0
        for x in range(32):
            c = line[x] if x < len(line) else "."
            xbits = (xbits << 1) | (1 if c == "o" else 0)
            mbits = (mbits << 1) | (1 if c == "." else 0)
        xor += struct.pack(">I", xbits)
        mask += struct.pack(">I", mbits)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = info + struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0) + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def split_cursor(horizontal):
    grid = [["."] * 32 for _ in range(32)]
    def put(x, y, c):
        if horizontal:
            grid[y][x] = c
        else:
            grid[x][y] = c
    # A double bar across the middle with arrows on both sides.
    for i in range(6, 26):
        for d in (-2, 2):
            put(15 + d, i, "#")
        put(14, i, "o")
        put(16, i, "o")
    for i in range(4):
        for j in range(-i, i + 1):
            put(6 + i, 15 + j, "#")
            put(25 - i, 15 + j, "#")
    for x in range(6, 12):
        put(x, 15, "#")
    for x in range(20, 26):
        put(x, 15, "#")
    return ["".join(r) for r in grid]


# Unit steps of the eight panning directions (x right, y down).
DIRECTIONS = {"N": (0, -1), "S": (0, 1), "E": (1, 0), "W": (-1, 0),
              "NE": (1, -1), "NW": (-1, -1), "SE": (1, 1), "SW": (-1, 1)}


def arrow_points(direction, centre=15.5, tip=13, base=8, half=4):
    """A filled triangle pointing away from the centre: pixels (x, y)."""
    dx, dy = direction
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    px, py = -uy, ux
    out = set()
    for y in range(32):
        for x in range(32):
            rx, ry = x + 0.5 - centre - 0.5, y + 0.5 - centre - 0.5
            along = rx * ux + ry * uy
            across = abs(rx * px + ry * py)
            if base <= along <= tip and across <= half * (tip - along) / (tip - base):
                out.add((x, y))
    return out


def panning_picture(directions):
    """The panning window's picture: a disc with arrows and a dot."""
    px = canvas(32, 32)
    light, dark = (224, 224, 224), (64, 64, 64)
    for y in range(32):
        for x in range(32):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if d <= 15.5:
                px[y][x] = dark if d > 14.3 else light
    for name in directions:
        for x, y in arrow_points(DIRECTIONS[name]):
            px[y][x] = BLACK
    for x, y in ((15, 15), (16, 15), (15, 16), (16, 16)):
        px[y][x] = BLACK
    return px


def panning_cursor(directions):
    """The cursor while panning: arrows (black, white edge) around a dot."""
    grid = [["."] * 32 for _ in range(32)]
    filled = set()
    for name in directions:
        filled |= arrow_points(DIRECTIONS[name])
    filled |= {(15, 15), (16, 15), (15, 16), (16, 16)}
    for x, y in filled:
        for ex in (-1, 0, 1):
            for ey in (-1, 0, 1):
                if 0 <= x + ex < 32 and 0 <= y + ey < 32 and grid[y + ey][x + ex] == ".":
                    grid[y + ey][x + ex] = "o"
    for x, y in filled:
        grid[y][x] = "#"
    return ["".join(r) for r in grid]


PANNING = {"All": ["N", "S", "E", "W"], "NS": ["N", "S"], "EW": ["E", "W"]}


# Shaded expand buttons: a 9 x 9 square framed in slate blue, white at the
# top shading to a light grey-blue at the bottom, with a dark stroke.
def shaded_button(plus):
    px = canvas(9, 9)
    for y in range(1, 8):
        t = (y - 1) / 6.0
        c = tuple(int(round(255 + (e - 255) * t)) for e in (198, 206, 222))
        rect(px, 1, y, 7, y, c)
    frame(px, 0, 0, 8, 8, (122, 142, 167), (122, 142, 167))
    rect(px, 2, 4, 6, 4, (0, 0, 0))
    if plus:
        rect(px, 4, 2, 4, 6, (0, 0, 0))
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "LtXPButtonPlus.bmp"), shaded_button(True), 24)
    write_bmp(os.path.join(out, "LtXPButtonMinus.bmp"), shaded_button(False), 24)
    styles = {
        "LtCheckLight.bmp": (GREY, False, False, False),
        "LtCheckDark.bmp": (BLACK, False, False, False),
        "LtTickLight.bmp": (GREY, True, False, False),
        "LtTickDark.bmp": (BLACK, True, False, False),
        "LtFlat.bmp": (BLACK, False, True, False),
    }
    for name, style in styles.items():
        write_bmp(os.path.join(out, name), strip([check_image(i, style) for i in range(25)]), 4, VGA)
    write_bmp(os.path.join(out, "LtXP.bmp"), strip([check_image(i, ((0, 60, 116), True, True, True)) for i in range(25)]), 24)
    util = strip([utility_image(i) for i in range(9)])
    palette = VGA + [(0, 0, 0)] * (256 - len(VGA))
    write_bmp(os.path.join(out, "LtUtilities.bmp"), util, 8, palette)
    write_cursor(os.path.join(out, "LtHeaderSplit.cur"), split_cursor(True), (15, 15))
    write_cursor(os.path.join(out, "LtVertSplit.cur"), split_cursor(False), (15, 15))
    for name, directions in PANNING.items():
        write_bmp(os.path.join(out, "LtMove%s.bmp" % name), panning_picture(directions), 24)
        write_cursor(os.path.join(out, "LtMove%s.cur" % name), panning_cursor(directions), (15, 15))
    for name in DIRECTIONS:
        write_cursor(os.path.join(out, "LtMove%s.cur" % name), panning_cursor([name]), (15, 15))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
