/*
 * Prepares what the panel suites rely on: the classes are registered and the screen is fixed at 96
 * pixels per inch once per suite, before its first test, and pictures get a folder of their own.
 */
#pragma once
// Class registration and a design box for the panel designer suites.
#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "document/DocumentClasses.h"
#include "foundation/FoundationClasses.h"
#include "panels/model/PanelsModelClasses.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

inline void RegisterPanelTestClasses()
{
    registerFoundationClasses();
    registerDocumentClasses();
    registerDesignItemsClasses();
    registerPanelClasses();
    SetScreenPixelsPerInch(96);
}

class PanelsTest : public ::testing::Test {
protected:
    // A derived fixture that declares its own SetUpTestSuite hides this one and must call it.
    static void SetUpTestSuite() { RegisterPanelTestClasses(); }
};

// build/bin/panels-shots, made when missing.
inline QString PanelShotsDir()
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/panels-shots");
    QDir().mkpath(dir);
    return dir;
}
