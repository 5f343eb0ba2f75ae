#!/usr/bin/env python3
"""Independent reader of node records ("TPF0" component streams) and of the
fine-tune file that wraps one in a resource header.

  node_record.py FILE            prints the record as JSON
  node_record.py --finetune FILE checks the resource header first
  node_record.py --template FILE the same for a template file's content
  node_record.py --job FILE      walks a job file's content: the records in
                                 their order, printed as a JSON list
  --pictures DIR (before FILE)   also writes each picture's file into DIR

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


PICTURES = []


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
    PICTURES.append(rest)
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


def read_one(data, pos):
    if data[pos:pos + 4] != b"TPF0":
        raise ValueError("no TPF0 signature at %d" % pos)
    r = Reader(data, pos + 4)
    n = r.node()
    return clean(n), r.p


def read_record(data, pos=0):
    n, end = read_one(data, pos)
    if end != len(data):
        raise ValueError("%d bytes after the record" % (len(data) - end))
    return n


def prop(node, name, default=None):
    return next((v for p, v in node["props"] if p == name), default)


def read_job(data):
    """Records in the order a job file holds them; the key record only after
    a locked job information."""
    records = []
    pos = 0
    info, pos = read_one(data, pos)
    assert info["class"] == "TJobInfo", "job information first"
    records.append(info)
    order = ["TTemplateSet", "TGS1JobCollection", "TCounterSet", "TLabelset", "TGraphicPool"]
    if prop(info, "Locked", False):
        order.insert(0, "TJobKey")
    for cls in order:
        rec, pos = read_one(data, pos)
        assert rec["class"] == cls, "expected %s, found %s" % (cls, rec["class"])
        records.append(rec)
    if pos != len(data):
        raise ValueError("%d bytes after the graphic pool" % (len(data) - pos))
    return records


def read_resource(data, name):
    assert data[0] == 0xFF, "resource type marker"
    assert struct.unpack("<H", data[1:3])[0] == 10, "component data type"
    end = 3 + len(name) + 1
    assert data[3:end] == name + b"\x00", "resource name"
    assert struct.unpack("<H", data[end:end + 2])[0] == 0x1030, "memory flags"
    length = struct.unpack("<i", data[end + 2:end + 6])[0]
    assert length == len(data) - end - 6, "record length"
    return read_record(data, end + 6)


def read_finetune(data):
    return read_resource(data, b"TFINETUNE")


def main():
    args = sys.argv[1:]
    path = args[-1]
    data = open(path, "rb").read()
    if "--finetune" in args:
        out = read_finetune(data)
    elif "--template" in args:
        out = read_resource(data, b"TTEMPLATESET")
    elif "--job" in args:
        out = read_job(data)
    else:
        out = read_record(data)
    if "--pictures" in args:
        folder = args[args.index("--pictures") + 1]
        for i, pic in enumerate(PICTURES):
            with open("%s/picture%d" % (folder, i), "wb") as f:
                f.write(pic)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
