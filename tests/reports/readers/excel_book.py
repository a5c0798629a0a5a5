#!/usr/bin/env python3
"""Reads an Excel-HTML report as a spreadsheet program would: the XML island of its head (wrapped
with the office namespaces, parsed as XML) and, for a workbook, every sheet file it lists.

usage: excel_book.py FILE ENCODING

Prints for the file, and for each listed sheet after "sheet NAME: HREF", the worksheet options
as "options: " + the leaf elements in document order ("Name" or "Name=text", the Print block and
the fixed pane of the document left out), "workbook: " + the workbook's own leaf elements,
"names: " + every ExcelName as SheetIndex=Formula,
"break: ROW" per row break and "row: a | b" per table row of the body (html.parser). Exit 1
when the island is not well-formed or a listed sheet file is missing, 2 on bad usage.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

X = "urn:schemas-microsoft-com:office:excel"
O = "urn:schemas-microsoft-com:office:office"


class Rows(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.in_style = False

    def _end_cell(self):
        if self.cell is not None:
            self.rows[-1].append("".join(self.cell).strip())
            self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "style":
            self.in_style = True
        elif tag == "tr":
            self._end_cell()
            self.rows.append([])
        elif tag == "td":
            self._end_cell()
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        elif tag in ("td", "tr", "table"):
            self._end_cell()

    def handle_data(self, data):
        if self.cell is not None and not self.in_style:
            self.cell.append(data)


def local(tag):
    return tag.split("}", 1)[-1]


def island(text):
    match = re.search(r"<!--\[if gte mso 9\]><xml>(.*?)</xml><!\[endif\]-->", text, re.S)
    if not match:
        raise ValueError("no XML island")
    return ET.fromstring('<xml xmlns:x="%s" xmlns:o="%s">%s</xml>' % (X, O, match.group(1)))


def leaves(element, skip):
    out = []
    for child in element:
        name = local(child.tag)
        if name in skip:
            continue
        if len(child):
            out += leaves(child, skip)
        else:
            text = (child.text or "").strip()
            out.append(name + ("=" + text if text else ""))
    return out


def report(path, encoding):
    with open(path, encoding=encoding) as source:
        text = source.read()
    root = island(text)
    for options in root.iter("{%s}WorksheetOptions" % X):
        # The document's own fixed pane follows the options: the first Panes is the frozen one.
        panes = options.findall("{%s}Panes" % X)
        skip = {"Print"}
        body = [c for c in options if not (local(c.tag) == "Panes" and c is panes[-1])]
        holder = ET.Element("o")
        holder.extend(body)
        print("options: " + " ".join(leaves(holder, skip)))
    for book in root.iter("{%s}ExcelWorkbook" % X):
        print("workbook: " + " ".join(leaves(book, {"ExcelWorksheets"})))
    names = ["%s=%s" % (n.findtext("{%s}SheetIndex" % X), n.findtext("{%s}Formula" % X))
             for n in root.iter("{%s}ExcelName" % X)]
    if names:
        print("names: " + " ".join(names))
    for row in root.iter("{%s}RowBreak" % X):
        print("break: " + row.findtext("{%s}Row" % X))
    rows = Rows()
    rows.feed(text)
    for row in rows.rows:
        print("row: " + " | ".join(row))
    return root


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, encoding = sys.argv[1:]
    try:
        root = report(path, encoding)
        for sheet in root.iter("{%s}ExcelWorksheet" % X):
            source = sheet.find("{%s}WorksheetSource" % X)
            if source is None:
                continue
            href = source.get("HRef")
            print("sheet %s: %s" % (sheet.findtext("{%s}Name" % X), href))
            target = os.path.join(os.path.dirname(os.path.abspath(path)), href)
            if not os.path.isfile(target):
                print("error: missing " + href)
                return 1
            report(target, encoding)
    except (ValueError, ET.ParseError) as error:
        print("error: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
