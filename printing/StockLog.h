#pragma once
// Diagnostic lines of the label-stock code, through the printing services
// so that tests see them.
#include "platform/rtl/Format.h"
#include "printing/options/PrintServices.h"

#include <QString>
#include <cstdint>

inline void StockDump(const QString& caption, const QString& text) { PrintServices().Dump(caption, text); }
inline void StockDump(const QString& caption, int64_t value) { PrintServices().Dump(caption, QString::number(value)); }
inline QString StockBoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// The switch LOGRFDATA: tag data and roll accounting in the diagnostic log.
inline bool LogRFData() { return PrintServices().HasFeature(featLOGRFDATA); }
// Format("%.*f %s", decimals, quantity, unit): the runtime's "*" width.
inline QString StockAmountText(int decimals, double quantity, const QString& unit)
{
    return plat::Format(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f %s"), quantity, unit);
}
