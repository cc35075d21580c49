#!/usr/bin/env python3
"""Writes src/text/gbk_table.cpp: GBK as this system's iconv converts it, every pair and every character.

The table is made from iconv itself (through the C library, not Python's own codecs, whose GBK differs),
so that the programs' fast conversion agrees with the one the catalogue has always been written in.
Run it from the top of the tree: python3 tools/make_gbk_table.py > src/text/gbk_table.cpp
"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]


def converter(to, frm):
    cd = libc.iconv_open(to.encode(), frm.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit(f"iconv cannot convert {frm} to {to}")

    def convert(data):
        libc.iconv(cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(16)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(16)
        result = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft))
        if result == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        return outbuf.raw[:16 - outleft.value]
    return convert


to_unicode = converter("UTF-32LE", "GBK")
to_gbk = converter("GBK", "UTF-32LE")

# Every GBK pair: the character it is, or none.
forward = {}
for lead in range(0x81, 0xFF):
    for trail in range(0x00, 0x100):
        got = to_unicode(bytes([lead, trail]))
        if got is None:
            continue
        if len(got) != 4:
            sys.exit(f"{lead:02X}{trail:02X} is not one character")
        code = int.from_bytes(got, "little")
        if not 0x40 <= trail <= 0xFE or code > 0xFFFF or code < 0x80:
            sys.exit(f"{lead:02X}{trail:02X} -> U+{code:04X} is outside the table's shape")
        forward[(lead, trail)] = code
singles = {}
for single in range(0x80, 0x100):
    got = to_unicode(bytes([single]))
    if got is not None:
        singles[single] = int.from_bytes(got, "little")
        if len(got) != 4 or singles[single] > 0xFFFF or singles[single] < 0x80:
            sys.exit(f"the single byte {single:02X} is outside the table's shape")
for single in range(0x80):
    if to_unicode(bytes([single])) != single.to_bytes(4, "little"):
        sys.exit(f"ASCII {single:02X} does not stay itself")

# The reverse as the programs build it (the lowest pair of a character wins), and where iconv differs.
inverse = {}
for single, code in sorted(singles.items()):
    inverse.setdefault(code, single)
for (lead, trail), code in sorted(forward.items()):
    inverse.setdefault(code, lead << 8 | trail)
exceptions = []
for code in range(0x80, 0x10000):
    if 0xD800 <= code <= 0xDFFF:
        continue
    got = to_gbk(code.to_bytes(4, "little"))
    value = 0
    if got is not None:
        value = got[0] if len(got) == 1 else got[0] << 8 | got[1]
        if len(got) > 2 or value < 0x80:
            sys.exit(f"U+{code:04X} becomes {got.hex()}")
    if inverse.get(code, 0) != value:
        exceptions.append((code, value))
for code in range(0x80):
    if to_gbk(code.to_bytes(4, "little")) != bytes([code]):
        sys.exit(f"U+{code:04X} does not stay one byte")

out = sys.stdout
out.write("// Made by tools/make_gbk_table.py from this system's iconv: do not edit by hand.\n")
out.write('#include "text/gbk_table.h"\n\n')
out.write("// The character of each single byte 0x80-0xFF; 0 where the byte alone is no GBK.\n")
out.write("const std::uint16_t gbk_single_characters[128] = {\n")
row = [singles.get(b, 0) for b in range(0x80, 0x100)]
for k in range(0, 128, 16):
    out.write("    " + ",".join(f"0x{v:04X}" for v in row[k:k + 16]) + ",\n")
out.write("};\n\n")
out.write("// The character of each pair, lead 0x81-0xFE by trail 0x40-0xFE; 0 where the pair is no GBK.\n")
out.write("const std::uint16_t gbk_pair_characters[gbk_leads][gbk_trails] = {\n")
for lead in range(0x81, 0xFF):
    row = [forward.get((lead, trail), 0) for trail in range(0x40, 0xFF)]
    out.write("    {")
    for k in range(0, len(row), 16):
        out.write(("" if k == 0 else "\n     ") + ",".join(f"0x{v:04X}" for v in row[k:k + 16]) + ",")
    out.write("},\n")
out.write("};\n\n")
out.write("// The characters whose GBK form is not the first byte or pair that shows them (0: none).\n")
out.write("const gbk_reverse_exception gbk_reverse_exceptions[] = {\n")
for code, value in exceptions:
    out.write(f"    {{0x{code:04X}, 0x{value:04X}}},\n")
out.write("    {0, 0},  // the end\n};\n")
out.write(f"const std::size_t gbk_reverse_exception_count = {len(exceptions)};\n")
print(f"{len(forward)} pairs, {len(exceptions)} exceptions", file=sys.stderr)
