"""The keyed byte scrambling of the stock files, the print log and the tag
records, for the printing tests' own readers and writers (written from the
formats, never from our C++ code)."""

M, A = 52845, 22719


def unscramble(data, key):
    k, out = key & 0xFFFF, bytearray()
    for c in data:
        out.append(c ^ (k >> 8))
        k = ((k + c) * M + A) & 0xFFFF
    return bytes(out)


def scramble(data, key):
    k, out = key & 0xFFFF, bytearray()
    for b in data:
        c = b ^ (k >> 8)
        out.append(c)
        k = ((k + c) * M + A) & 0xFFFF
    return bytes(out)
