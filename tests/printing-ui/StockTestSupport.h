#pragma once
// Fixture of the stock accounting, VozeRuv and print log tests: the reader
// simulator, a private shared data folder (machine-wide settings, print
// log), and the program's own dialogs answered by a script that may insert,
// remove and swap cards before it answers.
#include "RFIDTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

class TfrmConfirm;

struct ShownDialog {
    QString header, prompt, caption;
    QStringList buttons; // visible button captions
};

class StockTest : public RFIDTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a dialog answers; empty: its auto-confirm event if it closes it,
    // else the default button.
    std::function<int(const ShownDialog& shown, TfrmConfirm& dialog)> answer;
    QList<ShownDialog> shown;
    QStringList headers() const;
    QString sharedDir;

    // Writes a ".qzr" file with the independent writer; its path.
    QString writeQzr(const QJsonObject& spec, uint16_t key);
    // The print log read by the independent reader.
    QJsonArray readLogIndependently();
};

// Runs tests/printing/stock_files.py; its standard output, or "" with a
// test failure.
QByteArray RunStockScript(const QStringList& arguments);
void SaveStockShot(QWidget& w, const QString& name);
