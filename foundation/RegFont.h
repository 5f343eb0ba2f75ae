#pragma once
// A font kept in the settings: the comma text of the lines of its holder's
// text form ("object TFontWrapper", "  Font.Name = 'Arial'", ..., "end").
#include "platform/gdi/Font.h"

#include <QString>

QString FontToString(const plat::Font& font);
// False (font unchanged) when the text is not a font text.
bool StringToFont(const QString& text, plat::Font& font);
// Under the current user's key.
bool WriteRegFont(const plat::Font& font, const QString& key, const QString& name);
