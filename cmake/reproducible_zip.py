#!/usr/bin/env python3
"""Packs a zip again so that the same files always give the same bytes: entries in name order, each dated
SOURCE_DATE_EPOCH (a zip's times carry no zone: the time is UTC's), programs 0755 and the rest 0644, with
no owner, access or change times. Usage: reproducible_zip.py ZIP EPOCH"""
import os
import sys
import time
import zipfile


def main(path, epoch):
    date = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))  # a zip holds no earlier date
    with zipfile.ZipFile(path) as packed:
        entries = sorted((info.filename, packed.read(info)) for info in packed.infolist())
    again = path + ".again"
    with zipfile.ZipFile(again, "w") as out:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=date)
            info.create_system = 3  # Unix, for the modes below
            if name.endswith("/"):
                info.external_attr = (0o040755 << 16) | 0x10
            else:
                mode = 0o755 if name.lower().endswith(".exe") else 0o644
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data, compresslevel=9)
    os.replace(again, path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
