/*
 * Holds one calibration record for the whole process, created on first use.
 */
#include "printing/options/CalibrationInForce.h"

TCalibrationInForce& CalibrationInForce()
{
    static TCalibrationInForce calibration;
    return calibration;
}
