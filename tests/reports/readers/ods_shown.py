#!/usr/bin/env python3
"""Reads a flat ODS report as XML, then has LibreOffice (headless, a private profile) convert it
to CSV with the cells as shown (their number and date formats applied) and back to flat ODS.

usage: ods_shown.py PROFILE_DIR OUT_DIR FILE

Prints "row: a | b" per CSV row of the first sheet, then for every typed cell of the round trip
"typed TYPE: KIND maps=N", KIND being the element of the data style its cell style names
("none" without one) and N the number of its style:map children. Exit 1 when the file is not
well-formed XML or a conversion is missing; exit 2 on bad usage.
"""
import sys
import xml.etree.ElementTree as ET

from officerun import convert_flat_ods

OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    converted = convert_flat_ods(profile, out_dir, name, True)
    if converted is None:
        return 1
    sheets, round_trip = converted
    with open(sheets[0], encoding="utf-8") as source:
        for line in source.read().splitlines():
            print("row: " + " | ".join(line.split(";")))
    root = ET.parse(round_trip).getroot()
    data_styles = {}
    for holder in root.iter():
        if holder.tag.startswith("{%s}" % NUMBER) and holder.tag.endswith("-style"):
            maps = len(holder.findall("{%s}map" % STYLE))
            data_styles[holder.get("{%s}name" % STYLE)] = (holder.tag.split("}")[1], maps)
    cell_styles = {}
    for style in root.iter("{%s}style" % STYLE):
        cell_styles[style.get("{%s}name" % STYLE)] = style.get("{%s}data-style-name" % STYLE)
    # A cell without a style of its own takes its column's default cell style.
    for table in root.iter("{%s}table" % TABLE):
        defaults = []
        for column in table.iter("{%s}table-column" % TABLE):
            repeat = int(column.get("{%s}number-columns-repeated" % TABLE, "1"))
            defaults += [column.get("{%s}default-cell-style-name" % TABLE)] * repeat
        for row in table.iter("{%s}table-row" % TABLE):
            index = 0
            for cell in row:
                repeat = int(cell.get("{%s}number-columns-repeated" % TABLE, "1"))
                kind = cell.get("{%s}value-type" % OFFICE)
                if cell.tag == "{%s}table-cell" % TABLE and kind and kind != "string":
                    style = cell.get("{%s}style-name" % TABLE)
                    if style is None and index < len(defaults):
                        style = defaults[index]
                    element, maps = data_styles.get(cell_styles.get(style), ("none", 0))
                    print("typed %s: %s maps=%d" % (kind, element, maps))
                index += repeat
    return 0


if __name__ == "__main__":
    sys.exit(main())
