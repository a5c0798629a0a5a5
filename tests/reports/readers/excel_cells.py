#!/usr/bin/env python3
"""Reads an Excel-HTML report with the standard library's parser and prints per cell what a
spreadsheet takes from it: the text, the number format and wrap of its class, its formula.

usage: excel_cells.py FILE ENCODING

Prints "cell TEXT: format=F wrap=W fmla=X rows=N" per cell (F and W from the class's
mso-number-format and white-space declarations, "-" when absent). Exit 1 when a cell's class
has no rule in the style section, exit 2 on bad usage.
"""
import re
import sys
from html.parser import HTMLParser


class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells = []
        self.cell = None
        self.in_style = False
        self.style = ""

    def _end(self):
        if self.cell is not None:
            self.cells.append(self.cell)
            self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "style":
            self.in_style = True
        elif tag in ("td", "tr"):
            self._end()
            if tag == "td":
                self.cell = (dict(attrs), [])

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        elif tag in ("td", "tr", "table"):
            self._end()

    def handle_data(self, data):
        if self.in_style:
            self.style += data
        elif self.cell is not None:
            self.cell[1].append(data)


def declaration(body, name):
    match = re.search(r"(?:^|;)%s:((?:\\.|[^;\\])*)" % re.escape(name), body)
    return match.group(1) if match else "-"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding=sys.argv[2]) as source:
        reader = Cells()
        reader.feed(source.read())
        reader.close()
    rules = dict(re.findall(r"\.([\w-]+)\{([^}]*)\}", reader.style))
    status = 0
    for attrs, text in reader.cells:
        name = attrs.get("class", "")
        if name not in rules:
            print("error: class %s has no style" % name)
            status = 1
            continue
        body = rules[name]
        print("cell %s: format=%s wrap=%s fmla=%s rows=%s" % (
            " ".join("".join(text).split()), declaration(body, "mso-number-format"),
            declaration(body, "white-space"), attrs.get("x:fmla", "-"),
            attrs.get("rowspan", "1")))
    return status


if __name__ == "__main__":
    sys.exit(main())
