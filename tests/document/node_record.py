#!/usr/bin/env python3
"""Independent reader of node records ("TPF0" component streams) and of the
fine-tune file that wraps one in a resource header.

  node_record.py FILE            prints the record as JSON
  node_record.py --finetune FILE checks the resource header first

Pictures in "Picture.Data" are shown as their format name and the kind of
file inside them (checked by magic bytes), so tests can assert on them.
"""
import json
import struct
import sys


class Reader:
    def __init__(self, data, pos=0):
        self.d = data
        self.p = pos

    def take(self, n):
        if self.p + n > len(self.d):
            raise ValueError("record cut short at %d" % self.p)
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def byte(self):
        return self.take(1)[0]

    def short_string(self):
        return self.take(self.byte()).decode("utf-8")

    def value(self):
        t = self.byte()
        if t == 0:
            raise ValueError("unexpected end of list")
        if t == 1:
            items = []
            while self.d[self.p] != 0:
                items.append(self.value())
            self.p += 1
            return items
        if t == 2:
            return struct.unpack("<b", self.take(1))[0]
        if t == 3:
            return struct.unpack("<h", self.take(2))[0]
        if t == 4:
            return struct.unpack("<i", self.take(4))[0]
        if t == 5:
            self.take(10)
            return "extended"
        if t in (6, 7):
            s = self.take(self.byte()).decode("latin-1")
            return s if t == 6 else {"ident": s}
        if t == 8:
            return False
        if t == 9:
            return True
        if t == 10:
            n = struct.unpack("<I", self.take(4))[0]
            return {"binary": self.take(n)}
        if t == 11:
            members = []
            while True:
                s = self.short_string()
                if not s:
                    return {"set": members}
                members.append(s)
        if t == 12:
            n = struct.unpack("<I", self.take(4))[0]
            return self.take(n).decode("latin-1")
        if t == 13:
            return None
        if t == 18:
            n = struct.unpack("<I", self.take(4))[0]
            return self.take(2 * n).decode("utf-16-le")
        if t == 19:
            return struct.unpack("<q", self.take(8))[0]
        if t == 20:
            n = struct.unpack("<I", self.take(4))[0]
            return self.take(n).decode("utf-8")
        if t == 21:
            return struct.unpack("<d", self.take(8))[0]
        if t == 15:
            return struct.unpack("<f", self.take(4))[0]
        if t in (16, 17):
            return struct.unpack("<d", self.take(8))[0]
        raise ValueError("unknown value type %d at %d" % (t, self.p - 1))

    def node(self):
        if self.d[self.p] & 0xF0 == 0xF0:
            flags = self.byte()
            if flags & 2:
                self.value()
        cls = self.short_string()
        name = self.short_string()
        props = []
        while self.d[self.p] != 0:
            prop = self.short_string()
            props.append([prop, self.value()])
        self.p += 1
        children = []
        while self.d[self.p] != 0:
            children.append(self.node())
        self.p += 1
        return {"class": cls, "name": name, "props": props, "children": children}


def picture(data):
    n = data[0]
    fmt = data[1:1 + n].decode("utf-8")
    rest = data[1 + n:]
    if fmt in ("TBitmap", "TJPEGImage"):
        length = struct.unpack("<I", rest[:4])[0]
        assert length == len(rest) - 4, "picture length"
        rest = rest[4:]
    kinds = {b"BM": "BMP", b"\x89PNG\r\n\x1a\n": "PNG", b"GIF8": "GIF", b"\xff\xd8": "JPEG"}
    kind = next((k for m, k in kinds.items() if rest.startswith(m)), "unknown")
    return {"format": fmt, "file": kind, "size": len(rest)}


def jsonable(v, prop=""):
    if isinstance(v, dict) and "binary" in v:
        return picture(v["binary"]) if prop.endswith("Picture.Data") else {"bytes": len(v["binary"])}
    if isinstance(v, list):
        return [jsonable(x) for x in v]
    return v


def clean(node):
    node["props"] = [[p, jsonable(v, p)] for p, v in node["props"]]
    for c in node["children"]:
        clean(c)
    return node


def read_record(data, pos=0):
    if data[pos:pos + 4] != b"TPF0":
        raise ValueError("no TPF0 signature")
    r = Reader(data, pos + 4)
    n = r.node()
    if r.p != len(data):
        raise ValueError("%d bytes after the record" % (len(data) - r.p))
    return clean(n)


def read_finetune(data):
    assert data[0] == 0xFF, "resource type marker"
    assert struct.unpack("<H", data[1:3])[0] == 10, "component data type"
    assert data[3:13] == b"TFINETUNE\x00", "resource name"
    assert struct.unpack("<H", data[13:15])[0] == 0x1030, "memory flags"
    length = struct.unpack("<I", data[15:19])[0]
    assert length == len(data) - 19, "record length"
    return read_record(data, 19)


def main():
    args = sys.argv[1:]
    finetune = args and args[0] == "--finetune"
    path = args[-1]
    data = open(path, "rb").read()
    out = read_finetune(data) if finetune else read_record(data)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
