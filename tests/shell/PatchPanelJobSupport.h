#pragma once
// Shared pieces of the patch-panel shell tests: a per-product folder with a
// template catalogue of patch-panel stock (a port list and a title list, as
// the panel stock's templates have) beside a wrap template, and the New Job
// tile of it.
#include <QString>
#include <QStringList>

#include <cstdint>

class TTemplateSet;
class TfrmDataEntry;
class TfrmPatchPanel;

namespace shelltest {

// The patch-panel stock's template: "PP/K4-06/50X2TW", 100 x 50 mm, a
// port list and a title list.
void MakePatchPanelTemplate(TTemplateSet& ts);
// Writes root/user/Templates (patch.qzt of "PP/K4-06/50X2TW", wraps.qzt)
// and root/user/Templates.xml, points QV_USER_DIR and QV_SHARED_DATA_DIR
// below root and resets the data folder cache. False when a file could
// not be written.
bool WritePatchPanelCatalogue(const QString& root);
// Undoes the folder settings of WritePatchPanelCatalogue.
void ForgetPatchPanelCatalogue();
// Clicks the "Patch panel" tile once the template browser shows.
void ChoosePatchPanelTile();
// On the designer's start-up panel: the roll and strip layout of these
// heights, then "Continue". False (with a failure) when one is missing.
bool ChooseStartupStock(TfrmPatchPanel& ed, int32_t rollMu, int32_t stripMu);
// "P01" to "Pn".
QStringList PortLines(int n);
// Types the lines into the data entry of build 1's port line and waits
// until its split stream holds them.
bool TypePortLines(TfrmDataEntry& w, TfrmPatchPanel& ed, const QStringList& lines);

} // namespace shelltest
