/*
 * Turns template files into small preview images. One scale and one page corner are worked out
 * from the paper size, and brickRect applies them to labels and printed parts alike, which keeps
 * them aligned with the page. Painting runs from back to front, so the order of the drawing steps
 * decides what stays visible. The folder run registers the classes, then loads, draws and saves
 * one template at a time and stops at the first failure.
 */
#include "tools/qv-tile-pictures/TemplatePicture.h"

#include "barcodes/BarCodes.h"
#include "document/DocumentClasses.h"
#include "document/TmpSet.h"
#include "foundation/FoundationClasses.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = 200, kHeight = 150;

// Maps a brick from paper units to pixels; at is the page's top left corner in the image.
QRectF brickRect(const TBrick& b, double scale, const QPointF& at)
{
    return QRectF(at.x() + b.muLeft() * scale, at.y() + b.muTop() * scale, b.GetmuWidth() * scale,
                  b.GetmuHeight() * scale);
}

} // namespace

QImage TemplatePicture(const TTemplateSet& ts)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // At least 1, so that an empty paper size does not divide by zero below.
    const double paperW = std::max<int32_t>(ts.FPaperMuWidth, 1), paperH = std::max<int32_t>(ts.FPaperMuHeight, 1);
    const bool roll = ts.FMedia.startsWith(QLatin1Char('T'));
    // A roll shows its core above the page, so the page gets less height.
    const double room = roll ? kHeight - 34.0 : kHeight - 14.0;
    // The smaller ratio makes both sides fit. A sheet of 200000 x 272000 gives min(186 / 200000,
    // 136 / 272000) = 0.0005, so a page of 100 x 136 at (50, 7).
    const double scale = std::min((kWidth - 14.0) / paperW, room / paperH);
    const QSizeF page(paperW * scale, paperH * scale);
    const QPointF at((kWidth - page.width()) / 2, roll ? 28.0 : (kHeight - page.height()) / 2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (roll) {
        // The core and the roll's edge, the web running down from it.
        p.setBrush(QColor(200, 200, 200));
        // Spans y 6 to 30 while the page starts at 28, so the page, drawn later, covers its lower
        // edge.
        p.drawRoundedRect(QRectF(at.x() - 4, 6, page.width() + 8, 24), 10, 10);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(at.x() - 6, 14, 4, 8));
        p.drawRect(QRectF(at.x() + page.width() + 2, 14, 4, 8));
    }
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(QRectF(at + QPointF(3, 3), page));
    p.setBrush(QColor(252, 252, 248));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawRect(QRectF(at, page));
    // Labels pale, their printed parts stronger.
    p.setPen(QPen(QColor(70, 110, 170), 0.8));
    p.setBrush(QColor(214, 228, 246));
    if (const TCutTemplateList* cuts = ts.GetCutTemplateList())
        for (int i = 0; i < cuts->NumOfCutTemplates(); ++i)
            if (const TBrick* b = cuts->GetCutTemplate(i))
                p.drawRoundedRect(brickRect(*b, scale, at), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 112, 196));
    // The lists have no count here; the first null from getUTL ends the loop.
    if (const TUserTemplateListSet* option = ts.GetUserTemplateListSet())
        for (int k = 0; const TUserTemplateList* l = option->getUTL(k); ++k)
            for (const TBrick* b : l->FBrickList)
                p.drawRect(brickRect(*b, scale, at).adjusted(0.6, 0.6, -0.6, -0.6));
    return img;
}

int DrawTemplatePictures(const QString& templateFolder, const QString& outFolder)
{
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    const QDir in(templateFolder), out(outFolder);
    // A missing template folder ends the test before mkpath, so no output folder is created then.
    if (!in.exists() || !QDir().mkpath(outFolder)) {
        std::fprintf(stderr, "no folder %s or %s\n", qPrintable(templateFolder), qPrintable(outFolder));
        return 1;
    }
    const QStringList files = in.entryList({QStringLiteral("*.qzt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no template files in %s\n", qPrintable(templateFolder));
        return 1;
    }
    for (const QString& f : files) {
        TTemplateSet ts(nullptr);
        // Pictures written before a failure stay in the output folder.
        if (!ts.Load(in.filePath(f))) {
            std::fprintf(stderr, "cannot read the template %s\n", qPrintable(in.filePath(f)));
            return 1;
        }
        // completeBaseName drops only the last suffix: "A.2.qzt" becomes "A.2.png", so it does not
        // collide with "A.png".
        const QString path = out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".png"));
        const QImage img = TemplatePicture(ts);
        if (!img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s %dx%d\n", qPrintable(path), img.width(), img.height());
    }
    return 0;
}
