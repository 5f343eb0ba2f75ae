#!/usr/bin/python3
"""Writes workbooks with independent writers (openpyxl, xlwt, LibreOffice) and
checks what qv-workbook reads from them against independent readers:
LibreOffice's CSV export with cell contents as shown (texts), openpyxl
(XLSX alignment and borders) and xlrd with formatting info (XLS).

usage: workbook_check.py QV_WORKBOOK WORKDIR
Prints one line per mismatch and exits 1 when there is any."""
import csv
import datetime
import os
import subprocess
import sys
import time
import zipfile

import openpyxl
import xlrd
import xlwt
from openpyxl.styles import Alignment, Border, Side

TOOL, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
failures = []

# Values and formats whose displayed texts both programs agree on, and the
# few where LibreOffice differs from the spreadsheet the user knows (Excel):
# (format, value) -> what Excel shows.
VALUES = [1234.5678, -0.5, 0, 0.75, 45678.123456, 2.5, -1234.5]
FORMATS = ['General', '0', '0.00', '#,##0', '#,##0.00', '0%', '0.00%', '0.00E+00', '# ?/?', '# ??/??',
           'mm-dd-yy', 'd-mmm-yy', 'd-mmm', 'mmm-yy', 'h:mm AM/PM', 'h:mm:ss', '[h]:mm:ss', 'mm:ss.0', '##0.0E+0',
           '_(* #,##0.00_);_(* \\(#,##0.00\\);_(* "-"??_);_(@_)', '"$"#,##0.00_);[Red]\\("$"#,##0.00\\)',
           '[>=100]"big";[<0]"neg";0.0', '0.0,', '#,##0,,"M"', '?/8', '000-00-0000', '#.##', '0.0#',
           'yyyy-mm-dd hh:mm:ss', 'dddd, mmmm d, yyyy', '@', '0;-0;"zero"', '[$\u20ac-407] #,##0.00',
           '#,##0;[Red]-#,##0', '0.000', 'mmmm yyyy', 'dd/mm/yyyy', '[mm]:ss', 'hh:mm:ss AM/PM']
EPOCH_1900 = {
    # Excel counts days from 1900-01-00 with its 29 February 1900; LibreOffice from 1899-12-30.
    ('mm-dd-yy', 0): '1/0/1900', ('mm-dd-yy', 0.75): '1/0/1900', ('mm-dd-yy', 2.5): '1/2/1900',
    ('d-mmm-yy', 0): '0-Jan-00', ('d-mmm-yy', 0.75): '0-Jan-00', ('d-mmm-yy', 2.5): '2-Jan-00',
    ('d-mmm', 0): '0-Jan', ('d-mmm', 0.75): '0-Jan', ('d-mmm', 2.5): '2-Jan',
    ('mmm-yy', 0): 'Jan-00', ('mmm-yy', 0.75): 'Jan-00',
    ('yyyy-mm-dd hh:mm:ss', 0): '1900-01-00 00:00:00', ('yyyy-mm-dd hh:mm:ss', 0.75): '1900-01-00 18:00:00',
    ('yyyy-mm-dd hh:mm:ss', 2.5): '1900-01-02 12:00:00',
    ('dddd, mmmm d, yyyy', 0): 'Saturday, January 0, 1900', ('dddd, mmmm d, yyyy', 0.75): 'Saturday, January 0, 1900',
    ('dddd, mmmm d, yyyy', 2.5): 'Monday, January 2, 1900',
    ('mmmm yyyy', 0): 'January 1900', ('mmmm yyyy', 0.75): 'January 1900',
    ('dd/mm/yyyy', 0): '00/01/1900', ('dd/mm/yyyy', 0.75): '00/01/1900', ('dd/mm/yyyy', 2.5): '02/01/1900',
    # and rounds clock times to the second shown, where LibreOffice cuts them
    ('yyyy-mm-dd hh:mm:ss', 1234.5678): '1903-05-18 13:37:38',
    ('yyyy-mm-dd hh:mm:ss', 45678.123456): '2025-01-21 02:57:47',
}
EPOCH_1904 = {
    ('yyyy-mm-dd hh:mm:ss', 1234.5678): '1907-05-19 13:37:38',
    ('yyyy-mm-dd hh:mm:ss', 45678.123456): '2029-01-22 02:57:47',
}
# xlwt stores 'mm-dd-yy' as a format of its own, not as the locale's short date.
XLWT = {('mm-dd-yy', 0): '01-00-00', ('mm-dd-yy', 0.75): '01-00-00', ('mm-dd-yy', 2.5): '01-02-00'}
DIFFERENT = {
    # Excel shows no date or clock time before its first day.
    **{(f, v): '########' for f in ['mm-dd-yy', 'd-mmm-yy', 'd-mmm', 'mmm-yy', 'h:mm AM/PM', 'h:mm:ss', 'mm:ss.0',
                                     'yyyy-mm-dd hh:mm:ss', 'dddd, mmmm d, yyyy', 'mmmm yyyy', 'dd/mm/yyyy',
                                     'hh:mm:ss AM/PM'] for v in (-0.5, -1234.5)},
    # Excel rounds clock times to the second shown; LibreOffice cuts them.
    ('h:mm:ss', 1234.5678): '13:37:38', ('h:mm:ss', 45678.123456): '2:57:47',
    ('[h]:mm:ss', 1234.5678): '29629:37:38', ('[h]:mm:ss', 45678.123456): '1096274:57:47',
    ('hh:mm:ss AM/PM', 1234.5678): '01:37:38 PM', ('hh:mm:ss AM/PM', 45678.123456): '02:57:47 AM',
    ('[mm]:ss', 45678.123456): '65776497:47',
    # Excel keeps the decimal point of '#.##' for a whole number.
    ('#.##', 0): '.', ('#.##', -1234.5): '-1234.5',
}

def run_tool(path, *args):
    r = subprocess.run([TOOL, path, *args], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f'{os.path.basename(path)} {args}: exit {r.returncode}: {r.stderr.strip()}')
        return []
    return r.stdout.split('\n')[:-1]

def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == '\\' and i + 1 < len(s):
            out.append({'t': '\t', 'n': '\n', 'r': '\r', '\\': '\\'}[s[i + 1]])
            i += 2
        else:
            out.append(s[i])
            i += 1
    return ''.join(out)

def tool_rows(path, sheet):
    return [[unescape(c) for c in line.split('\t')] for line in run_tool(path, '--sheet', str(sheet))]

# ---- writers -------------------------------------------------------------------

def write_xlsx_formats(path, epoch1904=False):
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = 'Formats'
    for r, f in enumerate(FORMATS, start=1):
        ws.cell(row=r, column=1, value=f)
        for c, v in enumerate(VALUES, start=2):
            ws.cell(row=r, column=c, value=v).number_format = f
    t = wb.create_sheet('Text')
    texts = ['plain', 'tab\there', 'two\nlines', 'back\\slash', 'caf\u00e9 \u20ac \u4e2d', '  padded  ', '007']
    for r, s in enumerate(texts, start=1):
        t.cell(row=r, column=1, value=s)
    t.cell(row=1, column=2, value=True)
    t.cell(row=2, column=2, value=False)
    t.cell(row=3, column=2, value=datetime.datetime(2024, 2, 29, 13, 45, 10)).number_format = 'yyyy-mm-dd hh:mm:ss'
    t.cell(row=4, column=2, value=datetime.date(1999, 12, 31)).number_format = 'd mmmm yyyy'
    t.cell(row=5, column=2, value=1234567.891).number_format = '#,##0.00 "EUR"'
    t.cell(row=7, column=5, value='far')  # sparse: a gap before it
    wb.create_sheet('Empty')
    b = wb.create_sheet('Borders')
    styles = ['thin', 'medium', 'dashed', 'dotted', 'thick', 'double', 'hair', 'mediumDashed', 'dashDot',
              'mediumDashDot', 'dashDotDot', 'mediumDashDotDot', 'slantDashDot']
    aligns = ['general', 'left', 'center', 'right', 'fill', 'justify', 'centerContinuous', 'distributed']
    for i, st in enumerate(styles, start=1):
        c = b.cell(row=i, column=1, value=st)
        c.border = Border(left=Side(style=st, color='FF0000'), top=Side(style=st, color='00AA33'),
                          bottom=Side(style=styles[-i], color='123456'))
        c.alignment = Alignment(horizontal=aligns[i % len(aligns)])
    b.cell(row=1, column=3, value=5).alignment = Alignment(horizontal='right')
    wb.save(path)

def write_xlsx_formulas(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sums'
    for r in range(1, 6):
        ws.cell(row=r, column=1, value=r * 1.5)
    ws['B1'] = '=SUM(A1:A5)'
    ws['B2'] = '=A2/0'
    ws['B3'] = '=A1>1'
    ws['B4'] = '="x"&A1'
    ws['B5'] = '=A5*100'
    ws['B5'].number_format = '0.0%'
    ws['C1'] = '=DATE(2020,1,31)'
    ws['C1'].number_format = 'd-mmm-yy'
    wb.save(path)

def write_xlsx_handmade(path):
    """Parts a spreadsheet program writes that openpyxl does not: rich runs
    and phonetic runs in shared strings, inline strings, cached formula
    texts, theme and indexed border colours with tints, cells without a
    reference."""
    ct = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/>'
          '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
          '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
          '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
          '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
          '<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>'
          '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    wbx = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
           'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/>'
           '<sheets><sheet name="Hand &amp; made" sheetId="1" r:id="rId1"/></sheets></workbook>')
    wbrels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
              '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
              '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
              '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>'
              '</Relationships>')
    sst = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
           '<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space="preserve"> and plain</t></r></si>'
           '<si><t>\u6f22\u5b57</t><rPh sb="0" eb="2"><t>\u304b\u3093\u3058</t></rPh></si></sst>')
    styles = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
              '<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>'
              '<border><left style="thin"><color theme="4"/></left><right style="double"><color theme="1" tint="0.5"/></right>'
              '<top style="medium"><color indexed="10"/></top><bottom style="dashed"><color auto="1"/></bottom><diagonal/></border></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
              '<xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>'
              '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment horizontal="center"/></xf>'
              '</cellXfs></styleSheet>')
    theme = ('<?xml version="1.0" encoding="UTF-8"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T">'
             '<a:themeElements><a:clrScheme name="S"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
             '<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>'
             '<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>'
             '<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>'
             '<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>'
             '<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>'
             '<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme></a:themeElements></a:theme>')
    sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<dimension ref="A1:XFD1048576"/><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>inline</t></is></c></row>'
             '<row r="2"><c r="A2" s="1"><v>0</v></c><c r="B2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="C2" t="b"><v>1</v></c>'
             '<c r="D2" t="e"><v>#DIV/0!</v></c></row>'
             '<row r="3"><c s="2"><v>1234.5</v></c><c t="inlineStr"><is><t>next</t></is></c></row>'
             '<row r="5"><c r="B5" t="d" s="1"><v>2021-03-04T00:00:00</v></c><c r="C5" t="s"><v>7</v></c></row>'
             '</sheetData></worksheet>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', ct)
        z.writestr('_rels/.rels', rels)
        z.writestr('xl/workbook.xml', wbx)
        z.writestr('xl/_rels/workbook.xml.rels', wbrels)
        z.writestr('xl/sharedStrings.xml', sst)
        z.writestr('xl/styles.xml', styles)
        z.writestr('xl/theme/theme1.xml', theme)
        z.writestr('xl/worksheets/sheet1.xml', sheet)

def write_xls(path):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Formats')
    for r, f in enumerate(FORMATS):
        ws.write(r, 0, f)
        style = xlwt.XFStyle()
        style.num_format_str = f
        for c, v in enumerate(VALUES, start=1):
            ws.write(r, c, v, style)
    t = wb.add_sheet('Text')
    long_text = ''.join(chr(0x41 + i % 26) for i in range(9000)) + '\u20ac'  # crosses CONTINUE records
    for r, s in enumerate(['plain', 'tab\there', 'caf\u00e9 \u20ac', long_text, 'back\\slash']):
        t.write(r, 0, s)
    t.write(0, 1, True)
    t.write(1, 1, 12)  # an integer written as RK
    t.write(2, 1, 0.1)
    t.write(5, 4, 'far')
    xlwt.add_palette_colour('qv_custom', 0x21)
    wb.set_colour_RGB(0x21, 10, 200, 30)
    b = wb.add_sheet('Borders')
    lines = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]
    for i, line in enumerate(lines):
        st = xlwt.easyxf('align: horiz %s' % ['left', 'center', 'right', 'general'][i % 4])
        st.borders.left = line
        st.borders.top = lines[-1 - i]
        st.borders.left_colour = [0x0A, 0x0C, 0x21, 0x11][i % 4]
        st.borders.top_colour = 0x08
        b.write(i, 0, 'edge %d' % line, st)
    wb.add_sheet('Empty')
    wb.save(path)

def write_csvs():
    # UTF-8 without a byte-order mark, Windows-1252, and UTF-16 with one.
    rows = ['a,"b,c",d', '"x""y",z', '', 'caf\u00e9,\u20ac10,\u00bd', 'end,']
    with open(os.path.join(WORK, 'utf8.csv'), 'wb') as f:
        f.write('\r\n'.join(rows).encode('utf-8'))
    with open(os.path.join(WORK, 'ansi.csv'), 'wb') as f:
        f.write('\n'.join(rows).encode('cp1252'))
    with open(os.path.join(WORK, 'utf16.csv'), 'wb') as f:
        f.write(b'\xff\xfe' + '\r'.join(rows).encode('utf-16-le'))
    return rows

# ---- checks ----------------------------------------------------------------------

def libreoffice(rewrite, inputs, outdir):
    """One LibreOffice process, driven over UNO (it is slow to start): writes
    each of `rewrite` again as XLSX and XLS (LibreOffice as the second writer,
    with computed formula values), then exports every sheet of `inputs` and of
    those files as CSV with cell contents as shown. Returns the rewritten files."""
    import uno
    from com.sun.star.beans import PropertyValue

    def prop(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    pipe = 'qvcheck%d' % os.getpid()
    proc = subprocess.Popen(['soffice', '-env:UserInstallation=file://' + os.path.join(WORK, 'lo-profile'),
                             '--headless', '--invisible', '--norestore', '--nologo',
                             '--accept=pipe,name=%s;urp;' % pipe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ctx = uno.getComponentContext()
        resolver = ctx.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', ctx)
        deadline = time.time() + 180
        while True:
            try:
                remote = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                break
            except Exception:
                if time.time() > deadline or proc.poll() is not None:
                    raise
                time.sleep(0.2)
        desktop = remote.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', remote)

        def load(path):
            return desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), '_blank', 0, (prop('Hidden', True),))

        written = []
        for path in rewrite:
            doc = load(path)
            doc.calculateAll()
            base = os.path.join(WORK, 'lo-' + os.path.splitext(os.path.basename(path))[0])
            for ext, filt in (('xlsx', 'Calc MS Excel 2007 XML'), ('xls', 'MS Excel 97')):
                doc.storeToURL(uno.systemPathToFileUrl(f'{base}.{ext}'), (prop('FilterName', filt),))
                written.append(f'{base}.{ext}')
            doc.close(True)
        for path in inputs + written:
            doc = load(path)
            base = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0])
            for i in range(doc.Sheets.Count):
                # LibreOffice names each file base-SheetName.csv itself
                opts = '44,34,76,1,,1033,false,true,true,false,false,%d' % (i + 1)
                doc.storeToURL(uno.systemPathToFileUrl(base + '.csv'),
                               (prop('FilterName', 'Text - txt - csv (StarCalc)'), prop('FilterOptions', opts)))
            doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge closes as the process ends
        proc.wait(timeout=120)
        return written
    finally:
        if proc.poll() is None:
            proc.kill()

def read_lo(outdir, path, sheet_name):
    base = os.path.splitext(os.path.basename(path))[0]
    with open(os.path.join(outdir, f'{base}-{sheet_name}.csv'), newline='', encoding='utf-8') as f:
        return list(csv.reader(f))

def compare_texts(path, sheet, name, lo_rows, expected_diff):
    ours = tool_rows(path, sheet)
    tag = f'{os.path.basename(path)}[{name}]'
    width = max([len(r) for r in lo_rows] + [0])
    lo_rows = [r + [''] * (width - len(r)) for r in lo_rows]
    if len(ours) != len(lo_rows):
        failures.append(f'{tag}: {len(ours)} rows, LibreOffice {len(lo_rows)}')
    for r, (a, b) in enumerate(zip(ours, lo_rows), start=1):
        if len(a) != len(b):
            failures.append(f'{tag} row {r}: {len(a)} columns, LibreOffice {len(b)}')
            continue
        for c, (x, y) in enumerate(zip(a, b), start=1):
            want = expected_diff(r, c, a, y)
            if x != want:
                failures.append(f'{tag} R{r}C{c}: ours {x!r}, expected {want!r} (LibreOffice {y!r})')

def formats_diff(*tables):
    def diff(r, c, row, lo):
        if c >= 2 and c - 2 < len(VALUES):
            key = (row[0], VALUES[c - 2])
            for t in tables:
                if key in t:
                    return t[key]
        return lo
    return diff

def main():
    out = os.path.join(WORK, 'csv')
    os.makedirs(out, exist_ok=True)
    fx = {n: os.path.join(WORK, n) for n in
          ['formats.xlsx', 'dates1904.xlsx', 'formulas.xlsx', 'handmade.xlsx', 'formats97.xls']}
    write_xlsx_formats(fx['formats.xlsx'])
    write_xlsx_formats(fx['dates1904.xlsx'], epoch1904=True)
    write_xlsx_formulas(fx['formulas.xlsx'])
    write_xlsx_handmade(fx['handmade.xlsx'])
    write_xls(fx['formats97.xls'])
    rows = write_csvs()
    lo_written = libreoffice([fx['formulas.xlsx'], fx['formats.xlsx']],
                             [fx['formats.xlsx'], fx['dates1904.xlsx'], fx['handmade.xlsx'], fx['formats97.xls']], out)

    # Sheets the import shows: the empty sheet is left out, numbers keep file positions.
    want_sheets = {fx['formats.xlsx']: ['1\tFormats', '2\tText', '4\tBorders'],
                   fx['formats97.xls']: ['1\tFormats', '2\tText', '3\tBorders'],
                   fx['handmade.xlsx']: ['1\tHand & made']}
    for p, want in want_sheets.items():
        got = run_tool(p, '--sheets')
        if got != want:
            failures.append(f'{os.path.basename(p)} --sheets: {got} != {want}')

    for p, tables in [(fx['formats.xlsx'], (DIFFERENT, EPOCH_1900)), (fx['dates1904.xlsx'], (DIFFERENT, EPOCH_1904)),
                      (fx['formats97.xls'], (XLWT, DIFFERENT, EPOCH_1900))]:
        compare_texts(p, 1, 'Formats', read_lo(out, p, 'Formats'), formats_diff(*tables))
    for p in [fx['formats.xlsx'], fx['dates1904.xlsx']]:
        compare_texts(p, 2, 'Text', read_lo(out, p, 'Text'), lambda r, c, row, lo: lo)
    # LibreOffice shows an XLS Boolean record under General as 1; xlrd and Excel read a Boolean.
    book = xlrd.open_workbook(fx['formats97.xls'])
    if book.sheet_by_name('Text').cell_type(0, 1) != xlrd.XL_CELL_BOOLEAN:
        failures.append('formats97.xls Text B1 is not a Boolean to xlrd')
    compare_texts(fx['formats97.xls'], 2, 'Text', read_lo(out, fx['formats97.xls'], 'Text'),
                  lambda r, c, row, lo: 'TRUE' if (r, c) == (1, 2) else lo)
    compare_texts(fx['handmade.xlsx'], 1, 'Hand & made', read_lo(out, fx['handmade.xlsx'], 'Hand & made'),
                  lambda r, c, row, lo: lo)
    for p in lo_written:
        if 'formulas' in p:
            # A Boolean formula result shows as TRUE; LibreOffice exports an XLS one as 1.
            compare_texts(p, 1, 'Sums', read_lo(out, p, 'Sums'),
                          lambda r, c, row, lo: 'TRUE' if (r, c) == (3, 2) and lo in ('1', 'TRUE') else lo)
        else:
            compare_texts(p, 1, 'Formats', read_lo(out, p, 'Formats'), formats_diff(DIFFERENT, EPOCH_1900))

    check_xlsx_format(fx['formats.xlsx'])
    check_xls_format(fx['formats97.xls'])
    check_handmade_format(fx['handmade.xlsx'])
    check_csv(rows)

def parse_format(cell):
    head, text = cell.split(':', 1)
    align, *edges = head.split(',')
    return align, edges, unescape(text)

def import_align(h):
    return {'center': 'center', 'right': 'right'}.get(h or 'general', 'left')

def check_xlsx_format(path):
    ws = openpyxl.load_workbook(path)['Borders']
    lines = run_tool(path, '--sheet', '4', '--format')
    for r, line in enumerate(lines, start=1):
        for c, cell in enumerate(line.split('\t'), start=1):
            align, edges, text = parse_format(cell)
            x = ws.cell(row=r, column=c)
            want_align = import_align(x.alignment.horizontal)
            want = []
            for side in (x.border.left, x.border.right, x.border.top, x.border.bottom):
                want.append('none' if side is None or not side.style else f'{side.style}/{side.color.rgb[-6:].upper()}')
            if align != want_align or edges != want:
                failures.append(f'formats.xlsx[Borders] R{r}C{c}: {align} {edges}, openpyxl {want_align} {want}')

def check_xls_format(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_name('Borders')
    names = ['none', 'thin', 'medium', 'dashed', 'dotted', 'thick', 'double', 'hair', 'mediumDashed', 'dashDot',
             'mediumDashDot', 'dashDotDot', 'mediumDashDotDot', 'slantDashDot']
    lines = run_tool(path, '--sheet', '3', '--format')
    if len(lines) != sh.nrows:
        failures.append(f'formats97.xls[Borders]: {len(lines)} rows, xlrd {sh.nrows}')
    for r, line in enumerate(lines):
        for c, cell in enumerate(line.split('\t')):
            align, edges, text = parse_format(cell)
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            want_align = {2: 'center', 3: 'right'}.get(xf.alignment.hor_align, 'left')
            b = xf.border
            want = []
            for style, colour in ((b.left_line_style, b.left_colour_index), (b.right_line_style, b.right_colour_index),
                                  (b.top_line_style, b.top_colour_index), (b.bottom_line_style, b.bottom_colour_index)):
                rgb = book.colour_map.get(colour) or (0, 0, 0)
                want.append('none' if style == 0 else '%s/%02X%02X%02X' % (names[style], *rgb))
            if align != want_align or edges != want or text != sh.cell_value(r, c):
                failures.append(f'formats97.xls[Borders] R{r + 1}C{c + 1}: {align} {edges} {text!r}, '
                                f'xlrd {want_align} {want} {sh.cell_value(r, c)!r}')

def check_handmade_format(path):
    # Theme colours resolve with Excel's swapped first pairs and HSL tints.
    line = run_tool(path, '--sheet', '1', '--format')[1].split('\t')[0]
    align, edges, text = parse_format(line)
    want = ['thin/4F81BD', 'double/808080', 'medium/FF0000', 'dashed/000000']
    if edges != want or align != 'left':
        failures.append(f'handmade.xlsx A2 format: {align} {edges}, expected left {want}')
    line = run_tool(path, '--sheet', '1', '--format')[2].split('\t')[0]
    if parse_format(line)[0] != 'center':
        failures.append(f'handmade.xlsx A3 alignment: {line}')

def check_csv(rows):
    want = [list(csv.reader([r]))[0] if r else [] for r in rows]
    for name in ('utf8.csv', 'ansi.csv', 'utf16.csv'):
        got = tool_rows(os.path.join(WORK, name), 1)
        # the import's own splitter: doubled quotes stay, a trailing comma adds nothing
        expect = [['a', 'b,c', 'd'], ['x""y', 'z'], [], ['caf\u00e9', '\u20ac10', '\u00bd'], ['end']]
        expect = [e + [''] * (3 - len(e)) for e in expect]
        if got != expect:
            failures.append(f'{name}: {got} != {expect}')
    del want

main()
for f in failures:
    print(f)
print(f'{len(failures)} mismatches')
sys.exit(1 if failures else 0)
