#pragma once
// What qv-job does, as routines its tests and the page benchmark share: the
// developers' sample job, page images and PDF output of a job, and the
// thermal run of a job's pages.
#include <QImage>
#include <QString>

class TJobSet;

namespace jobtool {

// The sample's sheet: A4 with 5 x 20 labels, or a 104 mm roll with 2 x 10
// labels a page. Micrometres.
struct SampleLayout {
    int32_t paperW, paperH;
    int across, down;
    int32_t left, top, pitchX, pitchY, labelW, labelH;
};
SampleLayout SampleGeometry(bool thermal);

// The sample's two lists (counter, definition and label list): the labels
// of every tenth position, and the others. Named as the editors name the
// lists of build 1, so each carries its list number.
QString SampleListName(bool tenth);

// Labels 1 ... labels, each a text and a Code 128 field of its value; every
// tenth label also a QR code and a Data Matrix of it (unless twoD is false:
// then every label is alike). The job becomes the current one.
void MakeSampleJob(TJobSet& job, int labels, bool thermal, bool twoD = true);

// Registers the classes and the design items' field painter (once).
void InitJobTool();

int PageCount(TJobSet& job);
// Page (0-based) drawn as a printer draws it, on white, at dpi.
QImage RenderPage(TJobSet& job, int page, int dpi);
// Every page into one PDF; false with *error set on failure.
bool RenderPdf(TJobSet& job, const QString& file, int dpi, QString* error);
// Every page through the thermal driver and its pager, to a file (capture
// spooler) or a spooler queue.
bool PrintThermal(TJobSet& job, const QString& outFile, const QString& queue, QString* error);

} // namespace jobtool
