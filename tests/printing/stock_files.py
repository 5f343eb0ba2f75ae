#!/usr/bin/env python3
"""Independent reader of the print log and writer of VozeRuv files, written
from the file descriptions, not from the program's code.

Byte scramble (both files): 16-bit register k starting at the key;
out = b ^ (k >> 8); k = (k + scrambled byte) * 52845 + 22719 (mod 2^16).

Print log: records of a 16-bit little-endian length N and N bytes, the
record text's characters scrambled with the settings key. A record text is
comma-separated: item type, "version", YYYY-MM-DD hh:nn:ss, "order code",
["description",] labels, quantity, by-length 0/1, "batch", "extra",
submitted 0/1. Texts are in double quotes and hold none themselves.

VozeRuv (".qzr"): the container D1 E1 4D 44 50, a brand byte, then the
content scrambled with the VozeRuv key. Content: 32-bit little-endian
integers and texts (a 32-bit count, then that many UTF-16LE characters):
type, TagID, day, version, OEM, buffer, stamped-by, [wastage from 5.6.0.24],
order code, software, description, quantity, page height, down, across,
length, batch, video link, [UK and US links for type 19715], rolls, the
used count of each roll.

printlog FILE KEY              prints the records as JSON (one list)
qzr OUT KEY SPEC.json          writes a VozeRuv file from the spec
"""
import json
import struct
import sys

from keyed_scramble import scramble, unscramble


def fields(text):
    out, pos = [], 0
    while pos <= len(text):
        if pos < len(text) and text[pos] == '"':
            end = text.index('"', pos + 1)
            out.append(('q', text[pos + 1:end]))
            pos = end + 2
        else:
            end = text.find(',', pos)
            if end < 0:
                end = len(text)
            out.append(('n', text[pos:end]))
            pos = end + 1
    return out


def record(text):
    f = fields(text)
    r = {'type': int(f[0][1]), 'version': f[1][1], 'date': f[2][1], 'order': f[3][1]}
    i = 4
    r['description'] = ''
    if f[i][0] == 'q':
        r['description'] = f[i][1]
        i += 1
    r['labels'], r['qty'], r['bylength'] = int(f[i][1]), int(f[i + 1][1]), int(f[i + 2][1])
    r['batch'], r['extra'] = f[i + 3][1], f[i + 4][1]
    r['submitted'] = int(f[i + 5][1]) if i + 5 < len(f) else 0
    x = r['extra']
    if r['type'] == 2:
        r['remaining'], r['tag'] = int(x[:-10]), x[-10:].strip()
    elif r['type'] == 1:
        r['fixed'], r['notfixed'], r['user'] = int(x[0:4]), int(x[4:8]), x[8:40].strip()
    elif r['type'] in (3, 4):
        r['tag'], r['user'] = x[:10].strip(), x[10:42].strip()
    r['text'] = text
    return r


def read_log(path, key):
    data = open(path, 'rb').read()
    pos, out = 0, []
    while len(data) - pos >= 40:
        n = struct.unpack_from('<H', data, pos)[0]
        text = unscramble(data[pos + 2:pos + 2 + n], key).decode('latin-1')
        out.append(record(text))
        pos += 2 + n
    return out


def put_int(v):
    return struct.pack('<i', v)


def put_text(s):
    return struct.pack('<i', len(s)) + s.encode('utf-16-le')


def version_at_least(v, least):
    return [int(p) for p in v.split('.')] >= least


def write_qzr(out, key, spec):
    t = spec.get('type', 19715)
    body = put_int(t) + put_text(spec['tag']) + put_int(spec.get('day', 46000)) + put_text(spec['version'])
    body += put_int(spec.get('oem', 208)) + put_int(spec.get('buffer', 100)) + put_text(spec.get('stampedby', 'QZ'))
    if version_at_least(spec['version'], [5, 6, 0, 24]):
        body += put_int(spec.get('wastage', 1))
    body += put_text(spec['order']) + put_text(spec['software']) + put_text(spec.get('description', ''))
    body += put_int(spec['quantity']) + put_int(spec.get('pageheight', 0)) + put_int(spec.get('down', 1))
    body += put_int(spec.get('across', 1)) + put_int(spec.get('long', 0)) + put_text(spec.get('batch', ''))
    body += put_text(spec.get('youtube', ''))
    if t == 19715:
        body += put_text(spec.get('buyuk', '')) + put_text(spec.get('buyus', ''))
    used = spec['used']
    body += put_int(spec.get('rolls', len(used)))
    for u in used:
        body += put_int(u)
    body = body[:spec.get('cut', len(body))]
    with open(out, 'wb') as f:
        f.write(bytes([0xD1, 0xE1, 0x4D, 0x44, 0x50, 0]) + scramble(body, key))


def main():
    if sys.argv[1] == 'printlog':
        print(json.dumps(read_log(sys.argv[2], int(sys.argv[3]))))
    elif sys.argv[1] == 'qzr':
        write_qzr(sys.argv[2], int(sys.argv[3]), json.loads(open(sys.argv[4]).read()))
    else:
        sys.exit('unknown command')


if __name__ == '__main__':
    main()
