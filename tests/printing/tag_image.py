#!/usr/bin/env python3
"""Reads (and, for test fixtures, writes) the label-stock record on an image
of a MIFARE Classic 1K card: 64 blocks of 16 bytes, sector s = blocks
4s..4s+3, block 3 of a sector its trailer.

The record is kept three times, in the zones at sector offsets 0, 4 and 8
(sectors 3-6, 7-10, 11-14), data blocks 0-2 only. Each run of blocks is
scrambled twice with the byte scramble (16-bit register k starting at the
key; out = b ^ (k >> 8); k = (k + scrambled byte) * 52845 + 22719), first
with key 1, then with key 2. A run of several blocks is one stream; unused
bytes after a run's data are plain zeros.

decode IMAGE KEY1 KEY2         prints JSON: trailers and the three zones
make-older IMAGE KEY1 KEY2 KEYA KEYB UID SPEC.json
                                writes a card holding a record in the
                                layout of versions up to 5.5.2.61
"""
import json
import sys

from keyed_scramble import scramble, unscramble


class Card:
    def __init__(self, image, key1, key2):
        assert len(image) == 1024, len(image)
        self.image, self.key1, self.key2 = bytearray(image), key1, key2

    def block(self, sector, block):
        at = (sector * 4 + block) * 16
        return bytes(self.image[at:at + 16])

    def run(self, positions):
        return b"".join(self.block(s, b) for s, b in positions)

    def decode(self, raw):
        return unscramble(unscramble(raw, self.key2), self.key1)

    def older_text(self, raw):
        n = raw[0]
        if n > len(raw) - 1:
            raise ValueError("older text length %d beyond %d bytes" % (n, len(raw)))
        return self.decode(raw[1:1 + n]).decode("latin-1")


def walk(sector, block, count):
    """count data block positions from (sector, block), skipping trailers."""
    out = []
    for _ in range(count):
        out.append((sector, block))
        block += 1
        if block == 3:
            sector, block = sector + 1, 0
    return out


def number(b, at, size):
    v = 0
    for x in b[at:at + size]:
        v = (v << 8) | x
    return v


def text_field(card, positions):
    d = card.decode(card.run(positions))
    n = d[0]
    if n > len(d) - 1:
        raise ValueError("text length %d beyond its run" % n)
    return d[1:1 + n].decode("latin-1")


def decimal(text, start, length, default):
    s = text[start - 1:start - 1 + length].strip()
    return int(s) if s.isdigit() else default


def decode_zone(card, z):
    s = z + 3
    raw0 = card.block(s, 0)
    b0 = card.decode(raw0)
    version = tuple(b0[:4])
    if version < (5, 5, 2, 0) or version > (10, 0, 0, 0):
        version = tuple(int(p) for p in card.older_text(raw0).split("."))
    if version <= (5, 5, 2, 61):
        return decode_older_zone(card, z, version)
    m = card.decode(card.block(s + 1, 2))
    rolls = m[4]
    links = card.decode(card.block(s + 2, 1))
    used_blocks = [card.decode(card.block(s + 3, i)) for i in range(3)]
    return {
        "layout": "current",
        "version": ".".join(str(p) for p in version),
        "oem": b0[4],
        "buffer": b0[5],
        "day": number(b0, 6, 2),
        "stampedBy": b0[8:10].decode("latin-1").rstrip("\0"),
        "wastage": b0[10],
        "orderCode": text_field(card, walk(s, 1, 2)),
        "orderCodeLength": card.decode(card.run(walk(s, 1, 2)))[0],
        "software": text_field(card, walk(s + 1, 0, 2)),
        "quantity": number(m, 0, 3),
        "pageHeight": m[3],
        "rolls": rolls,
        "nVertical": m[5] >> 4,
        "nHorizontal": m[5] & 15,
        "long": number(m, 6, 3),
        "batchCode": text_field(card, [(s + 2, 0)]),
        "links": [links[i:i + 4].decode("latin-1").strip() for i in (0, 4, 8)],
        "used": [number(used_blocks[(r - 1) // 5], ((r - 1) % 5) * 3, 3) for r in range(1, rolls + 1)],
    }


def decode_older_zone(card, z, version):
    s = z + 3
    t = lambda positions: card.older_text(card.run(positions))
    head = t([(s, 1)])
    media = t([(s + 2, 0)])
    layout = t([(s + 2, 1)])
    return {
        "layout": "older",
        "version": ".".join(str(p) for p in version),
        "oem": ord(head[0]) - 32 if len(head) >= 6 else None,
        "buffer": decimal(head, 2, 3, 100),
        "orderCode": t(walk(s, 2, 2)),
        "software": t(walk(s + 1, 1, 2)),
        "quantity": decimal(media, 1, 6, 0),
        "pageHeight": decimal(media, 7, 6, 0),
        "rolls": decimal(media, 13, 2, 1),
        "nVertical": decimal(layout, 1, 3, 1),
        "nHorizontal": decimal(layout, 4, 3, 1),
        "long": decimal(layout, 7, 8, 100),
        "batchCode": t(walk(s + 2, 2, 2)),
        "used": decimal(t([(s + 3, 1)]), 1, 15, 0),
        "video": t([(s + 3, 2)]),
    }


def decode(card):
    out = {"trailers": [card.block(s, 3).hex(" ").upper() for s in range(16)], "zones": []}
    for z in (0, 4, 8):
        try:
            out["zones"].append(decode_zone(card, z))
        except (ValueError, IndexError) as e:
            out["zones"].append({"error": str(e)})
    return out


def make_older(key1, key2, key_a, key_b, uid, spec):
    """A set-up card with an older-layout record in all three zones."""
    image = bytearray(1024)
    u = bytes.fromhex(uid)
    image[0:16] = u + bytes([u[0] ^ u[1] ^ u[2] ^ u[3], 0x08, 0x04, 0x00]) + bytes(range(0x68, 0x70))
    for s in range(16):
        if 3 <= s <= 14:
            trailer = bytes.fromhex(key_a) + bytes([0x78, 0x77, 0x88, 0x69]) + bytes.fromhex(key_b)
        else:
            trailer = b"\xff" * 6 + bytes([0xFF, 0x07, 0x80, 0x69]) + b"\xff" * 6
        image[(s * 4 + 3) * 16:(s * 4 + 4) * 16] = trailer

    def put(positions, text):
        data = text.encode("latin-1")
        raw = bytes([len(data)]) + scramble(scramble(data, key1), key2)
        raw = raw.ljust(16 * len(positions), b"\0")
        for i, (sec, blk) in enumerate(positions):
            at = (sec * 4 + blk) * 16
            image[at:at + 16] = raw[16 * i:16 * i + 16]

    for z in (0, 4, 8):
        s = z + 3
        put([(s, 0)], spec["version"])
        put([(s, 1)], chr(spec["oem"] + 32) + "%03d" % spec["buffer"] + "--")
        put(walk(s, 2, 2), spec["orderCode"])
        put(walk(s + 1, 1, 2), spec["software"])
        put([(s + 2, 0)], "%6d%6d%2d" % (spec["quantity"], spec["pageHeight"], spec["rolls"]))
        put([(s + 2, 1)], "%3d%3d%8d" % (spec["nVertical"], spec["nHorizontal"], spec["long"]))
        put(walk(s + 2, 2, 2), spec["batchCode"])
        put([(s + 3, 1)], str(spec["used"][z // 4]))
        put([(s + 3, 2)], spec["video"])
    return bytes(image)


def main(argv):
    if len(argv) >= 4 and argv[0] == "decode":
        image = open(argv[1], "rb").read()
        print(json.dumps(decode(Card(image, int(argv[2], 0), int(argv[3], 0)))))
        return 0
    if len(argv) == 8 and argv[0] == "make-older":
        spec = json.load(open(argv[7]))
        image = make_older(int(argv[2], 0), int(argv[3], 0), argv[4], argv[5], argv[6], spec)
        open(argv[1], "wb").write(image)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
