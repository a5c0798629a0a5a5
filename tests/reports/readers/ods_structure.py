#!/usr/bin/env python3
"""Reads the tables of a flat ODS report as XML, then has LibreOffice (headless, a private
profile) convert it to CSV, and prints both.

usage: ods_structure.py PROFILE_DIR OUT_DIR FILE

Per table: "table NAME", "columns: " + its columns in order (the width of the column style each
names, or "-"; "collapse" for hidden ones; "[" and "]" around header columns, "(" and ")" around
column groups), "row N: a | b" per row with N the depth of the row groups around it
("title row N: a | b" for a header row, the rows printed on every page), and "frozen: N" for
the table's frozen rows and "zoom: N" for its zoom. Then "csv: a | b" per row of the suite's
CSV of each sheet, the sheets after the first announced by "sheet N", and "suite title: a | b"
per header row of the suite's own flat ODS of the file. Exit 1
when a column names a style the file does not define, a table names a table style that is not
defined or whose master page has no page layout, the file is not well-formed or a conversion is
missing; exit 2 on bad usage.
"""
import sys
import xml.etree.ElementTree as ET

from officerun import convert_flat_ods

OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0"


def q(ns, name):
    return "{%s}%s" % (ns, name)


def columns(element, widths, out):
    for child in element:
        tag = child.tag
        if tag == q(TABLE, "table-column"):
            style = child.get(q(TABLE, "style-name"))
            if style is not None and style not in widths:
                raise KeyError(style)
            entry = widths.get(style, "-")
            if child.get(q(TABLE, "visibility")) == "collapse":
                entry += " collapse"
            out.append(entry)
        elif tag == q(TABLE, "table-header-columns"):
            out.append("[")
            columns(child, widths, out)
            out.append("]")
        elif tag == q(TABLE, "table-column-group"):
            out.append("(")
            columns(child, widths, out)
            out.append(")")


def rows(element, depth, out, title=""):
    for child in element:
        if child.tag == q(TABLE, "table-row"):
            cells = []
            for cell in child:
                if cell.tag == q(TABLE, "table-cell"):
                    cells.append("\n".join("".join(p.itertext()) for p in cell.iter(q(TEXT, "p"))))
            out.append("%srow %d: %s" % (title, depth, " | ".join(cells)))
        elif child.tag == q(TABLE, "table-row-group"):
            rows(child, depth + 1, out, title)
        elif child.tag == q(TABLE, "table-header-rows"):
            rows(child, depth, out, "title ")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    document = ET.parse(name).getroot()
    widths = {}
    for style in document.iter(q(STYLE, "style")):
        if style.get(q(STYLE, "family")) == "table-column":
            props = style.find(q(STYLE, "table-column-properties"))
            widths[style.get(q(STYLE, "name"))] = (
                props.get(q(STYLE, "column-width"), "-") if props is not None else "-")
    table_masters = {}
    for style in document.iter(q(STYLE, "style")):
        if style.get(q(STYLE, "family")) == "table":
            table_masters[style.get(q(STYLE, "name"))] = style.get(q(STYLE, "master-page-name"))
    layouts = {layout.get(q(STYLE, "name")) for layout in document.iter(q(STYLE, "page-layout"))}
    master_layouts = {page.get(q(STYLE, "name")): page.get(q(STYLE, "page-layout-name"))
                      for page in document.iter(q(STYLE, "master-page"))}
    view = {}
    for entry in document.iter(q(CONFIG, "config-item-map-entry")):
        for item in entry.findall(q(CONFIG, "config-item")):
            key = {"VerticalSplitPosition": "frozen", "ZoomValue": "zoom"}.get(
                item.get(q(CONFIG, "name")))
            if key:
                view.setdefault(entry.get(q(CONFIG, "name")), []).append(key + ": " + item.text)
    for table in document.iter(q(TABLE, "table")):
        table_name = table.get(q(TABLE, "name"))
        print("table " + table_name)
        style = table.get(q(TABLE, "style-name"))
        if style is not None:
            master = table_masters.get(style, "")
            if style not in table_masters or master_layouts.get(master) not in layouts:
                print("error: table style %s has no master page with a page layout" % style)
                return 1
        found = []
        try:
            columns(table, widths, found)
        except KeyError as error:
            print("error: no column style %s" % error)
            return 1
        print("columns: " + " ".join(found))
        found = []
        rows(table, 0, found)
        for line in found:
            print(line)
        for line in sorted(view.get(table_name, [])):
            print(line)
    converted = convert_flat_ods(profile, out_dir, name, False)
    if converted is None:
        return 1
    for number, sheet in enumerate(converted[0], 1):
        if number > 1:
            print("sheet %d" % number)
        with open(sheet, encoding="utf-8") as source:
            for line in source.read().splitlines():
                print("csv: " + " | ".join(line.split(";")))
    for header in ET.parse(converted[1]).getroot().iter(q(TABLE, "table-header-rows")):
        for row in header.iter(q(TABLE, "table-row")):
            cells = [" ".join("".join(cell.itertext()).split())
                     for cell in row if cell.tag == q(TABLE, "table-cell")]
            print("suite title: " + " | ".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
