#!/usr/bin/env python3
"""Has LibreOffice (headless, a private profile) print a flat ODS report to PDF and reads the
text of the printed pages back with pdftotext: what a user sees in the suite's cells, so a
number or a date too wide for its column reads "###" there.

usage: ods_printed.py PROFILE_DIR OUT_DIR FILE

Prints "line: a b c" per non-empty printed line, its words joined by single blanks. Exit 1 when
the file is not well-formed XML or the suite wrote no PDF; exit 2 on bad usage.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

from officerun import convert


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    try:
        ET.parse(name)
    except ET.ParseError as error:
        print("error: not well-formed: %s" % error)
        return 1
    convert(profile, out_dir, "pdf", [name])
    pdf = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".pdf")
    if not os.path.exists(pdf):
        print("error: no conversion of " + name)
        return 1
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8")
    for line in text.splitlines():
        words = line.split()
        if words:
            print("line: " + " ".join(words))
    return 0


if __name__ == "__main__":
    sys.exit(main())
