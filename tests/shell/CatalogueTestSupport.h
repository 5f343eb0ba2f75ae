#pragma once
// Shared pieces of the catalogue, browser and tile tests: a fixture with a
// private per-product folder (QV_USER_DIR) and shared data folder, template
// files written by the job model, catalogue files plain or in the locked
// container, every message dialog answered and recorded, and a text form of
// a tile tree.
#include "foundation/Features.h"
#include "tests/shell/PrintQString.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class QColor;
class QImage;
class QWidget;
class TImageMenu;
class TImageMenuItem;

namespace shelltest {

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The per-product folder ("/" at the end) and the template folder in it.
    QString userDir() const { return m_user; }
    QString templatesDir() const { return m_user + QStringLiteral("Templates/"); }
    QString sharedDir() const { return m_shared; }

    // A template file of the job model's writer in the template folder.
    QString WriteTemplate(const QString& fileName, const QString& app, const QString& typ, const QString& part);
    // A catalogue file in the per-product folder, plain or in the container.
    void WriteXml(const QString& name, const QString& xml, bool container = false);
    // A picture in the shared data folder's "Browser/Category/".
    void WritePicture(const QString& name, const QColor& colour);
    // Switches a feature for this test (restored afterwards).
    void SetFeature(int n, bool on);

    QStringList prompts, headers;

private:
    QString m_user, m_shared;
    TFeatureSet m_features;
};

// A coloured picture with its name on it, for any tile picture name.
QImage TestTilePicture(const QString& name, bool& fromPool);
// "caption[action]{children...}" for every entry from the top level.
QString TileTree(const TImageMenuItem* level);
// Saves the widget's picture as build/bin/<name>.
void SaveShot(QWidget& w, const QString& name);

} // namespace shelltest
