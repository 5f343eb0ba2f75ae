#!/usr/bin/env python3
"""Carves the page pictures out of a thermal printer (DPL) stream.

Each page is "<STX>IBBLabel<n><CR><LF>", a 1-bit BMP picture, then a label
format that prints graphic "Label<n>". Writes every picture as page-<n>.bmp
into OUTDIR and prints a JSON list of {number, width, height, file}.
Exits 1 with a message on the first record that does not follow the format.

usage: dpl_pictures.py STREAM OUTDIR
"""
import json
import os
import re
import struct
import sys


def fail(msg):
    print("dpl_pictures: " + msg, file=sys.stderr)
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    pages = []
    for m in re.finditer(rb"\x02IBBLabel(\d+)\r\n", data):
        number = int(m.group(1))
        at = m.end()
        if data[at:at + 2] != b"BM":
            fail("no BMP after image record %d" % number)
        size, r1, r2, off = struct.unpack_from("<IHHI", data, at + 2)
        (hsize, width, height, planes, bpp, comp, isize, xppm, yppm, used,
         important) = struct.unpack_from("<IiiHHIIiiII", data, at + 14)
        row = (width + 31) // 32 * 4
        if off != 62 or hsize != 40 or planes != 1 or bpp != 1 or comp != 0:
            fail("picture %d: not a plain 1-bit BMP" % number)
        if isize != size - 62 or isize < row * abs(height):
            fail("picture %d: sizes do not agree" % number)
        if xppm != 7874 or yppm != 7874 or used != 2 or important != 2:
            fail("picture %d: resolution or colour counts wrong" % number)
        bmp = data[at:at + size]
        if len(bmp) != size:
            fail("picture %d is cut short" % number)
        rest = data[at + size:]
        fmt = re.match(rb"\x02L\r\nD11\r\nm\r\n", rest)
        if not fmt:
            fail("picture %d is not followed by a label format" % number)
        if not re.search(rb"1Y11000000\d{5}Label%d\r\nE\r\n" % number, rest[:400]):
            fail("the label format after picture %d does not print it" % number)
        name = os.path.join(out, "page-%d.bmp" % number)
        with open(name, "wb") as f:
            f.write(bmp)
        pages.append({"number": number, "width": width, "height": abs(height), "file": name})
    print(json.dumps(pages))


if __name__ == "__main__":
    main()
