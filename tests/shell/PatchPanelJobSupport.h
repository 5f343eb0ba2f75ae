#pragma once
// Shared pieces of the patch-panel shell tests: a per-product folder with a
// template catalogue of patch-panel stock (a port list and a title list, as
// the panel stock's templates have) beside a wrap template, and the New Job
// tile of it.
#include <QString>

namespace shelltest {

// Writes root/user/Templates (patch.qzt of "PP/K4-06/50X2TW", wraps.qzt)
// and root/user/Templates.xml, points QV_USER_DIR and QV_SHARED_DATA_DIR
// below root and resets the data folder cache. False when a file could
// not be written.
bool WritePatchPanelCatalogue(const QString& root);
// Undoes the folder settings of WritePatchPanelCatalogue.
void ForgetPatchPanelCatalogue();
// Clicks the "Patch panel" tile once the template browser shows.
void ChoosePatchPanelTile();

} // namespace shelltest
