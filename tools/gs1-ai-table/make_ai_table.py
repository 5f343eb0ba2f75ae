#!/usr/bin/env python3
"""Writes the built-in GS1 Application Identifier table (compact JSON).

Rows follow the GS1 General Specifications' AI list: code or code range,
the value's components (N numeric, X GS1 AI encodable character set 82,
Y character set 39, Z base64url; "..n" variable up to n; [..] optional;
",zero" a fixed "0"), "*" for AIs of predefined length that need no FNC1
separator, requirement and exclusion rules, title and description.
Run: make_ai_table.py > barcodes/resources/gs1/gs1-application-identifiers.json
"""
import json, re, sys

ROWS = r"""
00|*|N18|||SSCC|Serial Shipping Container Code (SSCC)
01|*|N14||02,255,37|GTIN|Global Trade Item Number (GTIN)
02|*|N14|37|01|CONTENT|GTIN of contained trade items
10||X..20|01,02,8006,8026||BATCH/LOT|Batch or lot number
11|*|N6|01,02,8006,8026||PROD DATE|Production date (YYMMDD)
12|*|N6|8020||DUE DATE|Due date (YYMMDD)
13|*|N6|01,02,8006,8026||PACK DATE|Packaging date (YYMMDD)
15|*|N6|01,02,8006,8026||BEST BEFORE or BEST BY|Best before date (YYMMDD)
16|*|N6|01,02,8006,8026||SELL BY|Sell by date (YYMMDD)
17|*|N6|01,02,255,8006,8026||USE BY OR EXPIRY|Expiration date (YYMMDD)
20|*|N2|01,02,8006,8026||VARIANT|Internal product variant
21||X..20|01,8006|235|SERIAL|Serial number
22||X..20|01||CPV|Consumer product variant
235||X..28|01||TPX|Third Party Controlled, Serialised Extension of GTIN (TPX)
240||X..30|01,02,8006,8026||ADDITIONAL ID|Additional product identification assigned by the manufacturer
241||X..30|01,02,8006,8026||CUST. PART No.|Customer part number
242||N..6|01,02,8006,8026||MTO VARIANT|Made-to-Order variation number
243||X..20|01||PCN|Packaging component number
250||X..30|01,8006;21||SECONDARY SERIAL|Secondary serial number
251||X..30|01,8006||REF. TO SOURCE|Reference to source entity
253||N13 [X..17]|||GDTI|Global Document Type Identifier (GDTI)
254||X..20|414||GLN EXTENSION COMPONENT|GLN extension component
255||N13 [N..12]||01,02,415,8006,8020,8026|GCN|Global Coupon Number (GCN)
30||N..8|01,02||VAR. COUNT|Variable count of items (variable measure trade item)
310|*|N6|01,02|@|NET WEIGHT (kg)|Net weight, kilograms (variable measure trade item)
311|*|N6|01,02|@|LENGTH (m)|Length or first dimension, metres (variable measure trade item)
312|*|N6|01,02|@|WIDTH (m)|Width, diameter, or second dimension, metres (variable measure trade item)
313|*|N6|01,02|@|HEIGHT (m)|Depth, thickness, height, or third dimension, metres (variable measure trade item)
314|*|N6|01,02|@|AREA (m²)|Area, square metres (variable measure trade item)
315|*|N6|01,02|@|NET VOLUME (l)|Net volume, litres (variable measure trade item)
316|*|N6|01,02|@|NET VOLUME (m³)|Net volume, cubic metres (variable measure trade item)
320|*|N6|01,02|@|NET WEIGHT (lb)|Net weight, pounds (variable measure trade item)
321|*|N6|01,02|@|LENGTH (in)|Length or first dimension, inches (variable measure trade item)
322|*|N6|01,02|@|LENGTH (ft)|Length or first dimension, feet (variable measure trade item)
323|*|N6|01,02|@|LENGTH (yd)|Length or first dimension, yards (variable measure trade item)
324|*|N6|01,02|@|WIDTH (in)|Width, diameter, or second dimension, inches (variable measure trade item)
325|*|N6|01,02|@|WIDTH (ft)|Width, diameter, or second dimension, feet (variable measure trade item)
326|*|N6|01,02|@|WIDTH (yd)|Width, diameter, or second dimension, yards (variable measure trade item)
327|*|N6|01,02|@|HEIGHT (in)|Depth, thickness, height, or third dimension, inches (variable measure trade item)
328|*|N6|01,02|@|HEIGHT (ft)|Depth, thickness, height, or third dimension, feet (variable measure trade item)
329|*|N6|01,02|@|HEIGHT (yd)|Depth, thickness, height, or third dimension, yards (variable measure trade item)
330|*|N6|00,01|@|GROSS WEIGHT (kg)|Logistic weight, kilograms
331|*|N6|00,01|@|LENGTH (m), log|Length or first dimension, metres
332|*|N6|00,01|@|WIDTH (m), log|Width, diameter, or second dimension, metres
333|*|N6|00,01|@|HEIGHT (m), log|Depth, thickness, height, or third dimension, metres
334|*|N6|00,01|@|AREA (m²), log|Area, square metres
335|*|N6|00,01|@|VOLUME (l), log|Logistic volume, litres
336|*|N6|00,01|@|VOLUME (m³), log|Logistic volume, cubic metres
337|*|N6|01|@|KG PER m²|Kilograms per square metre
340|*|N6|00,01|@|GROSS WEIGHT (lb)|Logistic weight, pounds
341|*|N6|00,01|@|LENGTH (in), log|Length or first dimension, inches
342|*|N6|00,01|@|LENGTH (ft), log|Length or first dimension, feet
343|*|N6|00,01|@|LENGTH (yd), log|Length or first dimension, yards
344|*|N6|00,01|@|WIDTH (in), log|Width, diameter, or second dimension, inches
345|*|N6|00,01|@|WIDTH (ft), log|Width, diameter, or second dimension, feet
346|*|N6|00,01|@|WIDTH (yd), log|Width, diameter, or second dimension, yards
347|*|N6|00,01|@|HEIGHT (in), log|Depth, thickness, height, or third dimension, inches
348|*|N6|00,01|@|HEIGHT (ft), log|Depth, thickness, height, or third dimension, feet
349|*|N6|00,01|@|HEIGHT (yd), log|Depth, thickness, height, or third dimension, yards
350|*|N6|01,02|@|AREA (in²)|Area, square inches (variable measure trade item)
351|*|N6|01,02|@|AREA (ft²)|Area, square feet (variable measure trade item)
352|*|N6|01,02|@|AREA (yd²)|Area, square yards (variable measure trade item)
353|*|N6|00,01|@|AREA (in²), log|Area, square inches
354|*|N6|00,01|@|AREA (ft²), log|Area, square feet
355|*|N6|00,01|@|AREA (yd²), log|Area, square yards
356|*|N6|01,02|@|NET WEIGHT (t oz)|Net weight, troy ounces (variable measure trade item)
357|*|N6|01,02|@|NET VOLUME (oz)|Net weight (or volume), ounces (variable measure trade item)
360|*|N6|01,02|@|NET VOLUME (qt)|Net volume, quarts (variable measure trade item)
361|*|N6|01,02|@|NET VOLUME (gal.)|Net volume, gallons U.S. (variable measure trade item)
362|*|N6|00,01|@|VOLUME (qt), log|Logistic volume, quarts
363|*|N6|00,01|@|VOLUME (gal.), log|Logistic volume, gallons U.S.
364|*|N6|01,02|@|VOLUME (in³)|Net volume, cubic inches (variable measure trade item)
365|*|N6|01,02|@|VOLUME (ft³)|Net volume, cubic feet (variable measure trade item)
366|*|N6|01,02|@|VOLUME (yd³)|Net volume, cubic yards (variable measure trade item)
367|*|N6|00,01|@|VOLUME (in³), log|Logistic volume, cubic inches
368|*|N6|00,01|@|VOLUME (ft³), log|Logistic volume, cubic feet
369|*|N6|00,01|@|VOLUME (yd³), log|Logistic volume, cubic yards
37||N..8|00;02,8026||COUNT|Count of trade items or trade item pieces contained in a logistic unit
3900-3909||N..15|255,8020|390n,391n,394n,8111|AMOUNT|Applicable amount payable or Coupon value, local currency
3910-3919||N3 N..15|8020|391n|AMOUNT|Applicable amount payable with ISO currency code
3920-3929||N..15|01;30,31nn,32nn,35nn,36nn|392n,393n|PRICE|Applicable amount payable, single monetary area (variable measure trade item)
3930-3939||N3 N..15|30,31nn,32nn,35nn,36nn|393n|PRICE|Applicable amount payable with ISO currency code (variable measure trade item)
3940-3943||N4|255|394n,8111|PRCNT OFF|Percentage discount of a coupon
3950-3955||N6|30,31nn,32nn,35nn,36nn|392n,393n,395n,8005|PRICE/UoM|Amount Payable per unit of measure single monetary area (variable measure trade item)
400||X..30|||ORDER NUMBER|Customer's purchase order number
401||X..30|||GINC|Global Identification Number for Consignment (GINC)
402||N17|||GSIN|Global Shipment Identification Number (GSIN)
403||X..30|00||ROUTE|Routing code
410|*|N13|||SHIP TO LOC|Ship to - Deliver to Global Location Number
411|*|N13|||BILL TO|Bill to - Invoice to Global Location Number
412|*|N13|||PURCHASE FROM|Purchased from Global Location Number
413|*|N13|||SHIP FOR LOC|Ship for - Deliver for - Forward to Global Location Number
414|*|N13|||LOC No.|Identification of a physical location - Global Location Number
415|*|N13|8020||PAY TO|Global Location Number of the invoicing party
416|*|N13|||PROD/SERV LOC|Global Location Number of the production or service location
417|*|N13|||PARTY|Party Global Location Number
420||X..20||421|SHIP TO POST|Ship to - Deliver to postal code within a single postal authority
421||N3 X..9||4307|SHIP TO POST|Ship to - Deliver to postal code with three-digit ISO country code
422||N3|01,02,8006,8026|426|ORIGIN|Country of origin of a trade item
423||N3 [N3] [N3] [N3] [N3]|01,02|426|COUNTRY - INITIAL PROCESS.|Country of initial processing
424||N3|01,02|426|COUNTRY - PROCESS.|Country of processing
425||N3 [N3] [N3] [N3] [N3]|01,02|426|COUNTRY - DISASSEMBLY|Country of disassembly
426||N3|01,02||COUNTRY - FULL PROCESS|Country covering full process chain
427||X..3|01,02;422||ORIGIN SUBDIVISION|Country subdivision of origin
4300||X..35|00||SHIP TO COMP|Ship-to / Deliver-to company name
4301||X..35|00||SHIP TO NAME|Ship-to / Deliver-to contact
4302||X..70|00||SHIP TO ADD1|Ship-to / Deliver-to address line 1
4303||X..70|4302||SHIP TO ADD2|Ship-to / Deliver-to address line 2
4304||X..70|00||SHIP TO SUB|Ship-to / Deliver-to suburb
4305||X..70|00||SHIP TO LOC|Ship-to / Deliver-to locality
4306||X..70|00||SHIP TO REG|Ship-to / Deliver-to region
4307||X2|00||SHIP TO COUNTRY|Ship-to / Deliver-to country code
4308||X..30|00||SHIP TO PHONE|Ship-to / Deliver-to telephone number
4309||N10 N10|00||SHIP TO GEO|Ship-to / Deliver-to GEO location
4310||X..35|00||RTN TO COMP|Return-to company name
4311||X..35|00||RTN TO NAME|Return-to contact
4312||X..70|00||RTN TO ADD1|Return-to address line 1
4313||X..70|4312||RTN TO ADD2|Return-to address line 2
4314||X..70|00||RTN TO SUB|Return-to suburb
4315||X..70|00||RTN TO LOC|Return-to locality
4316||X..70|00||RTN TO REG|Return-to region
4317||X2|00||RTN TO COUNTRY|Return-to country code
4318||X..20|00||RTN TO POST|Return-to postal code
4319||X..30|00||RTN TO PHONE|Return-to telephone number
4320||X..35|00||SRV DESCRIPTION|Service code description
4321||N1|00||DANGEROUS GOODS|Dangerous goods flag
4322||N1|00||AUTH TO LEAVE|Authority to leave
4323||N1|00||SIG REQUIRED|Signature required flag
4324||N6 N4|00||NOT BEF DEL DT|Not before delivery date time
4325||N6 N4|00||NOT AFT DEL DT|Not after delivery date time
4326||N6|00||REL DATE|Release date
4330||N6 [X1]|00|4331|MAX TEMP F.|Maximum temperature in Fahrenheit
4331||N6 [X1]|00|4330|MAX TEMP C.|Maximum temperature in Celsius
4332||N6 [X1]|00|4333|MIN TEMP F.|Minimum temperature in Fahrenheit
4333||N6 [X1]|00|4332|MIN TEMP C.|Minimum temperature in Celsius
7001||N13|01,02,8006,8026||NSN|NATO Stock Number (NSN)
7002||X..30|01,02||MEAT CUT|UN/ECE meat carcasses and cuts classification
7003||N6 N4|01,02||EXPIRY TIME|Expiration date and time
7004||N..4|01;10||ACTIVE POTENCY|Active potency
7005||X..12|01,02||CATCH AREA|Catch area
7006||N6|01,02||FIRST FREEZE DATE|First freeze date
7007||N6 [N6]|01,02||HARVEST DATE|Harvest date
7008||X..3|01,02||AQUATIC SPECIES|Species for fishery purposes
7009||X..10|01,02||FISHING GEAR TYPE|Fishing gear type
7010||X..2|01,02||PROD METHOD|Production method
7011||N6 [N4]|01,02||TEST BY DATE|Test by date
7020||X..20|01,8006;416||REFURB LOT|Refurbishment lot ID
7021||X..20|01,8006||FUNC STAT|Functional status
7022||X..20|7021||REV STAT|Revision status
7023||X..30|||GIAI - ASSEMBLY|Global Individual Asset Identifier (GIAI) of an assembly
7030-7039||N3 X..27|01,02||PROCESSOR # s|Number of processor with three-digit ISO country code
7040||N1 X1 X1 X1|||UIC+EXT|GS1 UIC with Extension 1 and Importer index
710||X..20|01||NHRN PZN|National Healthcare Reimbursement Number (NHRN) - Germany PZN
711||X..20|01||NHRN CIP|National Healthcare Reimbursement Number (NHRN) - France CIP
712||X..20|01||NHRN CN|National Healthcare Reimbursement Number (NHRN) - Spain CN
713||X..20|01||NHRN DRN|National Healthcare Reimbursement Number (NHRN) - Brasil DRN
714||X..20|01||NHRN AIM|National Healthcare Reimbursement Number (NHRN) - Portugal AIM
715||X..20|01||NHRN NDC|National Healthcare Reimbursement Number (NHRN) - United States of America NDC
7230-7239||X2 X..28|01,8004||CERT # s|Certification reference
7240||X..20|01,8006||PROTOCOL|Protocol ID
7241||N2|8017,8018||AIDC MEDIA TYPE|AIDC media type
7242||X..25|8017,8018||VCN|Version Control Number (VCN)
8001||N4 N5 N3 N1 N1|01||DIMENSIONS|Roll products (width, length, core diameter, direction, splices)
8002||X..20|||CMT No.|Cellular mobile telephone identifier
8003||N1,zero N13 [X..16]|||GRAI|Global Returnable Asset Identifier (GRAI)
8004||X..30|||GIAI|Global Individual Asset Identifier (GIAI)
8005||N6|01,02||PRICE PER UNIT|Price per unit of measure
8006||N14 N4||01,37|ITIP|Identification of an individual trade item piece (ITIP)
8007||X..34|415||IBAN|International Bank Account Number (IBAN)
8008||N6 N2 [N2] [N2]|01,02||PROD TIME|Date and time of production
8009||X..50|00,01||OPTSEN|Optically readable sensor indicator
8010||Y..30|||CPID|Component/Part Identifier (CPID)
8011||N..12|8010||CPID SERIAL|Component/Part Identifier serial number (CPID SERIAL)
8012||X..20|01,8006||VERSION|Software version
8013||X..25|||GMN|Global Model Number (GMN)
8017||N18||8018|GSRN - PROVIDER|Global Service Relation Number to identify the relationship between an organisation offering services and the provider of services
8018||N18||8017|GSRN - RECIPIENT|Global Service Relation Number to identify the relationship between an organisation offering services and the recipient of services
8019||N..10|8017,8018||SRIN|Service Relation Instance Number (SRIN)
8020||X..25|415||REF No.|Payment slip reference number
8026||N14 N4|37|02,8006|ITIP CONTENT|Identification of pieces of a trade item (ITIP) contained in a logistic unit
8030||Z..90|00,01+21,253,255,8003,8004,8006+21,8010+8011,8017,8018||DIGSIG|Digital Signature (DigSig)
8110||X..70|||-|Coupon code identification for use in North America
8111||N4|255||POINTS|Loyalty points of a coupon
8112||X..70|||-|Positive offer file coupon code identification for use in North America
8200||X..70|01||PRODUCT URL|Extended Packaging URL
90||X..30|||INTERNAL|Information mutually agreed between trading partners
91-99||X..90|||INTERNAL|Company internal information
"""

CSET = {"N": r"\d", "X": r"[!%-?A-Z_a-z\x22]", "Y": r"[#\-/0-9A-Z]", "Z": r"[A-Za-z0-9_\-]"}


def codes_of(spec):
    if "-" in spec:
        a, b = spec.split("-")
        return [str(n).zfill(len(a)) for n in range(int(a), int(b) + 1)]
    if len(spec) == 3 and spec[:2] in ("31", "32", "33", "34", "35", "36"):
        return [spec + str(d) for d in range(6)]
    return [spec]


def components(fmt):
    out = []
    for part in fmt.split():
        opt = part.startswith("[")
        part = part.strip("[]")
        zero = part.endswith(",zero")
        part = part.split(",")[0]
        m = re.fullmatch(r"([NXYZ])(\.\.)?(\d+)", part)
        t, var, n = m.group(1), bool(m.group(2)), int(m.group(3))
        out.append(dict(type=t, var=var, len=n, opt=opt, zero=zero))
    return out


def regex(comps):
    parts = []
    for c in comps:
        if c["zero"]:
            parts.append("(0)")
            continue
        cs = CSET[c["type"]]
        if c["var"]:
            lo = 0 if c["opt"] else 1
            parts.append("(%s{%d,%d})" % (cs, lo, c["len"]))
        else:
            parts.append("(%s{%d})%s" % (cs, c["len"], "?" if c["opt"] else ""))
    return "".join(parts)


rows = []
for line in ROWS.strip().splitlines():
    code, star, fmt, req, ex, title, desc = line.split("|")
    for c in codes_of(code):
        rows.append((c, star, fmt, req, ex, title.replace("#s", "#" + c[-1]).replace("# s", "# " + c[-1]), desc))
all_codes = [r[0] for r in rows]
known = set(all_codes)


def expand(item, self_code):
    if item == "@":
        return [c for c in all_codes if c[:3] == self_code[:3]]
    if item.endswith("nn"):
        return [c for c in all_codes if c.startswith(item[:-2]) and len(c) == len(item)]
    if item.endswith("n"):
        return [c for c in all_codes if c.startswith(item[:-1]) and len(c) == len(item)]
    return [item] if item in known else []


def req_groups(req, code):
    groups = []
    for alt_list in filter(None, req.split(";")):
        for alt in alt_list.split(","):
            if "+" in alt:
                g = [a for a in alt.split("+") if a in known]
                if g:
                    groups.append(g)
            else:
                groups.extend([c] for c in expand(alt, code))
    return groups


def ex_groups(ex, code):
    groups = []
    for item in filter(None, ex.split(",")):
        g = expand(item, code)
        if g:
            groups.append(g)
    return groups


out = []
for code, star, fmt, req, ex, title, desc in sorted(rows, key=lambda r: r[0]):
    comps = components(fmt)
    fixed = not any(c["var"] for c in comps)
    maxlen = sum(c["len"] for c in comps)
    minlen = sum(c["len"] for c in comps if not c["opt"] and not c["var"])
    ctype = ""
    for c in comps:
        if ctype != "X":
            ctype = "X" if c["type"] == "Z" else c["type"]
    fnc1 = star != "*"
    out.append({
        "AI": code, "desc": desc, "title": title, "notes": "", "regEx": regex(comps),
        "fnc1Req": fnc1, "separatorReq": fnc1, "maxLen": maxlen, "minLen": minlen,
        "fixedLen": fixed, "checkDigit": True, "contentType": ctype,
        "requires": req_groups(req, code), "excludes": ex_groups(ex, code),
    })

assert len(out) == 522, len(out)
json.dump(out, sys.stdout, ensure_ascii=False, indent=1)
sys.stdout.write("\n")
