#pragma once
// Excel number formats: a cell's stored value rendered as the spreadsheet
// shows it. One renderer serves the XLSX and the XLS reader.
//
// Sections split by ";" (positive;negative;zero;text, or up to two
// [condition] sections and an else section), quoted and escaped literals,
// "_x" as a blank, "*x" fills dropped, [$cur-lcid] currency texts, colours
// ignored; digits 0 # ?, decimal point, thousands and scaling commas,
// percent, E+/E- exponents (engineering with ##0), fractions with fixed or
// bounded denominators, dates and times (elapsed [h] [m] [s], fractional
// seconds, AM/PM), "General" and "@". Dates count from 1900-01-00 with
// Excel's fictitious 1900-02-29, or from 1904-01-01.
#include <QString>
#include <memory>
#include <vector>

namespace plat {

class NumberFormat {
public:
    explicit NumberFormat(const QString& code = QStringLiteral("General"));
    ~NumberFormat();
    NumberFormat(const NumberFormat&);
    NumberFormat& operator=(const NumberFormat&);

    const QString& code() const { return m_code; }
    // True when the format shows numbers as dates or times.
    bool isDateTime() const;
    QString formatNumber(double value, bool date1904 = false) const;
    QString formatText(const QString& text) const;
    // True when formatText returns every text as it is ("General", "@").
    bool showsTextAsIs() const;

    // Excel's General rendering: up to 15 significant digits, scientific
    // for very large and very small magnitudes.
    static QString general(double value);

    struct Section;

private:
    QString m_code;
    std::vector<std::shared_ptr<const Section>> m_sections;
};

// Code of a built-in number format id (en-US forms), empty for an unknown id.
QString BuiltinNumberFormatCode(int id);
// The code a cell of format id shows with: the stored code for custom ids
// and the locale's currency formats, the built-in one for the others.
QString FormatCodeForId(int id, const QString& stored);

// Calendar date of a serial day number; false outside 0001-9999.
// Serial 60 of the 1900 system is the fictitious 1900-02-29, serial 0 is 1900-01-00.
bool SerialToDate(int64_t serial, bool date1904, int& year, int& month, int& day);
// The serial of an ISO 8601 date-time text (XLSX cells of type "d").
bool IsoToSerial(const QString& iso, bool date1904, double& serial);

} // namespace plat
