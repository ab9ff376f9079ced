#!/usr/bin/env python3
"""Draws the add-in's pictures: the menu icons, the pictures of the shared data module's image
lists and the animated logo, into the files beside this script.

The files are committed; run this again only to change a picture. Icons are 16 by 16 pixels in
16 colours (one image per .ico file); the logo is an animated GIF of a few frames. Each picture
is drawn from a grid of characters, one per pixel, named in PALETTE.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the icons (the standard VGA palette), by the character that draws them, in
# the order of the icons' colour table. "." is a transparent pixel (black under the mask).
SLOTS = [
    ("k", (0, 0, 0)),        # black
    ("r", (128, 0, 0)),      # dark red
    ("g", (0, 128, 0)),      # dark green
    ("o", (128, 128, 0)),    # olive
    ("b", (0, 0, 128)),      # navy
    ("p", (128, 0, 128)),    # purple
    ("t", (0, 128, 128)),    # teal
    ("s", (192, 192, 192)),  # silver
    ("d", (128, 128, 128)),  # grey
    ("R", (255, 0, 0)),      # red
    ("G", (0, 255, 0)),      # lime
    ("Y", (255, 255, 0)),    # yellow
    ("B", (0, 0, 255)),      # blue
    ("M", (255, 0, 255)),    # magenta
    ("C", (0, 255, 255)),    # aqua
    ("w", (255, 255, 255)),  # white
]
INDEX = {ch: i for i, (ch, _) in enumerate(SLOTS)}
INDEX["."] = INDEX["k"]


def colour_table():
    return [rgb for _, rgb in SLOTS]


def ico(rows):
    """The bytes of a 16x16, 4-bit .ico file drawn by 16 strings of 16 characters."""
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), rows
    table = colour_table()
    header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 4, 0, 16 * 16 // 2 + 16 * 4, 0, 0, 16, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in table)
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        for x in range(0, 16, 2):
            pixels.append((INDEX[row[x]] << 4) | INDEX[row[x + 1]])
        bits = 0
        for x in range(16):
            if row[x] == ".":
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"  # rows padded to 32 bits
    image = header + colours + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 16, 0, 1, 4,
                                                           len(image), 22)
    return directory + image


def lzw(indices, min_code_size):
    """GIF's LZW compression of a list of colour indices, as data sub-blocks."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, size):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    size = min_code_size + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear, size)
    prefix = ()
    for pixel in indices:
        candidate = prefix + (pixel,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], size)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        prefix = (pixel,)
    if prefix:
        emit(table[prefix], size)
    emit(end, size)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif(width, height, colours, frames, delay_cs):
    """An animated GIF looping for ever; each frame is a list of `height` rows of indices."""
    table = list(colours) + [(0, 0, 0)] * (16 - len(colours))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF3, 0, 0)  # global table of 16 colours
    for (r, g, b) in table:
        data += bytes((r, g, b))
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x04, delay_cs, 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data.append(4)
        data += lzw([i for row in frame for i in row], 4)
    data.append(0x3B)
    return bytes(data)


# ---- The menu icons ------------------------------------------------------------------------
ICONS = {
    "IDI_Favorites": [
        "................",
        ".......Y........",
        ".......Y........",
        "......YYY.......",
        "......YYY.......",
        "YYYYYYYYYYYYYYY.",
        ".YYYYYYYYYYYYY..",
        "..YYYYYYYYYYY...",
        "...YYYYYYYYY....",
        "...YYYYYYYYY....",
        "..YYYYY.YYYYY...",
        "..YYYY...YYYY...",
        ".YYY.......YYY..",
        ".YY.........YY..",
        "................",
        "................",
    ],
    "IDI_CodeFormat": [
        "................",
        "...bb......bb...",
        "..b..........b..",
        "..b..........b..",
        "..b..........b..",
        "..b..RRRRRR..b..",
        "..b..........b..",
        ".b...RRRR.....b.",
        "..b..........b..",
        "..b..RRRRRR..b..",
        "..b..........b..",
        "..b..........b..",
        "..b..........b..",
        "...bb......bb...",
        "................",
        "................",
    ],
    "IDI_Prefix": [
        "................",
        "....kkkkkkkk....",
        "...kwwwwwwwwk...",
        "..kwwBBwwwwwwk..",
        "..kwBwwBwwwwwk..",
        "..kwBBBBwwwwwk..",
        "..kwBwwBwRRwwk..",
        "..kwBwwBwRwRwk..",
        "..kwwwwwwRRwwk..",
        "..kwwwwwwRwRwk..",
        "..kwwwwwwRRwwk..",
        "...kwwwwwwwwk...",
        "....kkkkkkkk....",
        "................",
        "................",
        "................",
    ],
    "IDI_Correct": [
        "................",
        "..............g.",
        ".............gg.",
        "............ggg.",
        "...........ggg..",
        "..........ggg...",
        ".g.......ggg....",
        ".gg.....ggg.....",
        ".ggg...ggg......",
        "..ggg.ggg.......",
        "...ggggg........",
        "....ggg.........",
        ".....g..........",
        "................",
        "................",
        "................",
    ],
    "IDI_WarpSearch": [
        "................",
        "....kkkk........",
        "...kCCCCk.......",
        "..kCwwCCCk......",
        "..kCwCCCCk......",
        "..kCCCCCCk......",
        "..kCCCCCCk......",
        "...kCCCCk.......",
        "....kkkkkk......",
        "........kkk.....",
        ".........kkk....",
        "..........kkk...",
        "...........kk...",
        "................",
        "................",
        "................",
    ],
    "IDI_SwapEquation": [
        "................",
        "....B...........",
        "...BB...........",
        "..BBBBBBBBBBB...",
        "...BB...........",
        "....B...........",
        "................",
        "......kkkk......",
        "................",
        "......kkkk......",
        "................",
        "...........R....",
        "...........RR...",
        "...RRRRRRRRRRR..",
        "...........RR...",
        "...........R....",
    ],
    "IDI_Compile": [
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwbbbwwkwk....",
        "..kwwwwwwkkkk...",
        "..kwbbbbbwwwk...",
        "..kwwwwwwwwwk...",
        "..kwbbbbwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwbbbbbbwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkYYYY..",
        "..........YRRY..",
        "..........YRRY..",
        "..........YYYY..",
        "................",
    ],
    "IDI_RUN": [
        "................",
        "....g...........",
        "....gg..........",
        "....gGg.........",
        "....gGGg........",
        "....gGGGg.......",
        "....gGGGGg......",
        "....gGGGGGg.....",
        "....gGGGGGg.....",
        "....gGGGGg......",
        "....gGGGg.......",
        "....gGGg........",
        "....gGg.........",
        "....gg..........",
        "....g...........",
        "................",
    ],
}


def align_glyph(kind):
    """A glyph of the alignment palette: two blocks and the line they are aligned to."""
    rows = [["."] * 16 for _ in range(16)]

    def block(x0, y0, x1, y1, ch="B"):
        for y in range(y0, y1):
            for x in range(x0, x1):
                rows[y][x] = ch

    def vline(x):
        for y in range(1, 15):
            rows[y][x] = "k"

    def hline(y):
        for x in range(1, 15):
            rows[y][x] = "k"

    if kind == "left":
        vline(2); block(3, 3, 12, 6); block(3, 9, 9, 12)
    elif kind == "right":
        vline(13); block(4, 3, 13, 6); block(7, 9, 13, 12)
    elif kind == "hcenter":
        vline(8); block(3, 3, 14, 6, "t"); block(5, 9, 12, 12, "t")
    elif kind == "hwincenter":
        block(1, 1, 15, 2, "d"); block(1, 14, 15, 15, "d"); block(5, 5, 11, 11, "R")
    elif kind == "hspace":
        block(1, 5, 4, 11); block(6, 5, 9, 11); block(11, 5, 14, 11)
    elif kind == "top":
        hline(2); block(3, 3, 6, 12); block(9, 3, 12, 9)
    elif kind == "bottom":
        hline(13); block(3, 4, 6, 13); block(9, 7, 12, 13)
    elif kind == "vcenter":
        hline(8); block(3, 3, 6, 14, "t"); block(9, 5, 12, 12, "t")
    elif kind == "vwincenter":
        block(1, 1, 2, 15, "d"); block(14, 1, 15, 15, "d"); block(5, 5, 11, 11, "R")
    elif kind == "vspace":
        block(5, 1, 11, 4); block(5, 6, 11, 9); block(5, 11, 11, 14)
    return ["".join(r) for r in rows]


# The alignment pictures in the order of the image list's indexes.
ALIGN = ["vwincenter", "bottom", "hcenter", "hspace", "hwincenter", "left", "right", "top",
         "vcenter", "vspace"]

FAVORITES = {
    "category": [
        "................",
        "..rrrrrrrrrr....",
        "..rRRRRRRRRrk...",
        "..rRwwwwwwRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rRRRRRRRRrk...",
        "..rrrrrrrrrrk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
    ],
    "folder": [
        "................",
        "................",
        "..oooo..........",
        ".oYYYYo.........",
        ".oooooooooooo...",
        ".oYYYYYYYYYYok..",
        ".oYYYYYYYYYYok..",
        ".oYYYYYYYYYYok..",
        ".oYYYYYYYYYYok..",
        ".oYYYYYYYYYYok..",
        ".oYYYYYYYYYYok..",
        ".oooooooooooook.",
        "..kkkkkkkkkkkk..",
        "................",
        "................",
        "................",
    ],
    "file": [
        "................",
        "...kkkkkkk......",
        "...kwwwwwkk.....",
        "...kwwwwwkwk....",
        "...kwwwwwkkkk...",
        "...kwwwwwwwwk...",
        "...kwdddddwwk...",
        "...kwwwwwwwwk...",
        "...kwdddddwwk...",
        "...kwwwwwwwwk...",
        "...kwdddddwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
    ],
}

# The property check window's result states, by image index: corrected, warning.
RESULTS = {
    "corrected": [
        "................",
        "................",
        "............gg..",
        "...........gGg..",
        "..........gGg...",
        ".........gGg....",
        "..gg....gGg.....",
        "..gGg..gGg......",
        "...gGggGg.......",
        "....gGGg........",
        ".....gg.........",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    "warning": [
        "................",
        ".......kk.......",
        "......kYYk......",
        "......kYYk......",
        ".....kYYYYk.....",
        ".....kYkkYk.....",
        "....kYYkkYYk....",
        "....kYYkkYYk....",
        "...kYYYkkYYYk...",
        "...kYYYkkYYYk...",
        "..kYYYYYYYYYYk..",
        "..kYYYYkkYYYYk..",
        ".kYYYYYkkYYYYYk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    ],
}


def logo_frames():
    """The animated logo: a quill's nib writing a line that grows, 96 by 32 pixels."""
    width, height = 96, 32
    frames = []
    for f in range(6):
        rows = [[1] * width for _ in range(height)]  # white background
        for x in range(8, 88):  # the frame
            rows[2][x] = 2
            rows[29][x] = 2
        for y in range(2, 30):
            rows[y][8] = 2
            rows[y][87] = 2
        reach = 14 + f * 12
        for x in range(14, reach):  # the line written so far
            rows[22][x] = 3
            rows[23][x] = 3
        for i in range(12):  # the quill, slanting up from the line's end
            x = reach + i
            y = 21 - i
            if 0 <= x < width and 3 <= y < 29:
                rows[y][x] = 4
                if x + 1 < width:
                    rows[y][x + 1] = 5
        frames.append(rows)
    colours = [(0, 0, 0), (255, 255, 255), (0, 0, 128), (0, 0, 0), (128, 0, 0), (255, 255, 0)]
    return width, height, colours, frames


def main():
    for name, rows in ICONS.items():
        with open(os.path.join(HERE, name + ".ico"), "wb") as f:
            f.write(ico(rows))
    for i, kind in enumerate(ALIGN):
        with open(os.path.join(HERE, "Align%d.ico" % i), "wb") as f:
            f.write(ico(align_glyph(kind)))
    for i, kind in enumerate(["category", "folder", "file"]):
        with open(os.path.join(HERE, "Favorites%d.ico" % i), "wb") as f:
            f.write(ico(FAVORITES[kind]))
    for i, kind in enumerate(["corrected", "warning"]):
        with open(os.path.join(HERE, "CorrectResult%d.ico" % i), "wb") as f:
            f.write(ico(RESULTS[kind]))
    width, height, colours, frames = logo_frames()
    with open(os.path.join(HERE, "Logo1.gif"), "wb") as f:
        f.write(gif(width, height, colours, frames, 15))


if __name__ == "__main__":
    main()
