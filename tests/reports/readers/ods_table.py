#!/usr/bin/env python3
"""Reads the tables of a flat OpenDocument spreadsheet with the standard library's XML parser and
prints their shape: per row the cells with their text, column and row spans and value type.

usage: ods_table.py FILE

Prints "row: TEXT[cs,rs,type] | ..." per table row (covered cells left out, "covered: N" at the
row's end when it has any). Exit 1 when the file is not well-formed XML or a spanned cell covers
fewer cells than it spans; exit 2 on bad usage.
"""
import sys
import xml.etree.ElementTree as ET

TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"


def text_of(cell):
    return " ".join("".join(cell.itertext()).split())


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except ET.ParseError as error:
        print("error: %s" % error)
        return 1
    status = 0
    for row in root.iter(TABLE + "table-row"):
        cells, covered, spanned = [], 0, 0
        for cell in row:
            if cell.tag == TABLE + "covered-table-cell":
                covered += int(cell.get(TABLE + "number-columns-repeated", "1"))
            elif cell.tag == TABLE + "table-cell":
                columns = int(cell.get(TABLE + "number-columns-spanned", "1"))
                spanned += columns - 1
                cells.append("%s[%d,%s,%s]" % (text_of(cell), columns,
                                               cell.get(TABLE + "number-rows-spanned", "1"),
                                               cell.get(OFFICE + "value-type", "-")))
        line = "row: " + " | ".join(cells)
        if covered:
            line += " covered: %d" % covered
        print(line)
        if covered < spanned:
            print("error: %d columns spanned, %d covered" % (spanned, covered))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
