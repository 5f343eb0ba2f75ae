// qv-barcode: renders one barcode into a PNG file, for tests and developers.
//   qv-barcode --type N --data TEXT --out FILE.png [--width-mm W] [--height-mm H]
//              [--dpi D] [--set PROPERTY=VALUE]...
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cmath>
#include <cstdio>

#include "barcodes/BarCodes.h"
#include "barcodes/BarData.h"
#include "platform/gdi/Canvas.h"
#include "platform/vcl/PropertyAccess.h"

namespace {

// Always returns 1, so main can report and exit in one step with "return fail(...)". The message
// is encoded in the locale's 8-bit form for the terminal.
int fail(const QString& message) {
    std::fprintf(stderr, "qv-barcode: %s\n", message.toLocal8Bit().constData());
    return 1;
}

const char* kUsage =
    "usage: qv-barcode --type N --data TEXT --out FILE.png [--width-mm W] [--height-mm H] [--dpi D]\n"
    "                  [--set PROPERTY=VALUE]...";

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable must be
    // set before that line. A value the caller has already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    int type = -1;
    QString data, out;
    double widthMM = 50, heightMM = 15;
    int dpi = 203;
    // A separate flag, because an empty string is a legal value for --data and must not look like
    // a missing option.
    bool haveData = false;
    std::vector<std::pair<QString, QString>> sets;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves the loop's own index past the value, so the next turn starts at the following
        // option. The reference a still names the option afterwards. The value is taken whatever
        // it looks like: "--data --out" encodes the text "--out".
        auto value = [&](QString& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--type")) {
            if (!value(v)) return fail(QStringLiteral("--type needs a value"));
            type = v.toInt(&ok);
            if (!ok) return fail(QStringLiteral("--type is not a number: %1").arg(v));
        } else if (a == QLatin1String("--data")) {
            if (!value(data)) return fail(QStringLiteral("--data needs a value"));
            haveData = true;
        } else if (a == QLatin1String("--out")) {
            if (!value(out)) return fail(QStringLiteral("--out needs a value"));
        } else if (a == QLatin1String("--width-mm") || a == QLatin1String("--height-mm")) {
            if (!value(v)) return fail(QStringLiteral("%1 needs a value").arg(a));
            const double d = v.toDouble(&ok);
            // Written as !(d > 0) because a NaN fails every comparison: "d <= 0" would let it
            // through. The upper limit also stops infinity.
            if (!ok || !(d > 0) || d > 2000) return fail(QStringLiteral("%1 must be a size in millimetres: %2").arg(a, v));
            (a == QLatin1String("--width-mm") ? widthMM : heightMM) = d;
        } else if (a == QLatin1String("--dpi")) {
            if (!value(v)) return fail(QStringLiteral("--dpi needs a value"));
            dpi = v.toInt(&ok);
            if (!ok || dpi < 50 || dpi > 2400) return fail(QStringLiteral("--dpi must be 50 to 2400: %1").arg(v));
        } else if (a == QLatin1String("--set")) {
            if (!value(v)) return fail(QStringLiteral("--set needs PROPERTY=VALUE"));
            const int eq = v.indexOf(QLatin1Char('='));
            // Only the first '=' splits, so "Text=a=b" sets Text to "a=b". An empty value is
            // accepted, an empty name is not.
            if (eq <= 0) return fail(QStringLiteral("--set needs PROPERTY=VALUE: %1").arg(v));
            sets.emplace_back(v.left(eq), v.mid(eq + 1));
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("%s\n", kUsage);
            return 0;
        } else {
            return fail(QStringLiteral("unknown argument %1\n%2").arg(a, QLatin1String(kUsage)));
        }
    }
    if (type < 0 || !haveData || out.isEmpty()) return fail(QLatin1String(kUsage));
    if (type >= TBarcode::BarCodeTypeCount()) return fail(QStringLiteral("--type must be 0 to 9: %1").arg(type));

    registerBarcodeClasses();
    std::unique_ptr<TBarcode> bc;
    try {
        bc = TBarcode::CreateTyped(bcFontType(type));
    } catch (const plat::Exception& e) {
        return fail(e.Message());
    }
    for (const auto& [name, value] : sets) {
        try {
            plat::SetPropText(*bc, name, value);
        } catch (const plat::Exception& e) {
            // The failure lists the names that can be written, so a misspelt property can be
            // corrected from the message alone.
            QStringList names;
            for (const auto& p : bc->classInfo().properties())
                if (p.writable()) names << p.name;
            return fail(QStringLiteral("cannot set property %1 to \"%2\": %3 (properties: %4)")
                            .arg(name, value, e.Message(), names.join(QStringLiteral(", "))));
        }
    }

    // Millimetres to pixels at 25.4 mm per inch. With the defaults, 50 x 15 mm at 203 dpi gives
    // 400 x 120 pixels; the margin is 51, so the image is 502 x 222.
    const int W = int(std::lround(widthMM * dpi / 25.4));
    const int H = int(std::lround(heightMM * dpi / 25.4));
    const int margin = int(std::lround(dpi * 0.25)); // quiet zone around the rectangle
    QImage image(W + 2 * margin, H + 2 * margin, QImage::Format_RGB32);
    // The PNG carries this density, so readers can recover the physical size: 203 dpi is stored as
    // 7992 dots per metre.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    try {
        plat::Canvas canvas(&image);
        bc->Render(data, canvas, {margin, margin, margin + W, margin + H});
        canvas.End();
    } catch (const plat::Exception& e) {
        return fail(e.Message());
    }
    // Rendering can fail without an exception, so the object's error text and the drawn area are
    // both checked before a file is written. For bcNone an empty area is no failure.
    if (!bc->LastError().isEmpty()) return fail(bc->LastError());
    if (type != bcNone && bc->RectUsedEmpty())
        return fail(QStringLiteral("nothing to draw for \"%1\"").arg(data));
    // Write next to the target and rename so a failed write leaves no half file.
    const QString tmp = out + QStringLiteral(".tmp");
    // The format is named because Qt would otherwise derive it from the suffix, which is ".tmp"
    // here.
    if (!image.save(tmp, "PNG")) {
        QFile::remove(tmp);
        return fail(QStringLiteral("cannot write %1").arg(out));
    }
    // QFile::rename does not replace an existing file, so the old target has to go first.
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) {
        QFile::remove(tmp);
        return fail(QStringLiteral("cannot write %1").arg(out));
    }
    return 0;
}
