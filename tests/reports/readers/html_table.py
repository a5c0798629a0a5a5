#!/usr/bin/env python3
"""Reads an HTML report with the standard library's parser and prints its table shape: per row
the cells with their text (entities decoded, blanks collapsed), column and row spans and class,
then the names of the rules of the style section (classes with their ".").

usage: html_table.py FILE ENCODING

Prints "row: TEXT[cs,rs,class] | ..." per row ("hidden row: ..." for a row not displayed), "inner: TAG.CLASS" per element with a class
inside a cell, and "rules: ..." once; exit 1 when a class is not defined by the style section,
exit 2 on bad usage.
"""
import re
import sys
from html.parser import HTMLParser


class Table(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.in_style = False
        self.style = ""
        self.used = []
        self.inner = []
        self.hidden = []

    def _end_cell(self):
        if self.cell is not None:
            text, attrs = self.cell
            if attrs.get("class"):
                self.used.append(attrs["class"])
            self.rows[-1].append("%s[%s,%s,%s]" % (" ".join("".join(text).split()),
                                                   attrs.get("colspan", "1"),
                                                   attrs.get("rowspan", "1"),
                                                   attrs.get("class", "")))
            self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "style":
            self.in_style = True
        elif tag == "tr":
            self._end_cell()
            self.rows.append([])
            self.hidden.append("display:none" in (dict(attrs).get("style") or ""))
        elif tag == "td":
            self._end_cell()
            self.cell = ([], dict(attrs))
        elif tag == "br" and self.cell is not None:
            self.cell[0].append(" ")
        elif self.cell is not None and dict(attrs).get("class"):
            self.inner.append("%s.%s" % (tag, dict(attrs)["class"]))
            self.used.append(dict(attrs)["class"])

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        elif tag in ("td", "tr", "table"):
            self._end_cell()

    def handle_data(self, data):
        if self.in_style:
            self.style += data
        elif self.cell is not None:
            self.cell[0].append(data)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding=sys.argv[2]) as source:
        reader = Table()
        reader.feed(source.read())
        reader.close()
    style = reader.style.replace("<!--", "\n").replace("-->", "\n")
    rules = re.findall(r"^\s*([.@]?[\w-]+)\{", style, re.M)
    for row, hidden in zip(reader.rows, reader.hidden):
        print(("hidden row: " if hidden else "row: ") + " | ".join(row))
    for element in reader.inner:
        print("inner: " + element)
    print("rules: " + " ".join(rules))
    missing = [name for name in reader.used if "." + name not in rules]
    for name in missing:
        print("error: class %s has no style" % name)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
