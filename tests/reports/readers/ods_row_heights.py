#!/usr/bin/env python3
"""Reads the row heights of a flat ODS report as XML, then as LibreOffice (headless, a private
profile) keeps them when it saves the file again, and prints both.

usage: ods_row_heights.py PROFILE_DIR OUT_DIR FILE

"row: a | b: H" per row of the file, H the height its row style gives ("fitted" when the row
fits its contents); then "suite row: a | b: H" per row of the suite's own flat ODS of the file,
H in millimetres to one decimal for a row of fixed height. Exit 1 when a row names a style the
file does not define, the file is not well-formed or a conversion is missing; exit 2 on bad
usage.
"""
import sys
import xml.etree.ElementTree as ET

from officerun import convert_flat_ods

STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
MM = {"mm": 1.0, "cm": 10.0, "in": 25.4, "pt": 25.4 / 72}


def q(ns, name):
    return "{%s}%s" % (ns, name)


def millimetres(length):
    for unit, factor in MM.items():
        if length.endswith(unit):
            return "%.1fmm" % (float(length[:-len(unit)]) * factor)
    return length


def heights(name, prefix):
    document = ET.parse(name).getroot()
    styles = {}
    for style in document.iter(q(STYLE, "style")):
        if style.get(q(STYLE, "family")) == "table-row":
            props = style.find(q(STYLE, "table-row-properties"))
            fitted = props is None or props.get(q(STYLE, "use-optimal-row-height")) != "false"
            height = None if props is None else props.get(q(STYLE, "row-height"))
            styles[style.get(q(STYLE, "name"))] = (
                "fitted" if fitted or height is None else millimetres(height))
    for row in document.iter(q(TABLE, "table-row")):
        style = row.get(q(TABLE, "style-name"))
        if style not in styles:
            print("error: no row style %s" % style)
            return False
        cells = [" ".join("".join(cell.itertext()).split())
                 for cell in row if cell.tag == q(TABLE, "table-cell")]
        while cells and not cells[-1]:
            cells.pop()
        print("%srow: %s: %s" % (prefix, " | ".join(cells), styles[style]))
    return True


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    if not heights(name, ""):
        return 1
    converted = convert_flat_ods(profile, out_dir, name, False)
    if converted is None or not heights(converted[1], "suite "):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
