#pragma once
// The update tool's own pictures, drawn here so that the tool needs no
// picture store of the labelling program: its icon (window, tray) and the
// glyphs of its tool bar.
#include <QIcon>

enum class TUpdateGlyph { Details, Settings, Stop, HideToTray, Start };

QIcon UpdateToolIcon();
QIcon UpdateToolGlyph(TUpdateGlyph glyph);
