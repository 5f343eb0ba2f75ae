#pragma once
// The browser's tile picture of a template, drawn from the template file.
#include <QImage>
#include <QString>

class TTemplateSet;

// The template's sheet (white page with a shadow) or roll (a strip leaving
// its core) with its labels and their printed parts to scale, 200 x 150.
QImage TemplatePicture(const TTemplateSet& ts);
// Every *.qzt of templateFolder as outFolder/<base>.png; 0 on success, 1
// with one line on standard error.
int DrawTemplatePictures(const QString& templateFolder, const QString& outFolder);
