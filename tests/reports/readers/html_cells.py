#!/usr/bin/env python3
"""Reads an HTML report with the standard library's parser and prints, for every table cell,
its text as a reader sees it (entities decoded) and the inline tags around each piece of text.

usage: html_cells.py FILE ENCODING

Exit 1, naming the place, when an inline tag (span, b, i, u) is closed out of order, closed
without being opened, or left open at the end of its cell; exit 2 on bad usage.
"""
import sys
from html.parser import HTMLParser

INLINE = ("span", "b", "i", "u")


class CellReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells = []
        self.in_cell = False
        self.open = []
        self.errors = []

    def _end_cell(self):
        self.in_cell = False
        if self.open:
            self.errors.append(
                "line %d: %s left open in cell %d" % (self.getpos()[0], self.open, len(self.cells)))
            self.open = []

    def handle_starttag(self, tag, attrs):
        if tag in ("td", "tr", "table"):
            self._end_cell()
            if tag == "td":
                self.cells.append([])
                self.in_cell = True
        elif tag in INLINE:
            style = dict(attrs).get("style", "")
            self.open.append(tag + ("(" + style + ")" if style else ""))
        elif tag == "br" and self.in_cell:
            self.cells[-1].append(("\n", tuple(self.open)))

    def handle_endtag(self, tag):
        if tag in ("td", "tr", "table", "body"):
            self._end_cell()
        elif tag in INLINE:
            if not self.open or self.open[-1].split("(")[0] != tag:
                self.errors.append("line %d: </%s> closes %s" % (self.getpos()[0], tag, self.open))
            else:
                self.open.pop()

    def handle_data(self, data):
        # Text between rows (line ends of the file) belongs to no cell.
        if self.in_cell:
            self.cells[-1].append((data, tuple(self.open)))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding=sys.argv[2]) as source:
        text = source.read()
    reader = CellReader()
    reader.feed(text)
    reader.close()
    reader._end_cell()
    for number, pieces in enumerate(reader.cells, 1):
        shown = " ".join("%s%r" % ("/".join(tags) + ":" if tags else "", data)
                         for data, tags in pieces)
        print("cell %d: %s" % (number, shown))
    for error in reader.errors:
        print("error: " + error)
    return 1 if reader.errors else 0


if __name__ == "__main__":
    sys.exit(main())
