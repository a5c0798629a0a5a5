#!/usr/bin/env python3
"""Reads the cells of a flat OpenDocument spreadsheet with the standard library's XML parser and
prints, for every table cell, its paragraphs with the span style around each piece of text.

usage: ods_cells.py FILE

Exit 1 when the file is not well-formed XML (the parser's message is printed); exit 2 on bad
usage.
"""
import sys
import xml.dom.minidom
from xml.parsers.expat import ExpatError

TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"


def pieces(node, style):
    for child in node.childNodes:
        if child.nodeType == child.TEXT_NODE:
            yield style, child.data
        elif child.namespaceURI == TEXT and child.localName == "span":
            yield from pieces(child, child.getAttributeNS(TEXT, "style-name"))
        elif child.namespaceURI == TEXT and child.localName == "s":
            yield style, " "


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        document = xml.dom.minidom.parse(sys.argv[1])
    except ExpatError as error:
        print("error: %s" % error)
        return 1
    cells = document.getElementsByTagNameNS(TABLE, "table-cell")
    for number, cell in enumerate(cells, 1):
        paragraphs = []
        for paragraph in cell.getElementsByTagNameNS(TEXT, "p"):
            shown = " ".join("%s%r" % (style + ":" if style else "", data)
                             for style, data in pieces(paragraph, ""))
            paragraphs.append("p[" + shown + "]")
        print("cell %d: %s" % (number, " ".join(paragraphs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
