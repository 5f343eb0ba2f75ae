#pragma once
// The thermal print of the shell's print tests: the whole job printed once
// through the main window into the capture spooler, and the page pictures
// an independent DPL reader (dpl_pictures.py) carves out of the stream.
#include <QByteArray>
#include <QImage>

#include <vector>

class TformMain;
namespace plat {
class CaptureSpooler;
}

namespace shelltest {

// Print with the options window's OK on one copy (the caller answers the
// questions before it); the bytes the spooler received.
QByteArray PrintWholeJobToCapture(TformMain& main, plat::CaptureSpooler& spooler);
// Each picture turned from across the print head to along the roll; empty,
// with a failure, when the stream holds none.
std::vector<QImage> CarvedDplPages(const QByteArray& stream);

} // namespace shelltest
