#pragma once
// Shared set-up of the printing tests: services that record instead of
// showing dialogs, a virtual clock, and a capture spooler.
#include "platform/spooler/CaptureSpooler.h"
#include "printing/options/PrintServices.h"

#include <QImage>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class PrintingTest : public ::testing::Test {
public:
    // A white page with a black frame and a black block at its top-left
    // corner, so that turns can be told apart.
    static QImage testPage(int width, int height);

protected:
    void SetUp() override;
    void TearDown() override;

    void setFeature(int n, bool on) { features[n] = on; }
    void setPrintRecord(int first, int last, int copies, int value) { record = {first, last, copies, value}; }

    std::shared_ptr<plat::CaptureSpooler> spooler;
    QMap<int, bool> features;
    QStringList messages; // texts of message boxes
    QStringList dumps;
    QMap<QString, QString> settings; // the settings store of the test
    int64_t clock = 0;    // virtual milliseconds, advanced by message pumping
    TPrintRunRecord record;
};
