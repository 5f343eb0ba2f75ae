"""Writes the workbook of the import window tests with openpyxl.

Sheet "First": A1..E8, column B numbers (repeat counts), the others their own
address as text, E8 "old", borders around row 2. Sheet "Empty": no cells.
Sheet "Third": a few texts to find and replace.
"""
import sys

import openpyxl
from openpyxl.styles import Border, Side

wb = openpyxl.Workbook()
first = wb.active
first.title = "First"
for r in range(1, 9):
    for c, letter in enumerate("ABCDE", 1):
        first.cell(r, c, r if letter == "B" else f"{letter}{r}")
first["E8"] = "old"
thin = Side(style="thin", color="000000")
thick = Side(style="thick", color="C00000")
for c in range(1, 6):
    first.cell(2, c).border = Border(top=thin, bottom=thick, left=thin, right=thin)
wb.create_sheet("Empty")
third = wb.create_sheet("Third")
third["A1"] = "old"
third["B1"] = "gold"
third["A2"] = "older"
third["B2"] = "bold"
third["C3"] = "old"
wb.save(sys.argv[1])
