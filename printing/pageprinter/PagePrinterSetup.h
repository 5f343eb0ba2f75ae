#pragma once
// Page printer set-up: orientation and paper of the page printer before a
// print.
#include <cstdint>

class QPrinter;
class QString;

// The page printer prints go to (created on first use).
QPrinter& CurrentPagePrinter();

// Length and width in tenths of a millimetre; a length of 0 sets only the
// orientation.
void SetPrinterPageSetup(QPrinter& printer, bool landscape, int32_t length, int32_t width);
void SetPrinterPageSetup(bool landscape, int32_t length, int32_t width);
void SetPrinterPageMu(QPrinter& printer, bool landscape, int32_t widthMu, int32_t heightMu);
void SetPrinterPageMu(bool landscape, int32_t widthMu, int32_t heightMu);
// 2100 selects A4, 2159 Letter; any other width changes nothing (false).
bool StandardPaperSize(int32_t width, QPrinter& printer);
// Before a print to a printer queue (not a file): true to go on, false
// when the queue is paused and the user did not print anyway.
bool ConfirmPagePrinterQueue(const QPrinter& printer, const QString& caption);
