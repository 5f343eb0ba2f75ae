#pragma once
// The main window's start tiles (shown while no job has a template) and the
// catalogue load of its first showing. The main window rebuilds the tiles at
// every command update and runs the command a click names.
#include "foundation/ProductInfo.h"
#include "foundation/ui/ImageMenu.h"

#include <QStringList>

class QWidget;
class TFormBrowser;

enum class TStartTileCommand { None, Brochure, VideoMenu, NewJob, OpenJob };

// Replaces menu by a new one on panel: "New Job", "Open Job", "Catalogue"
// (its picture by brand; none for the cable-maker brand) and "Need Help?",
// text size 16, up to 8 tiles on a row. The caller shows it
// (menu->ShowMenu(menu->Base())) when the job has no template. The pictures
// NEWJOB, OPENJOB, Catalogue, CatQuessor, CatVandrel and Help are the
// program's PNG resources (drawn by tools/qv-tile-pictures).
void BuildStartTiles(TImageMenu*& menu, QWidget* panel, TOEMVersion brand, TImageMenu::TClickEvent onClick);

// The picture names of the tiles BuildStartTiles makes for brand, in their
// order; those every brand's tiles show; and those of any brand, the common
// ones first. Their resources are registered from then on.
QStringList StartTilePictures(TOEMVersion brand);
QStringList CommonStartTilePictures();
QStringList AnyBrandStartTilePictures();

// What a click on a start tile asks for: nothing while blocked (the video or
// picture viewer shows, the catalogue reloads) or when no level is on show;
// otherwise the first letter of the tile's picture name decides.
TStartTileCommand StartTileCommand(const TImageMenu* menu, const TImageMenuItem* item, bool blocked);

// The first showing's catalogue load: the browser re-initialises without its
// progress window, which is on again afterwards.
void LoadCatalogueOnFirstShow(TFormBrowser& browser);
