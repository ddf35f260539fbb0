#!/usr/bin/python3
"""Prints what a spreadsheet program sees in the first sheet of an .xlsx file, as one JSON object:
the column widths by letter and, row by row, each cell's value, type, number format, borders and
alignment. Exits 1 when the file cannot be read as a workbook."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def describe(cell):
    border = cell.border
    return {
        "value": cell.value,
        "type": cell.data_type,
        "format": cell.number_format,
        "borders": [side.style for side in (border.left, border.right, border.top, border.bottom)],
        "horizontal": cell.alignment.horizontal,
        "vertical": cell.alignment.vertical,
    }


def main():
    try:
        book = openpyxl.load_workbook(sys.argv[1])
    except Exception as error:  # any reason a workbook does not open is a failed read
        print(error, file=sys.stderr)
        return 1
    sheet = book.worksheets[0]
    # A width set for a range of columns is kept once, under the range's first letter.
    widths = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.min is None or not dimension.customWidth:
            continue
        for column in range(dimension.min, dimension.max + 1):
            widths[get_column_letter(column)] = dimension.width
    rows = [[describe(cell) for cell in row] for row in sheet.iter_rows()]
    json.dump({"sheets": len(book.worksheets), "widths": widths, "rows": rows}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
