#!/usr/bin/env python3
"""Converts a report file with LibreOffice (headless, a private profile) to HTML and prints the
tables as the office suite laid them out: per table the number of columns of its grid and each
row's cell texts, blanks collapsed. Rows of one table share its grid, so rows read into the wrong
table take that table's columns.

usage: office_table_grids.py PROFILE_DIR OUT_DIR FILE

Prints "table: N columns" before the rows of each outer table and "row: a | b" per row.
Exit 1 when the suite wrote no conversion; exit 2 on bad usage.
"""
import sys
from html.parser import HTMLParser

from officerun import run_html_reader


class Grids(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = []  # [grid columns, rows]
        self.depth = 0
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.depth += 1
            if self.depth == 1:
                self.tables.append([0, []])
        elif tag == "col" and self.depth == 1:
            self.tables[-1][0] += 1
        elif tag == "tr" and self.depth == 1:
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(" ".join("".join(self.cell).split()))
            self.cell = None
        elif tag == "tr" and self.row is not None and self.depth == 1:
            self.tables[-1][1].append(self.row)
            self.row = None
        elif tag == "table":
            self.depth -= 1

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def lines(reader):
    for columns, rows in reader.tables:
        yield "table: %d columns" % columns
        for row in rows:
            yield "row: " + " | ".join(row)


if __name__ == "__main__":
    sys.exit(run_html_reader(__doc__, Grids, lines))
