#!/usr/bin/env python3
"""Converts a word-processor report file (RTF) with LibreOffice (headless, a private profile) to
HTML and prints the document as the office suite read it, in order: the page header and footer,
each page break, each paragraph outside the tables and each table row, texts with blanks
collapsed.

usage: office_text.py PROFILE_DIR OUT_DIR FILE

Prints "header: TEXT" and "footer: TEXT" for the page's header and footer paragraphs, "par: TEXT"
per paragraph of the body outside a table (empty ones left out), "row: a | b" per table row and
"page break" before a table or paragraph that starts a new page.
Exit 1 when the suite wrote no conversion; exit 2 on bad usage.
"""
import sys
from html.parser import HTMLParser

from officerun import run_html_reader


class Flow(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.place = "par"  # "header", "footer" or "par" for the body
        self.divs = []
        self.tables = 0
        self.row = None
        self.cell = None
        self.par = None

    def handle_starttag(self, tag, attrs):
        if tag in ("table", "p") and self.tables == 0:
            style = (dict(attrs).get("style") or "").replace(" ", "")
            if "page-break-before:always" in style:
                self.lines.append("page break")
        if tag == "div":
            title = dict(attrs).get("title")
            self.divs.append(title)
            if title in ("header", "footer"):
                self.place = title
        elif tag == "table":
            self.tables += 1
        elif tag == "tr" and self.tables == 1:
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []
        elif tag == "p" and self.tables == 0:
            self.par = []
        elif tag == "br":
            self.handle_data(" ")

    def handle_endtag(self, tag):
        if tag == "div" and self.divs:
            if self.divs.pop() in ("header", "footer"):
                self.place = "par"
        elif tag == "table":
            self.tables -= 1
        elif tag in ("td", "th") and self.cell is not None:
            self.row.append(" ".join("".join(self.cell).split()))
            self.cell = None
        elif tag == "tr" and self.row is not None and self.tables == 1:
            self.lines.append("row: " + " | ".join(self.row))
            self.row = None
        elif tag == "p" and self.par is not None:
            text = " ".join("".join(self.par).split())
            if text:
                self.lines.append(self.place + ": " + text)
            self.par = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)
        elif self.par is not None:
            self.par.append(data)


def main():
    return run_html_reader(__doc__, Flow, lambda reader: reader.lines)


if __name__ == "__main__":
    sys.exit(main())
