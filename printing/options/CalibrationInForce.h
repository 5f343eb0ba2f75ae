#pragma once
// The page-printer calibration in force: left and top shifts in micrometres
// and the two stretch factors. The calibration window stores them per
// printer ("Printers\<name>": "LeftShift", "TopShift", "ScaleX", "ScaleY")
// and the print run reloads them for the printer it uses; in between this
// process-wide record is what placement reads.
#include <cstdint>

struct TCalibrationInForce {
    int32_t LeftShift = 0;
    int32_t TopShift = 0;
    double ScaleX = 1.0;
    double ScaleY = 1.0;
};

TCalibrationInForce& CalibrationInForce();
