#pragma once
// The printed first label of the sample sheet and its red pixels: a red
// fixed text laid where the barcode is shows whether the text or the bars
// are drawn on top.
#include "document/JobSet.h"
#include "document/TextField.h"
#include "tools/qv-job/JobTool.h"

#include <QImage>

namespace wstest {

// The text made red, "MWMWMWMWMW", over the barcode's rectangle.
inline void LayRedTextOver(TQzTextField& text, const TQzBaseField& barcode)
{
    text.SetFixedText(QStringLiteral("MWMWMWMWMW"));
    plat::Font red = text.GetFont();
    red.FontColor = plat::RGB(255, 0, 0);
    text.SetFont(&red);
    text.SetmuLeft(barcode.muLeft());
    text.SetmuTop(barcode.muTop());
    text.SetmuWidth(barcode.muWidth());
    text.SetmuHeight(barcode.muHeight());
}

// The first label of the sample sheet as the job model prints it at 300 dpi.
inline QImage PrintedFirstLabel(TJobSet& job)
{
    const jobtool::SampleLayout g = jobtool::SampleGeometry(false);
    const QImage page = jobtool::RenderPage(job, 0, 300);
    const double px = page.width() / (g.paperW / 1000.0);
    return page
        .copy(QRect(int(g.left / 1000.0 * px), int(g.top / 1000.0 * px), int(g.labelW / 1000.0 * px),
                    int(g.labelH / 1000.0 * px)))
        .convertToFormat(QImage::Format_RGB32);
}

inline int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

} // namespace wstest
