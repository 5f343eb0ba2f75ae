#!/usr/bin/python3
"""Writes older import macros (".xli", plain) and record streams with Python's
struct module, independently of the program's reader.

usage: write_xli.py FOLDER"""
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

def i(*values):
    return b''.join(struct.pack('<i', v) for v in values)

def t(s):
    b = s.encode('cp1252')
    return i(len(b)) + b

def cells(*triples):
    return i(len(triples)) + b''.join(i(*c) for c in triples)

def transforms():
    replace = t('trR') + t('new') + t('old') + i(4, 5)
    split = (t('trSc') + i(2) + i(1, 1, 2, 3) + i(2, 0, 4)   # a reformat, an insert of a blank
             + i(1) + t('skip') + i(1, 9) + i(1) + i(6, 7))  # exemptions, range, strip blanks, col, row
    return i(3) + replace + split + t('xyz')

files = {
    # version 1201: no items 4, 13, 14, 16, 17
    'v1201.xli': i(1201) + t('C:\\Data\\Book.xls') + t('unused') + i(0) + i(1)
                 + cells((1, 1, 1), (2, 1, 2)) + i(0, 0) + i(0, 0, 0, 0) + i(0),
    # version 1205 with everything
    'v1205.xli': i(1205) + t('C:\\Data\\Book.xls') + t('unused') + i(7) + i(0) + i(0)
                 + cells((3, 2, 1)) + i(1, 0) + cells((1, 3, 1)) + i(0, 0, 0, 0)
                 + i(1) + i(1) + transforms() + i(0) + i(2, 1),
    # a prefix flag: reading stops after item 12
    'prefix.xli': i(1205) + t('D:\\Other\\book.XLS') + t('') + i(0) + i(0) + i(1)
                  + cells((1, 1, 1)) + i(1, 0) + cells((2, 2, 1)) + i(1, 0, 0, 2),
    # quantity column 0
    'noqty.xli': i(1205) + t('Book.xls') + t('') + i(0, 0, 0) + cells((1, 1, 1)) + i(0, 0) + i(0, 0, 0, 0)
                 + i(0, 0) + i(0) + i(0) + i(0, 1),
    'v1200.xli': i(1200) + t('Book.xls'),
    'xseq.bin': t('xseq') + t('A001') + t('A100') + i(65, 36, 3, 2, 65, 1),
    'xsep.bin': t('xsep') + i(1) + i(2) + t('-') + t('caf\u00e9'),
}
for name, data in files.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
