#!/usr/bin/env python3
"""Opens an Excel-HTML report as a spreadsheet in LibreOffice (headless, a private profile, its
HTML sheet import), converts it to CSV and prints the rows the suite read.

usage: office_sheet_rows.py PROFILE_DIR OUT_DIR FILE

Prints "row: a | b" per CSV row, empty cells at the row's end left out. Exit 1 when the suite
wrote no conversion; exit 2 on bad usage.
"""
import csv
import os
import subprocess
import sys


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    profile, out_dir, name = sys.argv[1:]
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
                    "--headless", "--infilter=HTML (StarCalc)",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76",
                    "--outdir", out_dir, name],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    converted = os.path.join(out_dir, os.path.splitext(os.path.basename(name))[0] + ".csv")
    if not os.path.exists(converted):
        print("error: no conversion of " + name)
        return 1
    with open(converted, encoding="utf-8", newline="") as source:
        for cells in csv.reader(source, delimiter=";"):
            cells = [" ".join(cell.split()) for cell in cells]
            while cells and not cells[-1]:
                cells.pop()
            print("row: " + " | ".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
