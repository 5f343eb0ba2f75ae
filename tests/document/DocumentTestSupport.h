#pragma once
// Shared pieces of the job model tests: a fixture that registers the classes
// and puts hooks and the current job back, stand-ins for the text and
// barcode field classes (until those are registered), and the independent
// node-record reader (node_record.py).
#include "document/FieldKinds.h"
#include "document/Fieldobj.h"
#include "platform/gdi/Font.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QString>

#include <gtest/gtest.h>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TJobSet;
class TCounter;

namespace qvdoc {

class DocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override;
};

// A text field as the definitions see it.
class TStandInTextField : public TQzBaseField, public ITextFieldAccess {
    PLAT_CLASS(TStandInTextField, TQzBaseField)
public:
    using TQzBaseField::TQzBaseField;
    plat::Font font;
    bool ownFont = false;
    bool fitMe = true;
    QString alignment = QStringLiteral("Centre");
    bool fontReset = false;

    void SetFieldFont(const plat::Font* Value) override;
    plat::Font& GetFieldFont() override { return font; }
    bool GetOwnFont() const override { return ownFont; }
    void SetOwnFont(bool Value) override { ownFont = Value; }
    bool GetFitMe() const override { return fitMe; }
    void SetAlignmentText(const QString& Value) override { alignment = Value; }
};

class TStandInBarCodeField : public TStandInTextField, public IBarCodeFieldAccess {
    PLAT_CLASS(TStandInBarCodeField, TStandInTextField)
public:
    using TStandInTextField::TStandInTextField;
    int bcType = -1;
    void SetBarcodeType(int t) override { bcType = t; }
    void AssignBarcode(const TBarcode& bc) override;
};

// Registers the stand-ins under the field class names nobody registered.
void RegisterStandInFieldClasses();

// A counter of `values` values ("1" ... "n") in the job's counter set.
TCounter* MakeCounter(TJobSet& job, const QString& name, int values);

// What node_record.py prints for the bytes with the options given ("--job",
// "--template", "--pictures DIR"); null with *error set on failure.
QJsonDocument RunNodeReader(const QByteArray& bytes, const QStringList& options, QString* error);
// The record as node_record.py reads it (empty with *error set on failure).
QJsonObject ReadNodeRecord(const QByteArray& bytes, bool fineTuneFile, QString* error);

// Property names and values of a record read by the independent reader.
QJsonObject propsOf(const QJsonObject& node);

// Where the tests write their pictures (build/bin/document-shots).
QString ShotsDir();

} // namespace qvdoc
