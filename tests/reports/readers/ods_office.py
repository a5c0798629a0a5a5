#!/usr/bin/env python3
"""Reads a flat ODS report as XML, then has LibreOffice (headless, a private profile) convert it
to CSV (every sheet) and back to flat ODS, and prints what the suite kept.

usage: ods_office.py PROFILE_DIR OUT_DIR FILE

Prints "sheet NAME" and "row: a | b" per CSV row; "border: COLOUR" for every distinct border
colour of the automatic styles the round trip keeps; "frozen NAME: N" for every table of the
file with frozen rows. Exit 1
when the file is not well-formed XML or a conversion is missing; exit 2 on bad usage.
"""
import os
import sys
import xml.etree.ElementTree as ET

from officerun import convert_flat_ods

CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    converted = convert_flat_ods(profile, out_dir, name, False)
    if converted is None:
        return 1
    sheets, round_trip = converted
    base = os.path.splitext(os.path.basename(name))[0]
    for sheet in sheets:
        print("sheet " + os.path.splitext(os.path.basename(sheet))[0][len(base) + 1:])
        with open(sheet, encoding="utf-8") as source:
            for line in source.read().splitlines():
                print("row: " + " | ".join(line.split(";")))
    # The border colours of the cell styles the suite wrote back.
    automatic = ET.parse(round_trip).find("{%s}automatic-styles" % OFFICE)
    colours = set()
    for element in automatic.iter() if automatic is not None else []:
        for side in ("border", "border-left", "border-top", "border-right", "border-bottom"):
            value = element.get("{%s}%s" % (FO, side))
            if value and value != "none":
                colours.add(value.split()[-1].lower())
    for colour in sorted(colours):
        print("border: " + colour)
    # A headless suite has no view to write back: frozen rows are read from the file itself.
    for entry in ET.parse(name).iter("{%s}config-item-map-entry" % CONFIG):
        table = entry.get("{%s}name" % CONFIG)
        for item in entry.findall("{%s}config-item" % CONFIG):
            if table and item.get("{%s}name" % CONFIG) == "VerticalSplitPosition":
                print("frozen %s: %s" % (table, item.text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
